// Animation_Manager_Class: the animation state machine of one entity. It
// runs the shared handler of the entity's animation script and keeps what
// belongs to the entity alone: the event queue, the signals sent again
// every frame, the overlay in progress, the target speed and frame rate
// with their smoothing filters and the script state others may ask for.
// The entity owns it; the handlers are shared through one cache that lives
// from the first manager to the last. Main thread, or the loading thread
// while it builds units (construction only).
#pragma once

#include "math3d/iir_filter.h"
#include "models/animation_fsm.h"
#include "util/fsm.h"

class Animation_Class;
class Entity_Class;
class Hierarchy_Object_Class;

// The idle state of every state machine.
constexpr int STATE_IDDLE = 32767;

enum {
    // The script state reported once a non-looping animation played by
    // frame rate has reached its last ten frames.
    ANIMATION_STATE_FINISHED = 32767,
    // Part trees that a selection accepts.
    ANIMATION_MAX_SELECT_PARTS = 256,
};

class Animation_Manager_Class : public Virtual_FSM_Class {
public:
    // Made by the entity's definition reader, once the part tree exists.
    explicit Animation_Manager_Class(char *script);
    ~Animation_Manager_Class() override;

    // The shared handler of a script, with one reference for the caller.
    static Animation_Event_Handler_Class *Get_Event_Handle(char *script);

    void Queue_Priority_Event(int event, void *data) override;
    void Queue_Event(int event, void *data, bool pending) override;
    // The same as Queue_Event, for animation events of another player.
    void Network_Queue_Event(int event, void *data, bool pending) { Queue_Event(event, data, pending); }
    // The script state (Animation_State), not the machine's own state.
    int Get_Current_State() override { return Animation_State; }
    // The machine's own state, internal states of a transition included.
    int Get_Machine_State() const { return Current_State; }
    // Drains the queue through the actions; 1, or -1 at a stopping link.
    int Control() override;

    int Get_Complex_Destination() const { return Complex_Destination; }
    void Set_Last_Control(int control)
    {
        Last_Control = control;
        Last_Active_Signal_ = 0;
    }
    int Last_Active_Signal() const { return Last_Active_Signal_; }
    bool IsOverlayInProgress() const { return Overlay_In_Progress; }

    // Gives the parts of `tree` named by the animation set `number` their
    // players at `fps`, looping or not. The set must be the script's
    // (Has_Animation).
    void Select_Animation(Hierarchy_Object_Class *tree, int number, float fps, bool loop);
    // Whether the script has animation set `number`.
    bool Has_Animation(int number) const;
    // The same, blending from the parts' present poses; a part playing an
    // overlay keeps it unless `overlay` or `force` is set.
    void Select_Animation_And_Blend(Hierarchy_Object_Class *tree, int number, bool loop, float fps, bool overlay,
                                    bool force);
    // Back to the script's initial state and animation (vehicle start and
    // reset).
    void Set_Initial_State(Entity_Class *entity);
    // Once a frame after Control(): queues the tick and the signals sent
    // again, for the next frame's Control().
    void Apply_Last_Internal_Control(Entity_Class *entity);
    // Frames per metre of the entity's head animation (8 for short steps
    // or no animation).
    float Get_Animation_fpm(Entity_Class *entity);
    // The phase (0 to 1) of the entity's head animation.
    float Get_Current_Frame(Entity_Class *entity);

    Animation_Event_Handler_Class *Get_Handler() const
    {
        return static_cast<Animation_Event_Handler_Class *>(Handler);
    }

    // The bookkeeping the actions of the shared handler keep per entity.
    int32_t Last_Control;          // sent again every frame while non-zero
    int32_t Last_Active_Signal_;   // the control of the latest scripted transition
    int32_t Selected_Animation;    // the latest set selected on the whole entity
    int32_t Animation_State;       // the script state reached
    int32_t Complex_Destination;
    int32_t State_Animation;       // the set that belongs to the state reached
    bool Overlay_In_Progress;
    int32_t Overlay_Control;       // sent again every frame while non-zero
    float Target_Velocity;         // metres per second
    float Target_Frame_Rate;       // frames per second
    Hierarchy_Object_Class *Overlay_Part;   // not owned
    IIR_2_Filter_Class Frame_Rate_Filter;
    IIR_2_Filter_Class Velocity_Filter;

    static Animation_Data_Cache_Class *Animation_Cache;

private:
    template <class Give>
    void Select(Hierarchy_Object_Class *tree, int number, Give give);
    bool Initial_Loop() const;
    void Clear_Pending();
};
