// The configurators: each scripted transition becomes a short chain of
// state-machine transitions through internal states, with the action slot
// of every link; the table picks one by the kinds of the two states and the
// transition's two flags.
#include "models/animation_fsm.h"

namespace {

// Speeds in the scripts of looping states are in km/h; the actions want m/s.
const float KMH_TO_MS = 0.278f;

typedef Animation_Event_Handler_Class H;

// Packs a configurator's coordinates into one table position: two bits for the source kind, two
// for the target kind, one for each flag. The flags must already be 0 or 1, since a frame_rate of
// 2 would land on the concatenate bit.
int Index(int concatenate, int frame_rate, int target, int source)
{
    // The target comes before the source, in the reverse order of the configurator names. Loop to
    // non-loop by frame rate is Index(0, 1, N, L) = 0 + 16 + 0 + 1 = 17, and non-loop to loop with
    // concatenation by velocity is Index(1, 0, L, N) = 32 + 0 + 4 + 0 = 36.
    return concatenate * 32 + frame_rate * 16 + target * 4 + source;
}

} // namespace

// One table shared by the whole program. Its entries are null until Fill_Configurators has run, so
// that must come before the first lookup.
H::Configurator H::Configure_State[ANIMATION_CONFIGURATORS];

void H::Fill_Configurators()
{
    enum { N = ANIMATION_KIND_NON_LOOP, L = ANIMATION_KIND_LOOP, S = ANIMATION_KIND_STOPPED, O = ANIMATION_KIND_OVERLAY };
    // Combinations without an entry below must still be callable. They keep Invalid_Configuration,
    // which adds no transitions and returns 0; an overlay as the source state is one such case.
    for (Configurator &c : Configure_State)
        c = &H::Invalid_Configuration;
    Configurator *t = Configure_State;
    // Non-loop to non-loop: driving by speed needs concatenation.
    t[Index(0, 1, N, N)] = &H::NonLoop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate;
    t[Index(1, 0, N, N)] = &H::NonLoop_Animation_to_NonLoop_Animation_Interpolate_Velocity_Concatenate;
    t[Index(1, 1, N, N)] = &H::NonLoop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate_Concatenate;
    // From here the target kind stands third and the source kind fourth, so N, L reads "to
    // non-loop, from loop".
    t[Index(0, 0, N, L)] = &H::Loop_Animation_to_NonLoop_Animation_Interpolate_Velocity;
    t[Index(0, 1, N, L)] = &H::Loop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate;
    t[Index(1, 0, N, L)] = &H::Loop_Animation_to_NonLoop_Animation_Interpolate_Velocity_Concatenate;
    t[Index(1, 1, N, L)] = &H::Loop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate_Concatenate;
    t[Index(0, 0, L, N)] = &H::NonLoop_Animation_to_Loop_Animation_Interpolate_Velocity;
    t[Index(0, 1, L, N)] = &H::NonLoop_Animation_to_Loop_Animation_Interpolate_Frame_Rate;
    t[Index(1, 0, L, N)] = &H::NonLoop_Animation_to_Loop_Animation_Interpolate_Velocity_Concatenate;
    t[Index(1, 1, L, N)] = &H::NonLoop_Animation_to_Loop_Animation_Interpolate_Frame_Rate_Concatenate;
    t[Index(0, 0, L, L)] = &H::Loop_Animation_to_Loop_Animation_Interpolate_Velocity;
    t[Index(0, 1, L, L)] = &H::Loop_Animation_to_Loop_Animation_Interpolate_Frame_Rate;
    t[Index(1, 0, L, L)] = &H::Loop_Animation_to_Loop_Animation_Interpolate_Velocity_Concatenate;
    t[Index(1, 1, L, L)] = &H::Loop_Animation_to_Loop_Animation_Interpolate_Frame_Rate_Concatenate;
    // For these three pairs neither flag changes the chain, so the same configurator goes into the
    // four flag positions of each pair.
    for (int concatenate = 0; concatenate < 2; ++concatenate) {
        for (int frame_rate = 0; frame_rate < 2; ++frame_rate) {
            t[Index(concatenate, frame_rate, N, S)] = &H::Stopped_Animation_to_Any_Animation;
            t[Index(concatenate, frame_rate, S, N)] = &H::Any_Animation_to_Stopped_Animation;
            t[Index(concatenate, frame_rate, S, L)] = &H::Any_Animation_to_Stopped_Animation;
        }
    }
    // Stopped to stopped has entries only without concatenation; with that flag set the
    // combination stays invalid.
    t[Index(0, 0, S, S)] = &H::Stopped_Animation_to_Stopped_Animation;
    t[Index(0, 1, S, S)] = &H::Stopped_Animation_to_Stopped_Animation;
    // Overlays are accepted only with both flags clear. The source kind decides which overlay
    // action starts them.
    t[Index(0, 0, O, N)] = &H::Overlay_From_NonLoop_Animation;
    t[Index(0, 0, O, L)] = &H::Overlay_From_Looping_Animation;
    t[Index(0, 0, O, S)] = &H::Overlay_From_Stoped_Animation;
}

