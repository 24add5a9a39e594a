// Animation_Event_Handler_Class: a parsed animation script. Reading it turns
// every scripted transition (state, control -> state, with candidate cycles)
// into a short chain of state-machine transitions through internal states
// (numbered from 257), each with an action slot; the animation sets the
// script plays are loaded with it. One handler per script name is shared,
// through Animation_Data_Cache_Class, by every entity using the script.
// Built completely by its constructor, then read; main thread (or the
// loading thread under the rendering lock).
#pragma once

#include <cstdint>

#include "host/ref_class.h"
#include "models/animation.h"
#include "models/animation_script.h"
#include "util/cacheclass.h"
#include "util/fsm.h"

class Entity_Class;

struct ANIMATION_CYCLE {
    int32_t Animation;
    float Exit_Phase;
    float Entry_Phase;
    ANIMATION_CYCLE *Next;
};

struct ANIMATION_PARAMETERS {
    int32_t Target_State;
    bool Loop;
    float Rate;
    ANIMATION_CYCLE *Selected_Cycle;   // scratch of the running transition
    ANIMATION_CYCLE *Cycle_List;       // owned by the handler
    char Body_Part[4];
};

enum {
    ANIMATION_FSM_MAX_TRANSITIONS = 16384,
    ANIMATION_FSM_CALLBACKS = 64,
    ANIMATION_FIRST_INTERNAL_STATE = 257,
    ANIMATION_EVENT_TICK = 65,   // queued for every entity once a frame
    ANIMATION_EVENT_DONE = 66,   // queued by the actions when it is time to switch
    ANIMATION_CONFIGURATORS = 64,
};

// The callback slots of the actions the configurators' chains name.
enum {
    ACTION_NO_ACTION = 0,
    ACTION_INTERPOLATE_FRAME_RATE = 1,
    ACTION_INTERPOLATE_VELOCITY = 3,
    ACTION_INTERPOLATE_FRAME_RATE_AND_STOP = 4,
    ACTION_INTERPOLATE_VELOCITY_AND_EXIT = 5,
    ACTION_START_VELOCITY = 7,
    ACTION_START_FRAME_RATE = 8,
    ACTION_START_FRAME_RATE_CONCATENATE = 9,
    ACTION_START_VELOCITY_CONCATENATE = 10,
    ACTION_END_VELOCITY = 11,
    ACTION_END_FRAME_RATE = 12,
    ACTION_SELECT_FRAME_RATE = 13,
    ACTION_SELECT_FRAME_RATE_CONCATENATE = 14,
    ACTION_SELECT_FRAME_RATE_SET_STATE = 15,
    ACTION_SELECT_VELOCITY_SET_STATE = 16,
    ACTION_SELECT_VELOCITY_CONCATENATE = 17,
    ACTION_SELECT_FRAME_RATE_CONCATENATE_SET_STATE = 18,
    ACTION_OVERLAY_FROM_NON_LOOP = 19,
    ACTION_OVERLAY_FROM_LOOP = 20,
};

// Whether the compiled script `name` (".ecy") can be read from `directory`
// (the current path when null) or the data cache; a text script's name
// answers true (its reader checks it). Lets a unit whose definition names a
// script that is not there go without animations instead of stopping.
bool Animation_Script_Found(const char *name, const char *directory);

struct ANIM_GRAPH_STRUCT;

class Animation_Event_Handler_Class : public Virtual_Event_Handler_Class {
public:
    typedef int (Animation_Event_Handler_Class::*Configurator)(int source, int control, int record,
                                                              ANIMATION_PARAMETERS *records);
    // Indexed by concatenate x 32 + frame rate x 16 + target kind x 4 + source kind.
    static Configurator Configure_State[ANIMATION_CONFIGURATORS];

    explicit Animation_Event_Handler_Class(char *name);
    ~Animation_Event_Handler_Class() override;

