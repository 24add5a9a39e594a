/*
 * Turns mouse events into state changes for switches and radios, and keeps a group of switches
 * down to one selection. A press only shows a preview and sends DOWN; the state moves on release,
 * when DropInside calls SetState, which stores the state, notifies the callback and asks for a
 * redraw. The on bit in m_attributes is kept beside m_state, because a pressed switch looks on
 * before its state has changed. A group compares its selection before and after its children
 * handle an event, and turns the earlier switch off when another has come on.
 */
#include "common/widgets/ovu_switch.h"

#include "common/core/ovu_drawflags.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {
const char kStateKey[] = "state";
const char kNumStatesKey[] = "numstates";

// The switch's block, or null (with the code in *code) when it is unknown.
ldl_datablock *SwitchBlock(char *ldlBlock, OVU_ERRCODE *code)
{
    if (!ovu_Ldl::IsValid(ldlBlock)) {
        *code = OVU_ERRCODE_REFUSED;
        return nullptr;
    }
    ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    if (!block)
        *code = OVU_ERRCODE_NOBLOCK;
    return block;
}

// Modulo rounded towards minus infinity: always in [0, count).
long FloorMod(long value, long count)
{
    // In C++ the remainder takes the sign of the value: -1 % 3 is -1, which becomes 2 here. count
    // must be above zero, which SetNumStates ensures for m_numStates.
    long r = value % count;
    return r < 0 ? r + count : r;
}
}  // namespace

// ---- ovu_Switch -------------------------------------------------------------------------

