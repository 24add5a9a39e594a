// ovu_Switch: a control with a state number that cycles through a fixed
// count of states when clicked, drawing the picture group of its state
// (check boxes, toggles, multi-way selectors). ovu_Radio is a switch that a
// click never returns to state 0. ovu_SwitchGroup is a control whose child
// switches have at most one of them on. Groups do not own their switches
// beyond the control's usual child handling. Main thread only.
#pragma once

#include "common/core/ovu_statecontrol.h"

enum OVU_SWITCH_ACTION : int32_t {
    OVU_SWITCH_ACTION_RELEASE = 0,
    OVU_SWITCH_ACTION_DOWN = 1,
    OVU_SWITCH_ACTION_AWAY = 2,
    OVU_SWITCH_ACTION_ON = 3,
    OVU_SWITCH_ACTION_OFF = 4,
};

class ovu_Switch : public ovu_StateControl {
public:
    static const long kMinStates = 2;

    // From the layout block ("state", "numstates"); -1 or 55 when unknown.
    ovu_Switch(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
               void *cookie);
    // One picture group per state.
    ovu_Switch(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
               ovu_ControlCallback callback, void *cookie, long state, long numStates);

    static unsigned long ExtractState(unsigned long data) { return data; }

    // Below 2 gives 2; returns the old count.
    long SetNumStates(long count);
    long GetNumStates() const { return m_numStates; }
    // Wraps into [0, count) and notifies ON or OFF; returns the old state.
    virtual long SetState(long state);
    long GetState() const { return m_state; }
    int IsSelected() const { return m_state != 0; }

    OVU_ERRCODE ResetThis() override;
    OVU_ERRCODE MouseLDragOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragAway(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *event) override;

protected:
    long StateImageGroup() const override;
    // The state a radio-like click moves to: 1 from 0 or below, the next
    // one, and back to 1 after the last.
    long NextOnState() const;
    // Stores the state and its on bit and wraps it; the first steps of SetState.
    void ApplyState(long state);
    void NotifyState();
    // A release on the switch: with the press its own, SetState(nextState);
    // otherwise RELEASE with foreignData.
    OVU_ERRCODE DropInside(ovu_MouseEvent *event, long nextState, unsigned long foreignData);
    // The common set-up of the constructors.
    void InitSwitch(long state, long numStates);

    int32_t m_state;
    int32_t m_numStates;
};

class ovu_Radio : public ovu_Switch {
public:
    ovu_Radio(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
              void *cookie);
    ovu_Radio(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
              ovu_ControlCallback callback, void *cookie, long state, long numStates);

    OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *event) override;
};

class ovu_SwitchGroup : public ovu_Control {
public:
    ovu_SwitchGroup(OVU_ERRCODE *err, unsigned long id, char *ldlBlock);
    ovu_SwitchGroup(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height);

    OVU_ERRCODE AddSwitch(ovu_Switch *sw) { return AddChild(sw); }
    OVU_ERRCODE RemoveSwitch(unsigned long id) { return RemoveChild(id); }
    ovu_Switch *GetSwitch(unsigned long id) const;
    unsigned long WhichIsSelected() const { return m_selection; }

    // After a successful add, at most one switch stays on.
    OVU_ERRCODE AddChild(ovu_Region *child) override;
    OVU_ERRCODE RemoveChild(unsigned long id) override;
    OVU_ERRCODE PreChildrenCallback(ovu_MouseEvent *event) override;
    OVU_ERRCODE PostChildrenCallback(ovu_MouseEvent *event) override;

    // The first switch that is on stays on and becomes the selection, every
    // other is set to 0; 1 when one was on.
    int MakeSureOnlyOneIsSelected();

protected:
    uint32_t m_previousSelection;
    uint32_t m_selection;
};
