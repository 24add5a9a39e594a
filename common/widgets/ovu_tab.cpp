/*
 * Gives each tab a pane that is shown or hidden with the tab's state, and lays a group's tabs out
 * along one side of a common pane area. The pane is a child of its tab, so its position is
 * relative to the tab and has to be offset whenever the tab moves. Unlike a plain switch, a tab
 * changes state on the press and gives up mouse ownership at once, so its later drag and drop
 * handlers look for a mouse with no owner or another owner. The group reformats after each add,
 * removal or change of alignment.
 */
#include "common/widgets/ovu_tab.h"

#include <cstdio>
#include <strings.h>

#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_static.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {
const char kPaneWord[] = "pane";
const char kAlignmentKey[] = "alignment";
const char kAutoArrangeKey[] = "autoarrange";
const int kTabBlockNameSize = 1024;
const double kRunShare = 0.9;   // the tabs cover the middle 90 % of their side
const double kRunStart = 0.05;

long TabRoundHalfUp(double v)
{
    // Adds a half and cuts off the fraction, so 51.4 gives 51 and 22.5 gives 23; meant for the
    // nonnegative sizes used here.
    return static_cast<long>(v + 0.5);
}

OVU_TABGROUP_ALIGNMENT AlignmentOf(const char *word)
{
    // The comparison ignores case, and a null or unknown word falls through to top.
    if (word && strcasecmp(word, "left") == 0)
        return OVU_TABGROUP_ALIGNMENT_LEFT;
    if (word && strcasecmp(word, "right") == 0)
        return OVU_TABGROUP_ALIGNMENT_RIGHT;
    if (word && strcasecmp(word, "bottom") == 0)
        return OVU_TABGROUP_ALIGNMENT_BOTTOM;
    return OVU_TABGROUP_ALIGNMENT_TOP;
}
}  // namespace

// ---- ovu_Tab -------------------------------------------------------------------------------