ovu_Switch::ovu_Switch(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                       ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_StateControl(1, err, id, ldlBlock, callback, cookie), m_state(0), m_numStates(kMinStates)
{
    OVU_ERRCODE code = OVU_ERRCODE_SUCCESS;
    ldl_datablock *block = SwitchBlock(ldlBlock, &code);
    if (!block) {
        // An error the base classes have already reported is kept; the block's code only replaces
        // a success. The switch then stays at state 0 of 2.
        if (err && *err == OVU_ERRCODE_SUCCESS)
            *err = code;
        return;
    }
    InitSwitch(block->GetInt(kStateKey), block->GetInt(kNumStatesKey));
}

ovu_Switch::ovu_Switch(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                       ovu_ControlCallback callback, void *cookie, long state, long numStates)
    : ovu_ImageBase(numStates, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0),
      ovu_StateControl(1, err, id, x, y, width, height, callback, cookie), m_state(0),
      m_numStates(kMinStates)
{
    InitSwitch(state, numStates);
}

// Through the virtual slot, so a derived widget's SetState sees the
// initial state too (once its own part is built).
void ovu_Switch::InitSwitch(long state, long numStates)
{
    // The count must be set before the state, since SetState wraps by it: an initial state of 2
    // out of 3 would be stored as 1 while the count was still 2.
    SetNumStates(numStates == 0 ? kMinStates : numStates);
    // While the ovu_Switch constructor runs, this reaches ovu_Switch::SetState and not an
    // override, so a derived class must bring its own parts into line later, as ovu_Tab does with
    // SyncPane.
    SetState(state);
}

long ovu_Switch::SetNumStates(long count)
{
    long old = m_numStates;
    m_numStates = static_cast<int32_t>(count < kMinStates ? kMinStates : count);
    return old;
}

void ovu_Switch::ApplyState(long state)
{
    if (state != 0) {
        // With two states any nonzero value means on, so 2 is stored as 1 instead of wrapping to
        // 0. With more states the value wraps: out of 4, 5 becomes 1 and -1 becomes 3.
        if (m_numStates == 2)
            state = 1;
        m_attributes |= OVU_CONTROL_ON;
    } else {
        m_attributes &= ~OVU_CONTROL_ON;
    }
    m_state = static_cast<int32_t>(FloorMod(state, m_numStates));
}

void ovu_Switch::NotifyState()
{
    if (m_state == 0)
        Notify(OVU_SWITCH_ACTION_OFF, 0);
    else
        Notify(OVU_SWITCH_ACTION_ON, static_cast<unsigned long>(m_state));
}

long ovu_Switch::SetState(long state)
{
    long old = m_state;
    // The new state is stored before the notice goes out, so the callback can read it from the
    // switch. The notice is sent even when the state stays the same, but the redraw is asked for
    // only on a change.
    ApplyState(state);
    NotifyState();
    if (m_state != old)
        ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return old;
}

long ovu_Switch::NextOnState() const
{
    if (m_state <= 0)
        return 1;
    // With 3 states, repeated clicks go from 0 to 1, 2, 1, 2; with 2 states they stay at 1.
    if (m_state < m_numStates - 1)
        return m_state + 1;
    return 1;
}

long ovu_Switch::StateImageGroup() const
{
    if (m_state != 0)
        return m_state;
    // State 0 with the on bit set is an off switch being pressed, which is drawn with the picture
    // group of state 1.
    return IsOn() ? 1 : 0;
}

OVU_ERRCODE ovu_Switch::ResetThis()
{
    if (m_state != 0)
        m_attributes |= OVU_CONTROL_ON;
    else
        m_attributes &= ~OVU_CONTROL_DOWN;
    return ovu_StateControl::ResetThis();
}

OVU_ERRCODE ovu_Switch::MouseLGrabInside(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseLGrabOutside(event);
    BeginPress();
    // The on bit is only a preview here: m_state is untouched, and DOWN carries the state from
    // before the click.
    SetFlags(OVU_CONTROL_ON | OVU_CONTROL_ACTIVE, true);
    ShouldDraw(OVU_DRAWFLAG_LGRABINSIDE);
    Notify(OVU_SWITCH_ACTION_DOWN, static_cast<unsigned long>(m_state));
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Switch::MouseLDragOver(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseLDragOutside(event);
    // Only the switch on which the button went down reacts; a press begun elsewhere and dragged
    // across changes nothing.
    if (m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    PlaySound(OVU_SOUNDBASE_ENGAGE);
    MarkHandled();
    if (m_state == 0)
        SetFlags(OVU_CONTROL_ON, true);
    SetFlags(OVU_CONTROL_ACTIVE, true);
    ShouldDraw(OVU_DRAWFLAG_LDRAGOVER);
    Notify(OVU_SWITCH_ACTION_DOWN, static_cast<unsigned long>(m_state));
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Switch::MouseLDragAway(ovu_MouseEvent *)
{
    if (m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    PlaySound(OVU_SOUNDBASE_DISENGAGE);
    MarkHandled();
    // Takes back the preview of a pressed off switch. With a nonzero state the on bit belongs to
    // the state itself and has to stay.
    if (m_state == 0)
        SetFlags(OVU_CONTROL_ON, false);
    SetFlags(OVU_CONTROL_ACTIVE, false);
    ShouldDraw(OVU_DRAWFLAG_LDRAGAWAY);
    Notify(OVU_SWITCH_ACTION_AWAY, static_cast<unsigned long>(m_state));
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Switch::MouseLDropInside(ovu_MouseEvent *event)
{
    // Moves to the next state and wraps after the last: out of 3, state 2 goes to 0.
    return DropInside(event, FloorMod(long(m_state) + 1, m_numStates), m_state);
}

OVU_ERRCODE ovu_Switch::DropInside(ovu_MouseEvent *event, long nextState,
                                   unsigned long foreignData)
{
    if (!TakeCapture())
        return MouseLDropOutside(event);
    // The press began elsewhere, so this release is no click: the state stays and the callback
    // only gets RELEASE.
    if (m_whichOwnsMouse != this) {
        ForeignDropInside();
        Notify(OVU_SWITCH_ACTION_RELEASE, foreignData);
        return OVU_ERRCODE_SUCCESS;
    }
    EndPressInside();
    SetFlags(OVU_CONTROL_ACTIVE, true);
    ShouldDraw(OVU_DRAWFLAG_LDROPINSIDE);
    // Last: the callback SetState reaches may hide the switch.
    SetState(nextState);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Switch::MouseLDropOutside(ovu_MouseEvent *)
{
    if (m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    // Letting go outside cancels the click: ownership is given up and m_state keeps its value,
    // which RELEASE reports.
    ReleaseMouseOwnership();
    MarkHandled();
    ShouldDraw(OVU_DRAWFLAG_LDROPOUTSIDE);
    Notify(OVU_SWITCH_ACTION_RELEASE, static_cast<unsigned long>(m_state));
    return OVU_ERRCODE_SUCCESS;
}

// ---- ovu_Radio --------------------------------------------------------------------------

ovu_Radio::ovu_Radio(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                     ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Switch(err, id, ldlBlock, callback, cookie)
{
}

ovu_Radio::ovu_Radio(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                     ovu_ControlCallback callback, void *cookie, long state, long numStates)
    : ovu_ImageBase(numStates, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0),
      ovu_Switch(err, id, x, y, width, height, callback, cookie, state, numStates)
{
}

// A click never turns a radio off.
OVU_ERRCODE ovu_Radio::MouseLDropInside(ovu_MouseEvent *event)
{
    return DropInside(event, NextOnState(), 0);
}

// ---- ovu_SwitchGroup ----------------------------------------------------------------------

ovu_SwitchGroup::ovu_SwitchGroup(OVU_ERRCODE *err, unsigned long id, char *ldlBlock)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Control(1, err, id, ldlBlock, nullptr, nullptr), m_previousSelection(0), m_selection(0)
{
}

ovu_SwitchGroup::ovu_SwitchGroup(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                                 long height)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Control(1, err, id, x, y, width, height, nullptr, nullptr),
      m_previousSelection(0), m_selection(0)
{
}

ovu_Switch *ovu_SwitchGroup::GetSwitch(unsigned long id) const
{
    return dynamic_cast<ovu_Switch *>(GetChild(id));
}

OVU_ERRCODE ovu_SwitchGroup::AddChild(ovu_Region *child)
{
    OVU_ERRCODE result = ovu_Control::AddChild(child);
    if (result == OVU_ERRCODE_SUCCESS)
        MakeSureOnlyOneIsSelected();
    return result;
}

OVU_ERRCODE ovu_SwitchGroup::RemoveChild(unsigned long id)
{
    // An id of 0 stands for no selection, so the group does not go on naming a switch that is
    // leaving.
    if (id == m_selection)
        m_selection = 0;
    return ovu_Control::RemoveChild(id);
}

int ovu_SwitchGroup::MakeSureOnlyOneIsSelected()
{
    bool found = false;
    // Children that are not switches are passed over. Every switch gets a SetState call, the one
    // that stays on included, so each of them notifies its callback again.
    for (auto *l = m_childList->GetHead(); l; l = l->next) {
        ovu_Switch *sw = dynamic_cast<ovu_Switch *>(l->element);
        if (!sw)
            continue;
        if (!found && sw->GetState() != 0) {
            found = true;
            m_selection = static_cast<uint32_t>(sw->Id());
            sw->SetState(sw->GetState());
        } else {
            sw->SetState(0);
        }
    }
    return found ? 1 : 0;
}

OVU_ERRCODE ovu_SwitchGroup::PreChildrenCallback(ovu_MouseEvent *)
{
    // PostChildrenCallback needs this snapshot to tell a newly turned on switch from the one that
    // was on already.
    m_previousSelection = m_selection;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_SwitchGroup::PostChildrenCallback(ovu_MouseEvent *)
{
    ovu_Switch *found = nullptr;
    for (auto *l = m_childList->GetHead(); l && !found; l = l->next) {
        ovu_Switch *sw = dynamic_cast<ovu_Switch *>(l->element);
        // For a moment two switches may be on. If 5 was selected and a click turned on 7, 5 is
        // skipped as the previous one and 7 is found; then 5 is set to 0 and 7 becomes the
        // selection.
        if (sw && sw->GetState() != 0 && sw->Id() != m_previousSelection)
            found = sw;
    }
    if (!found)
        return OVU_ERRCODE_SUCCESS;
    if (m_previousSelection != 0)
        if (ovu_Switch *previous = GetSwitch(m_previousSelection))
            previous->SetState(0);
    m_selection = static_cast<uint32_t>(found->Id());
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    return OVU_ERRCODE_SUCCESS;
}