// Tells how many Add_Transition calls a configurator makes, without running it. The numbers are
// kept by hand: a configurator that moves to another chain helper, or a new one, must be matched
// here.
int H::Chain_Links(Configurator c)
{
    if (c == &H::Invalid_Configuration)
        return 0;
    // These go through Chain_Direct, which adds a single transition.
    if (c == &H::NonLoop_Animation_to_Loop_Animation_Interpolate_Velocity ||
        c == &H::NonLoop_Animation_to_Loop_Animation_Interpolate_Frame_Rate ||
        c == &H::Any_Animation_to_Stopped_Animation || c == &H::Stopped_Animation_to_Stopped_Animation)
        return 1;
    // Chain_Overlay adds two transitions: into the internal state and back out.
    if (c == &H::Overlay_From_NonLoop_Animation || c == &H::Overlay_From_Looping_Animation ||
        c == &H::Overlay_From_Stoped_Animation)
        return 2;
    // Chain_Two adds five transitions: the entry, a tick loop and a done link for the first
    // internal state, then the same pair for the second.
    if (c == &H::Loop_Animation_to_NonLoop_Animation_Interpolate_Velocity ||
        c == &H::Loop_Animation_to_NonLoop_Animation_Interpolate_Velocity_Concatenate ||
        c == &H::Loop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate ||
        c == &H::Loop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate_Concatenate)
        return 5;
    // What remains uses Chain_One: entry, tick loop and done link. A configurator not named above
    // is counted as 3 by default.
    return 3;
}

// The shortest chain: the control signal leads straight to the scripted target, with no internal
// state between. The target is read from Parameters, so the record must be filled before its
// configurator runs.
int H::Chain_Direct(int source, int control, int record, int slot)
{
    Add_Transition(source, Parameters[record].Target_State, control, slot, record);
    return 1;
}

// Runs the transition through one internal state. The control signal enters it with the start
// action, ticks keep it there while the tick action works, and the done event leaves for the
// target with the end action.
int H::Chain_One(int source, int control, int record, int start, int tick, int end)
{
    // The number is read but not advanced here, so a second chain built before Next_Internal_State
    // moves on would share this state.
    const int s = Next_Internal_State;
    Add_Transition(source, s, control, start, record);
    Add_Transition(s, s, ANIMATION_EVENT_TICK, tick, record);
    Add_Transition(s, Parameters[record].Target_State, ANIMATION_EVENT_DONE, end, record);
    return 1;
}

// Runs the transition through two internal states in a row, each with its own tick action. Loop to
// non-loop uses it: the first state does the interpolation, the second runs the tick action whose
// slot ends in exit or stop.
int H::Chain_Two(int source, int control, int record, int start, int tick, int middle, int tick2)
{
    const int s = Next_Internal_State;
    Add_Transition(source, s, control, start, record);
    Add_Transition(s, s, ANIMATION_EVENT_TICK, tick, record);
    // The middle action runs on the step between the two internal states. It is the end action
    // that Chain_One would run on reaching the target.
    Add_Transition(s, s + 1, ANIMATION_EVENT_DONE, middle, record);
    Add_Transition(s + 1, s + 1, ANIMATION_EVENT_TICK, tick2, record);
    // The end action has already run at the middle link, so arrival needs none.
    Add_Transition(s + 1, Parameters[record].Target_State, ANIMATION_EVENT_DONE, ACTION_NO_ACTION, record);
    return 2;
}