    void Init_Handler_Array() override;
    // False, with nothing kept, when the file holds another number of sets.
    bool Load_Animations(char *file, int count);
    // Neither is called: the chains are kept in the order they were read
    // and a state is found by its number.
    int Find_State(int) { return 0; }
    void Sort_Edges(ANIM_GRAPH_STRUCT *) {}
    static int compare_values3(char const *a, char const *b);

    // The records read, end mark excluded.
    int Get_Parameters_Count() const { return Parameters_Count; }
    // Whether the machine has a chain for a transition of this kind out of a
    // state of `source_kind`: one it has none for (between two states played
    // once, with neither flag) is never taken.
    static bool Playable(int source_kind, const ANIMATION_SCRIPT_TRANSITION &t);

    int32_t Animations_Count;
    Animation_Set_Class **Animation_Sets;
    int32_t Initial_State;
    int32_t Initial_Animation;
    int32_t Next_Internal_State;
    ANIMATION_PARAMETERS *Parameters;

    // Configurators.
    int Loop_Animation_to_Loop_Animation_Interpolate_Velocity(int, int, int, ANIMATION_PARAMETERS *);
    int Loop_Animation_to_Loop_Animation_Interpolate_Velocity_Concatenate(int, int, int, ANIMATION_PARAMETERS *);
    int Loop_Animation_to_Loop_Animation_Interpolate_Frame_Rate(int, int, int, ANIMATION_PARAMETERS *);
    int Loop_Animation_to_Loop_Animation_Interpolate_Frame_Rate_Concatenate(int, int, int, ANIMATION_PARAMETERS *);
    int Loop_Animation_to_NonLoop_Animation_Interpolate_Velocity(int, int, int, ANIMATION_PARAMETERS *);
    int Loop_Animation_to_NonLoop_Animation_Interpolate_Velocity_Concatenate(int, int, int, ANIMATION_PARAMETERS *);
    int Loop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate(int, int, int, ANIMATION_PARAMETERS *);
    int Loop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate_Concatenate(int, int, int,
                                                                               ANIMATION_PARAMETERS *);
    int NonLoop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate(int, int, int, ANIMATION_PARAMETERS *);
    int NonLoop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate_Concatenate(int, int, int,
                                                                                  ANIMATION_PARAMETERS *);
    int NonLoop_Animation_to_NonLoop_Animation_Interpolate_Velocity_Concatenate(int, int, int,
                                                                                ANIMATION_PARAMETERS *);
    int NonLoop_Animation_to_Loop_Animation_Interpolate_Velocity(int, int, int, ANIMATION_PARAMETERS *);
    int NonLoop_Animation_to_Loop_Animation_Interpolate_Velocity_Concatenate(int, int, int, ANIMATION_PARAMETERS *);
    int NonLoop_Animation_to_Loop_Animation_Interpolate_Frame_Rate(int, int, int, ANIMATION_PARAMETERS *);
    int NonLoop_Animation_to_Loop_Animation_Interpolate_Frame_Rate_Concatenate(int, int, int,
                                                                               ANIMATION_PARAMETERS *);
    int Stopped_Animation_to_Any_Animation(int, int, int, ANIMATION_PARAMETERS *);
    int Any_Animation_to_Stopped_Animation(int, int, int, ANIMATION_PARAMETERS *);
    int Stopped_Animation_to_Stopped_Animation(int, int, int, ANIMATION_PARAMETERS *);
    int Overlay_From_NonLoop_Animation(int, int, int, ANIMATION_PARAMETERS *);
    int Overlay_From_Looping_Animation(int, int, int, ANIMATION_PARAMETERS *);
    int Overlay_From_Stoped_Animation(int, int, int, ANIMATION_PARAMETERS *);
    int Invalid_Configuration(int, int, int, ANIMATION_PARAMETERS *);

