#include "models/anim_manager.h"

#include <cmath>
#include <cstring>

#include "host/mt7_assert.h"
#include "models/anim_links.h"
#include "models/animation.h"
#include "models/part_list.h"

namespace {

const char *const ANIM_MANAGER_UNIT = "anim_manager";

// Both filters: output := 0.1 x input + 0.9 x previous output.
const double FILTER_GAIN = 0.1;
const double FILTER_FEEDBACK = -0.9;

// Steps shorter than 0.125 m (squared: 0.015625) count as 8 frames a metre.
const float SHORT_STEP_SQUARED = 0.015625f;
const float SHORT_STEP_FRAMES_PER_METRE = 8.0f;

} // namespace

Animation_Data_Cache_Class *Animation_Manager_Class::Animation_Cache = nullptr;

Animation_Manager_Class::Animation_Manager_Class(char *script)
    : Virtual_FSM_Class(Get_Event_Handle(script), 0), Last_Control(0), Last_Active_Signal_(0),
      Selected_Animation(0), Animation_State(0), Complex_Destination(0), State_Animation(0),
      Overlay_In_Progress(false), Overlay_Control(0), Target_Velocity(0), Target_Frame_Rate(0),
      Overlay_Part(nullptr), Frame_Rate_Filter(FILTER_GAIN, FILTER_FEEDBACK, 0.0),
      Velocity_Filter(FILTER_GAIN, FILTER_FEEDBACK, 0.0)
{
    // The base took its own reference; the one Get_Event_Handle added for
    // us is not needed.
    Handler->Release();
}

Animation_Manager_Class::~Animation_Manager_Class()
{
    // The last manager takes the cache with it; the cache releases every
    // handler, and the base then releases ours.
    if (Animation_Cache && Animation_Cache->Release() == 0)
        Animation_Cache = nullptr;
}

Animation_Event_Handler_Class *Animation_Manager_Class::Get_Event_Handle(char *script)
{
    if (Animation_Cache) {
        Animation_Cache->Add_Ref();
    } else {
        Animation_Cache = new Animation_Data_Cache_Class();
        if (const char *objects = Anim_GetLinks().Objects_Path())
            Animation_Cache->Cache->SetCachePath(objects);
    }
    return Animation_Cache->Cache->Use_Item(script);
}

void Animation_Manager_Class::Queue_Priority_Event(int event, void *data)
{
    Virtual_FSM_Class::Queue_Priority_Event(event, data);
}

void Animation_Manager_Class::Queue_Event(int event, void *data, bool pending)
{
    Virtual_FSM_Class::Queue_Event(event, data, pending);
}

int Animation_Manager_Class::Control()
{
    void *data = nullptr;
    int acknowledged = 0;
    int last_event = 0;
    bool taken = false;
    int event;
    void *event_data;
    while (Pop_Event(event, &event_data)) {
        taken = true;
        last_event = event;
        data = event_data;
        const bool pending_front = !Pending_Events->Is_Empty() && Pending_Events->Front() == event;
        FSM_TRANSITION *t = Handler->Get_Transition(event, Current_State);
        if (!t) {
            // A script state that cannot take a pending control rejects it.
            if (Current_State < FSM_FIRST_TRANSITIONAL_STATE && pending_front)
                Pending_Events->Pop_Front();
            continue;
        }
        if (t->Function == FSM_STOP_FUNCTION)
            return -1;
        if (!Handler->Call_Function(t->Function, event_data, event, t->Parameter))
            break;
        if (!Pending_Events->Is_Empty() && Pending_Events->Front() == event) {
            Pending_Events->Pop_Front();
            acknowledged = event;
        }
        Current_State = t->Next_State;
    }
    if (taken && data)
        Anim_GetLinks().Update_Animation_Flags(static_cast<Entity_Class *>(data), last_event);
    // A pending control is offered again every frame until a script state
    // takes or rejects it; the front stays in the list meanwhile.
    if (taken && Current_State < FSM_FIRST_TRANSITIONAL_STATE && !Pending_Events->Is_Empty() && !Is_Queue_Full())
        Append_Event(Pending_Events->Front(), data);
    if (acknowledged != 0) {
        Last_Control = 0;
        Flush_Queue();
    }
    return 1;
}

template <class Give>
void Animation_Manager_Class::Select(Hierarchy_Object_Class *tree, int number, Give give)
{
    const int count = Count_Parts(tree);
    MT7_ASSERT_MSG(count < ANIMATION_MAX_SELECT_PARTS, ANIM_MANAGER_UNIT, "Obj_Count < 256");
    Hierarchy_Object_Class *parts[ANIMATION_MAX_SELECT_PARTS];
    tree->Get_Linear_Array(parts);
    Animation_Event_Handler_Class *handler = Get_Handler();
    MT7_ASSERT_MSG(number >= 0 && number < handler->Animations_Count, ANIM_MANAGER_UNIT,
                   "Animation_Index < Handler->Animations_Count");
    Animation_Set_Class *set = handler->Animation_Sets[number];
    if (!set)
        return;
    Selected_Animation = number;
    bool served[ANIMATION_MAX_SELECT_PARTS] = {};
    for (HIERARCHY_ANIMATION_SET *node = set->List; node; node = node->next) {
        ANIMATION_DATA *data = node->animation;
        if (!data || !data->Name)
            continue;
        for (int i = 0; i < count; ++i) {
            if (served[i] || !parts[i]->Name || std::strcmp(parts[i]->Name, data->Name) != 0)
                continue;
            served[i] = give(parts[i], data);
            break;
        }
    }
}