// Builds a detour that comes back: the done event returns to the source state and the record's
// Target_State is not used. There is no tick link, so a tick has no transition of its own in the
// internal state.
int H::Chain_Overlay(int source, int control, int record, int start)
{
    const int s = Next_Internal_State;
    Add_Transition(source, s, control, start, record);
    Add_Transition(s, source, ANIMATION_EVENT_DONE, ACTION_NO_ACTION, record);
    return 1;
}

int H::Loop_Animation_to_Loop_Animation_Interpolate_Velocity(int src, int e, int r, ANIMATION_PARAMETERS *p)
{
    // Scales the record in place, so a record must be configured only once. A rate of 36 becomes
    // 10.008; a second pass would make it 2.78.
    p[r].Rate *= KMH_TO_MS;
    return Chain_One(src, e, r, ACTION_START_VELOCITY, ACTION_INTERPOLATE_VELOCITY, ACTION_END_VELOCITY);
}

// Differs from the plain velocity form only in its start action; the tick and end actions are the
// same.
int H::Loop_Animation_to_Loop_Animation_Interpolate_Velocity_Concatenate(int src, int e, int r,
                                                                         ANIMATION_PARAMETERS *p)
{
    p[r].Rate *= KMH_TO_MS;
    return Chain_One(src, e, r, ACTION_START_VELOCITY_CONCATENATE, ACTION_INTERPOLATE_VELOCITY, ACTION_END_VELOCITY);
}

// The rate is left as scripted, because only the velocity forms hold a speed to convert.
int H::Loop_Animation_to_Loop_Animation_Interpolate_Frame_Rate(int src, int e, int r, ANIMATION_PARAMETERS *)
{
    return Chain_One(src, e, r, ACTION_START_FRAME_RATE, ACTION_INTERPOLATE_FRAME_RATE, ACTION_END_FRAME_RATE);
}

int H::Loop_Animation_to_Loop_Animation_Interpolate_Frame_Rate_Concatenate(int src, int e, int r,
                                                                           ANIMATION_PARAMETERS *)
{
    return Chain_One(src, e, r, ACTION_START_FRAME_RATE_CONCATENATE, ACTION_INTERPOLATE_FRAME_RATE,
                     ACTION_END_FRAME_RATE);
}

// Starts like loop to loop by velocity, but END_VELOCITY moves to the middle link and a second
// internal state follows before the target.
int H::Loop_Animation_to_NonLoop_Animation_Interpolate_Velocity(int src, int e, int r, ANIMATION_PARAMETERS *p)
{
    p[r].Rate *= KMH_TO_MS;
    return Chain_Two(src, e, r, ACTION_START_VELOCITY, ACTION_INTERPOLATE_VELOCITY, ACTION_END_VELOCITY,
                     ACTION_INTERPOLATE_VELOCITY_AND_EXIT);
}

int H::Loop_Animation_to_NonLoop_Animation_Interpolate_Velocity_Concatenate(int src, int e, int r,
                                                                            ANIMATION_PARAMETERS *p)
{
    p[r].Rate *= KMH_TO_MS;
    return Chain_Two(src, e, r, ACTION_START_VELOCITY_CONCATENATE, ACTION_INTERPOLATE_VELOCITY, ACTION_END_VELOCITY,
                     ACTION_INTERPOLATE_VELOCITY_AND_EXIT);
}

// The frame rate twin of the velocity chain: the same five links, no scaling, and a second tick
// action that ends in stop instead of exit.
int H::Loop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate(int src, int e, int r, ANIMATION_PARAMETERS *)
{
    return Chain_Two(src, e, r, ACTION_START_FRAME_RATE, ACTION_INTERPOLATE_FRAME_RATE, ACTION_END_FRAME_RATE,
                     ACTION_INTERPOLATE_FRAME_RATE_AND_STOP);
}

int H::Loop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate_Concatenate(int src, int e, int r,
                                                                              ANIMATION_PARAMETERS *)
{
    return Chain_Two(src, e, r, ACTION_START_FRAME_RATE_CONCATENATE, ACTION_INTERPOLATE_FRAME_RATE,
                     ACTION_END_FRAME_RATE, ACTION_INTERPOLATE_FRAME_RATE_AND_STOP);
}

// One internal state is enough here, since the source does not loop. The tick action is the one
// that the loop to non-loop chain keeps for its second state.
int H::NonLoop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate(int src, int e, int r, ANIMATION_PARAMETERS *)
{
    return Chain_One(src, e, r, ACTION_SELECT_FRAME_RATE, ACTION_INTERPOLATE_FRAME_RATE_AND_STOP, ACTION_NO_ACTION);
}