    // Actions: the callbacks of the chains, given the entity whose manager
    // runs the chain, the event and the record's number. Each answers true.
    typedef bool (Animation_Event_Handler_Class::*Action)(Entity_Class *, int, int);
    bool Action_No_Action(Entity_Class *, int, int);
    bool Action_Interpolate_Frame_Rate(Entity_Class *, int, int);
    bool Action_Interpolate_Velocity(Entity_Class *, int, int);
    bool Action_Interpolate_Frame_Rate_And_Stop(Entity_Class *, int, int);
    bool Action_Interpolate_Velocity_And_Exit(Entity_Class *, int, int);
    bool Action_Start_Transition_Interpolate_Velocity(Entity_Class *, int, int);
    bool Action_Start_Transition_Interpolate_Frame_Rate(Entity_Class *, int, int);
    bool Action_Start_Transition_Interpolate_Frame_Rate_Concatenate(Entity_Class *, int, int);
    bool Action_Start_Transition_Interpolate_Velocity_Concatenate(Entity_Class *, int, int);
    bool Action_End_Transition_Interpolate_Velocity(Entity_Class *, int, int);
    bool Action_End_Transition_Interpolate_Frame_Rate(Entity_Class *, int, int);
    bool Action_Start_Select_Animation_Interpolate_Frame_Rate(Entity_Class *, int, int);
    bool Action_Start_Select_Animation_Interpolate_Frame_Rate_Concatenate(Entity_Class *, int, int);
    bool Action_Start_Select_Animation_Interpolate_Frame_Rate_Set_State(Entity_Class *, int, int);
    bool Action_Start_Select_Animation_Interpolate_Velocity_Set_State(Entity_Class *, int, int);
    bool Action_Start_Select_Animation_Interpolate_Velocity_Concatenate(Entity_Class *, int, int);
    bool Action_Start_Select_Animation_Interpolate_Frame_Rate_Concatenate_Set_State(Entity_Class *, int, int);
    bool Action_Set_Overlay_From_NonLoop_Animation(Entity_Class *, int, int);
    bool Action_Set_Overlay_From_Loop_Animation(Entity_Class *, int, int);

private:
    // The machine hands a callback the event's data untyped; the data of
    // every animation event is the entity.
    template <Action A>
    bool Dispatch(void *data, int event, int record);
    template <Action A>
    void Register(int slot);
    // Shared steps of the actions.
    ANIMATION_PARAMETERS &Record(int record);
    bool Choose_Exit_Cycle(Entity_Class *entity, int record, float fps);
    bool Set_Overlay(Entity_Class *entity, int event, int record, bool from_loop);
    void Start_Frame_Rate_Animation(Entity_Class *entity, int record, bool loop, float fps);

private:
    static void Fill_Configurators();
    static int Chain_Links(Configurator configurator);
    static int Configurator_Index(int source_kind, const ANIMATION_SCRIPT_TRANSITION &t);
    bool Fits(const ANIMATION_SCRIPT &script) const;
    bool Read_Compiled(char *name);
    bool Build(const char *name, const ANIMATION_SCRIPT &script);
    void Add_Scripted_Transition(int source, int source_kind, const ANIMATION_SCRIPT_TRANSITION &t, int record);
    // Table chains the configurators are made of; each answers the states used.
    int Chain_Direct(int source, int control, int record, int slot);
    int Chain_One(int source, int control, int record, int start, int tick, int end);
    int Chain_Two(int source, int control, int record, int start, int tick, int middle, int tick2);
    int Chain_Overlay(int source, int control, int record, int start);

    int Parameters_Count;
};

// The cache of handlers by script name; the animation manager keeps the one
// instance.
class Animation_Data_Cache_Class : public Ref_Class {
public:
    Animation_Data_Cache_Class() : Cache(new Cache_Class<Animation_Event_Handler_Class, 128>()) {}
    // Whether the cache can hold a script of this name.
    static bool Name_Fits(const char *name) { return Cache_Class<Animation_Event_Handler_Class, 128>::Name_Fits(name); }
    ~Animation_Data_Cache_Class() override { delete Cache; }

    Cache_Class<Animation_Event_Handler_Class, 128> *Cache;
};