bool Animation_Manager_Class::Has_Animation(int number) const
{
    return number >= 0 && number < Get_Handler()->Animations_Count;
}

void Animation_Manager_Class::Select_Animation(Hierarchy_Object_Class *tree, int number, float fps, bool loop)
{
    Select(tree, number, [&](Hierarchy_Object_Class *part, ANIMATION_DATA *data) {
        part->Set_Animation(data);
        Animation_Class *a = part->Get_Animation();
        if (!a->IsOverlay())
            a->Set_Frame_Rate(fps);
        a->Play_Looping_Mode(loop);
        return true;
    });
}

void Animation_Manager_Class::Select_Animation_And_Blend(Hierarchy_Object_Class *tree, int number, bool loop,
                                                         float fps, bool overlay, bool force)
{
    Select(tree, number, [&](Hierarchy_Object_Class *part, ANIMATION_DATA *data) {
        // A running overlay is left alone, and its animation goes to no
        // other part.
        Animation_Class *old = part->Get_Animation();
        if (old && old->IsOverlay() && !overlay && !force)
            return false;
        part->Set_Animation_And_Blend(data);
        Animation_Class *a = part->Get_Animation();
        a->Set_Overlay_Frame_Rate(fps, overlay);
        a->Play_Looping_Mode(loop);
        return true;
    });
}

// The initial animation loops as the initial state's own animation does
// when a transition leads into it (its record's loop flag); an initial
// state that no transition reaches is taken as a looping one.
bool Animation_Manager_Class::Initial_Loop() const
{
    const Animation_Event_Handler_Class *h = Get_Handler();
    for (int i = 0; i < h->Get_Parameters_Count(); ++i) {
        if (h->Parameters[i].Target_State == h->Initial_State)
            return h->Parameters[i].Loop;
    }
    return true;
}

void Animation_Manager_Class::Clear_Pending()
{
    while (!Pending_Events->Is_Empty())
        Pending_Events->Pop_Front();
}

void Animation_Manager_Class::Set_Initial_State(Entity_Class *entity)
{
    Last_Control = 0;
    Last_Active_Signal_ = 0;
    Overlay_In_Progress = false;
    // A reset also ends the signal of an overlay it cut short, so that the
    // overlay does not start again on its own.
    Overlay_Control = 0;
    Overlay_Part = nullptr;
    Flush_Queue();
    Clear_Pending();
    Animation_Event_Handler_Class *h = Get_Handler();
    Animation_State = Current_State = h->Initial_State;
    // A script that could not be read has no animations to select.
    if (h->Animations_Count > 0)
        Anim_GetLinks().Select_Animation(entity, h->Initial_Animation, Initial_Loop());
    Anim_GetLinks().Set_Animation_Frame(entity, 0.0f, true);
    Anim_GetLinks().Set_Animation_fps(entity, Target_Frame_Rate);
}

void Animation_Manager_Class::Apply_Last_Internal_Control(Entity_Class *entity)
{
    const Anim_Links &game = Anim_GetLinks();
    const bool network = game.Is_MultiPlayer();
    if (network)
        game.Enable_Animation_Packets(false);
    Queue_Event(ANIMATION_EVENT_TICK, entity, false);
    if (Last_Control != 0)
        Queue_Event(Last_Control, entity, false);
    if (Overlay_Control != 0)
        Queue_Event(Overlay_Control, entity, false);
    if (network)
        game.Enable_Animation_Packets(true);
}

float Animation_Manager_Class::Get_Animation_fpm(Entity_Class *entity)
{
    Animation_Class *head = Anim_GetLinks().Animation_Head(entity);
    if (!head)
        return SHORT_STEP_FRAMES_PER_METRE;
    const Vector_3D_Class step = head->Meters_per_Frames();
    const float x = static_cast<float>(step.x);
    const float z = static_cast<float>(step.z);
    const float s = x * x + z * z;
    return s > SHORT_STEP_SQUARED ? 1.0f / std::sqrt(s) : SHORT_STEP_FRAMES_PER_METRE;
}

float Animation_Manager_Class::Get_Current_Frame(Entity_Class *entity)
{
    Animation_Class *head = Anim_GetLinks().Animation_Head(entity);
    MT7_ASSERT_MSG(head, ANIM_MANAGER_UNIT, "Anim");
    return head->Get_Current_Frame() * head->Get_Inv_Frame_Count();
}