int H::NonLoop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate_Concatenate(int src, int e, int r,
                                                                                 ANIMATION_PARAMETERS *)
{
    return Chain_One(src, e, r, ACTION_SELECT_FRAME_RATE_CONCATENATE, ACTION_INTERPOLATE_FRAME_RATE_AND_STOP,
                     ACTION_NO_ACTION);
}

// Driven by velocity, but Rate is used as scripted: the km/h conversion applies only where the
// source state loops.
int H::NonLoop_Animation_to_NonLoop_Animation_Interpolate_Velocity_Concatenate(int src, int e, int r,
                                                                               ANIMATION_PARAMETERS *)
{
    return Chain_One(src, e, r, ACTION_SELECT_VELOCITY_CONCATENATE, ACTION_INTERPOLATE_VELOCITY_AND_EXIT,
                     ACTION_NO_ACTION);
}

int H::NonLoop_Animation_to_Loop_Animation_Interpolate_Velocity(int src, int e, int r, ANIMATION_PARAMETERS *)
{
    return Chain_Direct(src, e, r, ACTION_SELECT_VELOCITY_SET_STATE);
}

// Concatenation needs the internal state, so this takes the three-link chain of the non-loop
// target instead of the direct link used without the flag.
int H::NonLoop_Animation_to_Loop_Animation_Interpolate_Velocity_Concatenate(int src, int e, int r,
                                                                            ANIMATION_PARAMETERS *p)
{
    return NonLoop_Animation_to_NonLoop_Animation_Interpolate_Velocity_Concatenate(src, e, r, p);
}

int H::NonLoop_Animation_to_Loop_Animation_Interpolate_Frame_Rate(int src, int e, int r, ANIMATION_PARAMETERS *)
{
    return Chain_Direct(src, e, r, ACTION_SELECT_FRAME_RATE_SET_STATE);
}

int H::NonLoop_Animation_to_Loop_Animation_Interpolate_Frame_Rate_Concatenate(int src, int e, int r,
                                                                              ANIMATION_PARAMETERS *p)
{
    return NonLoop_Animation_to_NonLoop_Animation_Interpolate_Frame_Rate_Concatenate(src, e, r, p);
}

// Takes the frame rate chain whatever the transition's flags say, because the table lists it under
// all four flag combinations.
int H::Stopped_Animation_to_Any_Animation(int src, int e, int r, ANIMATION_PARAMETERS *)
{
    return Chain_One(src, e, r, ACTION_SELECT_FRAME_RATE_CONCATENATE_SET_STATE, ACTION_INTERPOLATE_FRAME_RATE_AND_STOP,
                     ACTION_NO_ACTION);
}

// Stopping has nothing to interpolate, so the target is entered directly, with the same action
// slot as non-loop to loop by frame rate.
int H::Any_Animation_to_Stopped_Animation(int src, int e, int r, ANIMATION_PARAMETERS *)
{
    return Chain_Direct(src, e, r, ACTION_SELECT_FRAME_RATE_SET_STATE);
}

int H::Stopped_Animation_to_Stopped_Animation(int src, int e, int r, ANIMATION_PARAMETERS *p)
{
    return Any_Animation_to_Stopped_Animation(src, e, r, p);
}

int H::Overlay_From_NonLoop_Animation(int src, int e, int r, ANIMATION_PARAMETERS *)
{
    return Chain_Overlay(src, e, r, ACTION_OVERLAY_FROM_NON_LOOP);
}

int H::Overlay_From_Looping_Animation(int src, int e, int r, ANIMATION_PARAMETERS *)
{
    return Chain_Overlay(src, e, r, ACTION_OVERLAY_FROM_LOOP);
}

// A stopped source shares the overlay action of a looping one; only non-loop sources have their
// own.
int H::Overlay_From_Stoped_Animation(int src, int e, int r, ANIMATION_PARAMETERS *)
{
    return Chain_Overlay(src, e, r, ACTION_OVERLAY_FROM_LOOP);
}

// Fills the unlisted table positions. Its result of 0 sets it apart from the configurators that
// build a chain, which return 1 or 2.
int H::Invalid_Configuration(int, int, int, ANIMATION_PARAMETERS *)
{
    return 0;
}