ovu_Tab::ovu_Tab(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                 void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Radio(err, id, ldlBlock, callback, cookie), m_pane(nullptr)
{
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    char paneName[kTabBlockNameSize];
    // A block named "a.b" looks for its pane in "a.b.pane". A name too long for the buffer is cut
    // short by snprintf, not written past its end.
    std::snprintf(paneName, sizeof paneName, "%s.%s", ldlBlock, kPaneWord);
    OVU_ERRCODE paneErr = OVU_ERRCODE_SUCCESS;
    ovu_Static *pane = new ovu_Static(1, &paneErr, ovu_UniqueId(), paneName);
    // The pane has an error code of its own, so its failure does not reach the caller's err;
    // m_pane stays null, and the methods that use it check for that.
    if (paneErr != OVU_ERRCODE_SUCCESS) {
        delete pane;
        return;
    }
    pane->Move(0, m_height);
    AttachPane(pane);
}

ovu_Tab::ovu_Tab(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                 long paneWidth, long paneHeight, ovu_ControlCallback callback, void *cookie,
                 long state, long numStates)
    : ovu_ImageBase(numStates, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0),
      ovu_Radio(err, id, x, y, width, height, callback, cookie, state, numStates), m_pane(nullptr)
{
    OVU_ERRCODE paneErr = OVU_ERRCODE_SUCCESS;
    // A pane narrower than its tab is widened: 100 asked for under a tab of 150 gives 150.
    long w = paneWidth > width ? paneWidth : width;
    ovu_Static *pane = new ovu_Static(1, &paneErr, ovu_UniqueId(), 0, height, w, paneHeight, "", 0);
    if (paneErr != OVU_ERRCODE_SUCCESS) {
        delete pane;
        return;
    }
    AttachPane(pane);
}

ovu_Tab::~ovu_Tab()
{
    if (m_pane) {
        // The pane leaves the child list before it is deleted, so the base destructors, which run
        // afterwards, do not find a dangling child.
        ovu_Control::RemoveChild(m_pane->Id());
        delete m_pane;
    }
}

// The radio's set-up announced the initial state before the pane existed.
void ovu_Tab::AttachPane(ovu_Static *pane)
{
    m_pane = pane;
    ovu_Control::AddChild(pane);
    // The ovu_Switch constructor ran its own SetState, which knows no pane, so a tab built in
    // state 0 would otherwise keep its new pane showing.
    SyncPane();
}

void ovu_Tab::SyncPane()
{
    if (!m_pane)
        return;
    // Acts only where the pane's visibility disagrees with the state, and sends no notice, since
    // the state itself has not changed.
    if (IsSelected() && m_pane->IsHidden())
        m_pane->Show();
    else if (!IsSelected() && !m_pane->IsHidden())
        m_pane->Hide();
}

ovu_Control *ovu_Tab::GetPaneControl(unsigned long id) const
{
    return m_pane ? m_pane->GetSubControl(id) : nullptr;
}

OVU_ERRCODE ovu_Tab::AddPaneControl(ovu_Control *control)
{
    if (!m_pane)
        return OVU_ERRCODE_NOTAPPLICABLE;
    m_pane->AddChild(control);
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Tab::RemovePaneControl(unsigned long id)
{
    if (!m_pane)
        return OVU_ERRCODE_NOTAPPLICABLE;
    OVU_ERRCODE result = m_pane->RemoveChild(id);
    if (result == OVU_ERRCODE_SUCCESS)
        ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return result;
}

long ovu_Tab::SetState(long state)
{
    long old = m_state;
    ApplyState(state);
    // The pane is switched between storing the state and notifying, so the callback already finds
    // the right page shown or hidden.
    if (m_pane) {
        if (state != 0 && m_pane->IsHidden())
            m_pane->Show();
        else if (state == 0 && !m_pane->IsHidden())
            m_pane->Hide();
    }
    NotifyState();
    if (m_state != old)
        ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return old;
}

OVU_ERRCODE ovu_Tab::Show()
{
    ovu_Radio::Show();
    // Whatever the base Show does to the children, the pane of a tab that is off must end up
    // hidden.
    if (m_state == 0 && m_pane)
        m_pane->Hide();
    return OVU_ERRCODE_SUCCESS;
}

// A tab turns on as the button goes down, and a click never turns it off.
OVU_ERRCODE ovu_Tab::MouseLGrabInside(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseLGrabOutside(event);
    PlaySound(OVU_SOUNDBASE_EXECUTE);
    HideTipWindow();
    SetMouseOwnership();
    // Ownership is given up straight away because the click is complete on the press; no release
    // is awaited.
    ReleaseMouseOwnership();
    SetKeyboardFocus();
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    SetFlags(OVU_CONTROL_ACTIVE, true);
    ShouldDraw(OVU_DRAWFLAG_LGRABINSIDE);
    // Comes after the flags and the redraw request because it runs the callback. A two-state tab
    // that is already on is set to 1 again, which sends ON once more.
    SetState(NextOnState());
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Tab::MouseLDragOver(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseLDragOutside(event);
    // The reverse of the ovu_Switch test: a tab reacts to being dragged over only while nothing
    // owns the mouse.
    if (m_whichOwnsMouse)
        return OVU_ERRCODE_SUCCESS;
    PlaySound(OVU_SOUNDBASE_ACTIVATE);
    MarkHandled();
    SetFlags(OVU_CONTROL_ACTIVE, true);
    ShouldDraw(OVU_DRAWFLAG_LDRAGOVER);
    Notify(OVU_SWITCH_ACTION_RELEASE, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Tab::MouseLDragAway(ovu_MouseEvent *)
{
    if (m_whichOwnsMouse)
        return OVU_ERRCODE_SUCCESS;
    PlaySound(OVU_SOUNDBASE_DEACTIVATE);
    MarkHandled();
    SetFlags(OVU_CONTROL_ACTIVE, false);
    ShouldDraw(OVU_DRAWFLAG_LDRAGAWAY);
    Notify(OVU_SWITCH_ACTION_RELEASE, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Tab::MouseLDropInside(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseLDropOutside(event);
    // Without an owner there is nothing left to do, as the press has already turned the tab on.
    // Otherwise the release belongs to another control's press and only RELEASE is sent.
    if (!m_whichOwnsMouse)
        return OVU_ERRCODE_SUCCESS;
    ForeignDropInside();
    Notify(OVU_SWITCH_ACTION_RELEASE, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Tab::MouseLDropOutside(ovu_MouseEvent *)
{
    return OVU_ERRCODE_SUCCESS;
}

// ---- ovu_TabGroup ------------------------------------------------------------------------------

ovu_TabGroup::ovu_TabGroup(OVU_ERRCODE *err, unsigned long id, char *ldlBlock)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_SwitchGroup(err, id, ldlBlock), m_alignment(OVU_TABGROUP_ALIGNMENT_TOP), m_autoArrange(1)
{
    // When the block cannot be found, the defaults from the initialiser list stay: tabs on top,
    // arranged automatically.
    if (!ovu_Ldl::IsValid(ldlBlock))
        return;
    ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    if (!block)
        return;
    m_alignment = AlignmentOf(block->GetString(kAlignmentKey));
    // The type is checked first so that a missing attribute keeps the default of 1 and is not read
    // as false.
    if (block->GetAttributeType(kAutoArrangeKey) == LDL_ATTRIBUTE_BOOL)
        m_autoArrange = block->GetBool(kAutoArrangeKey) ? 1 : 0;
}

ovu_TabGroup::ovu_TabGroup(OVU_ERRCODE *err, unsigned long id, long x, long y,
                           OVU_TABGROUP_ALIGNMENT alignment, int autoArrange)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_SwitchGroup(err, id, x, y, 0, 0), m_alignment(alignment),
      m_autoArrange(autoArrange)
{
}

ovu_Tab *ovu_TabGroup::GetTab(unsigned long id) const
{
    return dynamic_cast<ovu_Tab *>(GetChild(id));
}

OVU_ERRCODE ovu_TabGroup::AddChild(ovu_Region *child)
{
    OVU_ERRCODE result = ovu_SwitchGroup::AddChild(child);
    if (result != OVU_ERRCODE_SUCCESS)
        return result;
    FormatTabs();
    // The base AddChild has already reduced the group to at most one tab on; this second pass
    // tells whether there is one. Adding a first tab in state 0 gives 0 here, so that tab is
    // turned on and selected.
    if (!MakeSureOnlyOneIsSelected()) {
        auto *first = m_childList->GetHead();
        if (ovu_Switch *sw = first ? dynamic_cast<ovu_Switch *>(first->element) : nullptr) {
            sw->SetState(1);
            m_selection = static_cast<uint32_t>(sw->Id());
        }
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TabGroup::RemoveChild(unsigned long id)
{
    OVU_ERRCODE result = ovu_SwitchGroup::RemoveChild(id);
    FormatTabs();
    return result;
}

OVU_TABGROUP_ALIGNMENT ovu_TabGroup::SetTabGroupAlignment(OVU_TABGROUP_ALIGNMENT alignment)
{
    OVU_TABGROUP_ALIGNMENT old = m_alignment;
    m_alignment = alignment;
    FormatTabs();
    return old;
}

OVU_ERRCODE ovu_TabGroup::FormatTabs()
{
    long n = 0, paneW = 0, paneH = 0, tabW = 0, tabH = 0;
    // The first pass finds the largest pane and tab sizes, which the second pass applies to all
    // tabs, so one large page enlarges every pane.
    for (auto *l = m_childList->GetHead(); l; l = l->next) {
        ovu_Tab *tab = dynamic_cast<ovu_Tab *>(l->element);
        if (!tab)
            continue;
        ++n;
        if (ovu_Static *pane = tab->GetPane()) {
            paneW = pane->Width() > paneW ? pane->Width() : paneW;
            paneH = pane->Height() > paneH ? pane->Height() : paneH;
        }
        tabW = tab->Width() > tabW ? tab->Width() : tabW;
        tabH = tab->Height() > tabH ? tab->Height() : tabH;
    }
    // Also keeps the division by n below from dividing by zero.
    if (n == 0)
        return OVU_ERRCODE_SUCCESS;
    bool across = m_alignment == OVU_TABGROUP_ALIGNMENT_LEFT ||
                  m_alignment == OVU_TABGROUP_ALIGNMENT_RIGHT;
    double run = across ? paneH : paneW;
    // With panes 400 wide and 3 tabs on top, each tab is 400 * 0.9 / 3 = 120 wide and the first
    // starts at 20, so they sit at 20, 140 and 260 and end at 380.
    long step = TabRoundHalfUp(run * kRunShare / n);
    long p = TabRoundHalfUp(run * kRunStart);
    for (auto *l = m_childList->GetHead(); l; l = l->next) {
        ovu_Tab *tab = dynamic_cast<ovu_Tab *>(l->element);
        if (!tab)
            continue;
        long paneX = 0, paneY = 0;
        switch (m_alignment) {
        case OVU_TABGROUP_ALIGNMENT_LEFT:
            if (m_autoArrange) {
                tab->Move(0, p);
                tab->Resize(tabW, step);
            } else {
                // Without automatic arranging the tab stays where it is, and p takes its position
                // so that the pane offset below still cancels it.
                p = tab->Y();
            }
            paneX = tabW;
            paneY = -p;
            break;
        case OVU_TABGROUP_ALIGNMENT_RIGHT:
            if (m_autoArrange) {
                tab->Move(paneW, p);
                tab->Resize(tabW, step);
            } else {
                p = tab->Y();
            }
            // The tab stands at x = paneW, so moving its pane back by paneW puts the pane at the
            // group's left edge.
            paneX = -paneW;
            paneY = -p;
            break;
        case OVU_TABGROUP_ALIGNMENT_BOTTOM:
            if (m_autoArrange) {
                tab->Move(p, paneH);
                tab->Resize(step, tabH);
            } else {
                p = tab->X();
            }
            paneX = -p;
            paneY = -paneH;
            break;
        default:
            if (m_autoArrange) {
                tab->Move(p, 0);
                tab->Resize(step, tabH);
            } else {
                p = tab->X();
            }
            // Cancels the tab's own offset: a tab at 140 gets its pane at -140, so all panes lie
            // over the same area of the group.
            paneX = -p;
            paneY = tabH;
            break;
        }
        if (ovu_Static *pane = tab->GetPane()) {
            pane->Move(paneX, paneY);
            pane->Resize(paneW, paneH);
        }
        // Matters only when arranging automatically; otherwise p is read afresh from the next tab.
        p += step;
    }
    return OVU_ERRCODE_SUCCESS;
}
