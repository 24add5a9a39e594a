/*
 * Keeps the geometry, child tree, visibility and redraw state of a UI region and draws the tree.
 * Both constructors go through InitFields and CreateParts; the layout-block form then fills the
 * dimension object from the block and computes the rectangle, a calculation Adjust repeats down
 * the tree. Changes do not paint: they leave bits in m_draw through ShouldDraw, and a later Draw
 * or DrawPending paints and clears them. Children are looked up, kept unique and removed by id, so
 * ids must differ among the children of one parent.
 */
#include "common/core/ovu_region.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <new>

#include "common/core/ovu_dimension.h"
#include "common/core/ovu_regionguard.h"
#include "common/core/ovu_ui.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

ovu_Region *ovu_Region::m_whichSeesMouse = nullptr;

// ---- construction -----------------------------------------------------------

ovu_Region::ovu_Region(OVU_ERRCODE *err, unsigned long id, char *ldlBlock)
{
    // A constructor returns nothing, so the outcome goes to err. After a failure the object exists
    // but may lack its child list or dimension; check the code before using it.
    OVU_ERRCODE result = InitCommonLdl(id, ldlBlock);
    if (err)
        *err = result;
}

ovu_Region::ovu_Region(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height)
{
    OVU_ERRCODE result = InitCommon(id, x, y, width, height);
    if (err)
        *err = result;
}

ovu_Region::~ovu_Region()
{
    ovu_RegionGuard::Bury(this);
    ForgetInEditMode();
    ovu_Ldl::Remove(this);
    // Either pointer is still null if CreateParts failed, which delete accepts.
    delete m_dim;
    delete m_childList;
}

// Runs before the allocations, so a failed CreateParts leaves nulls rather than stray values in
// the pointers. It overwrites m_dim and m_childList without freeing them and therefore suits only
// a region that does not have them yet.
void ovu_Region::InitFields(unsigned long id, long x, long y, long width, long height)
{
    m_id = static_cast<uint32_t>(id);
    m_x = static_cast<int32_t>(x);
    m_y = static_cast<int32_t>(y);
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);
    m_dim = nullptr;
    m_attributes = 0;
    m_parent = nullptr;
    m_childList = nullptr;
    m_childListChanged = 0;
    m_blind = 0;
    m_mouseReaction = OVU_ERRCODE_UNHANDLED;
    m_draw = 0;
    // All bits set, so ShouldDraw lets every flag through until SetDrawMask narrows it.
    m_drawMask = ~0u;
    m_ignoringEvents = 0;
    m_mouseInside = 0;
    m_lastMouseEvent = ovu_MouseEvent{};
    m_lastX = m_x;
    m_lastY = m_y;
    m_noChange = 0;
    m_restTime = 0;
    m_lastLGrabTime = 0;
    m_lastRGrabTime = 0;
    m_lastGrabInside = 1;
    m_doubleClickTimeOut = kDefaultDoubleClickTimeOut;
    m_isText = 0;
    m_editGrabX = -1;
    m_editGrabY = -1;
    m_editDragMode = 0;
}

OVU_ERRCODE ovu_Region::CreateParts()
{
    // The nothrow form gives null on failure, so both allocations can be tested together below.
    m_childList = new (std::nothrow) tech_WLList<ovu_Region *>(kChildListBlockSize);
    m_dim = new ovu_Dimension(nullptr);  // zero-filling class allocator: null on failure
    if (!m_childList || !m_dim)
        return OVU_ERRCODE_NOMEMORY;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::InitCommon(unsigned long id, long x, long y, long width, long height)
{
    InitFields(id, x, y, width, height);
    return CreateParts();
}

OVU_ERRCODE ovu_Region::InitCommonLdl(unsigned long id, char *ldlBlock)
{
    // The zero rectangle is temporary; ReadLayoutRule replaces it with the calculated one.
    OVU_ERRCODE result = InitCommon(id, 0, 0, 0, 0);
    if (result != OVU_ERRCODE_SUCCESS)
        return result;
    // ReadLayoutRule uses the block it looks up without testing it for null, so a bad name has to
    // be turned away first.
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    ReadLayoutRule(ldlBlock);
    if (ovu_Ldl::Associate(this, ldlBlock) != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_REFUSED;
    return OVU_ERRCODE_SUCCESS;
}

// The region a block's layout rule refers to: the object named by "parent";
// else the object of the block name cut at its last '.'; a name without '.'
// refers to the UI root.
ovu_Region *ovu_Region::FindReferenceRegion(char *ldlBlock) const
{
    ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    if (char *parentName = block->GetString("parent")) {
        // A "parent" name without an object is not an error: the search goes on with the enclosing
        // block name.
        if (void *named = ovu_Ldl::GetObject(parentName))
            return static_cast<ovu_Region *>(named);
    }
    // For a block "main.panel.ok" the last dot gives "main.panel".
    const char *dot = std::strrchr(ldlBlock, '.');
    if (!dot)
        return g_ui;
    char enclosing[ldl_datablock::kFullNameSize];
    // Leaves room for the terminator; a longer name is cut to fit the buffer.
    size_t length = std::min<size_t>(size_t(dot - ldlBlock), sizeof enclosing - 1);
    std::memcpy(enclosing, ldlBlock, length);
    enclosing[length] = '\0';
    return static_cast<ovu_Region *>(ovu_Ldl::GetObject(enclosing));
}

namespace {

struct RuleKey {
    const char *percentKey;
    const char *pixelKey;
};

// The rule value of one axis: "…pct" in percent when the block holds an
// integer of that name, else "…pix" in pixels (0 when absent).
bool ReadRuleValue(ldl_datablock *block, const RuleKey &key, int32_t *value)
{
    // The result tells the unit: with "xpct" = 50 it is true and value is 50. The callers negate
    // it, because the dimension's setters ask whether the value is absolute.
    if (block->GetAttributeType(key.percentKey) == LDL_ATTRIBUTE_INT) {
        *value = block->GetInt(key.percentKey);
        return true;
    }
    *value = block->GetInt(key.pixelKey);
    return false;
}

bool KeyEquals(ldl_datablock *block, const char *key, const char *word)
{
    // An absent key matches no word; case is ignored.
    const char *value = block->GetString(key);
    return value && strcasecmp(value, word) == 0;
}

}  // namespace

void ovu_Region::ReadLayoutRule(char *ldlBlock)
{
    ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    // The reference region must be set before ApplyLayoutSize below, which calculates the
    // rectangle from the rule.
    m_dim->SetParent(FindReferenceRegion(ldlBlock));

    // Only "right" and "center" are acted on; any other word, or none, leaves the anchor the
    // dimension already has.
    if (KeyEquals(block, "xanchor", "right"))
        m_dim->AnchorRight();
    else if (KeyEquals(block, "xanchor", "center"))
        m_dim->AnchorHorizontalCenter();
    if (KeyEquals(block, "yanchor", "bottom"))
        m_dim->AnchorBottom();
    else if (KeyEquals(block, "yanchor", "center"))
        m_dim->AnchorVerticalCenter();

    // ReadRuleValue fills value while the argument of the mode call is evaluated, so each raw
    // setter must stay after its mode call.
    int32_t value = 0;
    m_dim->AbsoluteHorizontalPosition(!ReadRuleValue(block, {"xpct", "xpix"}, &value));
    m_dim->SetHorizontalPositionRaw(value);
    m_dim->AbsoluteVerticalPosition(!ReadRuleValue(block, {"ypct", "ypix"}, &value));
    m_dim->SetVerticalPositionRaw(value);
    // A negative size becomes 0, as every resize makes it.
    m_dim->AbsoluteHorizontalSize(!ReadRuleValue(block, {"widthpct", "widthpix"}, &value));
    m_dim->SetHorizontalSizeRaw(value < 0 ? 0 : value);
    m_dim->AbsoluteVerticalSize(!ReadRuleValue(block, {"heightpct", "heightpix"}, &value));
    m_dim->SetVerticalSizeRaw(value < 0 ? 0 : value);

    ApplyLayoutSize();
    // The type test keeps the current setting when the block has no such boolean.
    if (block->GetAttributeType("windowblend") == LDL_ATTRIBUTE_BOOL)
        m_isText = block->GetBool("windowblend") ? 1 : 0;
    // While the base constructor runs, the ResetThis that Enable can reach is this class's own,
    // not an override's.
    if (block->GetAttributeType("enabled") == LDL_ATTRIBUTE_BOOL)
        Enable(block->GetBool("enabled") ? 1 : 0, 1);
}

void ovu_Region::ApplyLayoutSize()
{
    long x, y, width, height;
    m_dim->CalculateAll(&x, &y, &width, &height);
    m_x = static_cast<int32_t>(x);
    m_y = static_cast<int32_t>(y);
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);
}

// ---- geometry -----------------------------------------------------------------

void ovu_Region::MarkParentForRedraw()
{
    // What a region stops covering has to be repainted by its parent; a region without one has
    // nothing to mark.
    if (m_parent)
        m_parent->ShouldDraw(OVU_DRAW_THIS);
}

OVU_ERRCODE ovu_Region::Move(long x, long y)
{
    if (x != m_x || y != m_y)
        MarkParentForRedraw();
    m_x = static_cast<int32_t>(x);
    m_y = static_cast<int32_t>(y);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::Offset(long dx, long dy)
{
    if (dx != 0 || dy != 0)
        MarkParentForRedraw();
    m_x = static_cast<int32_t>(m_x + dx);
    m_y = static_cast<int32_t>(m_y + dy);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::Resize(long width, long height)
{
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    // Only shrinking uncovers the parent. Going from 100x50 to 120x40 marks it because of the
    // height; growing in both directions sets no flag here.
    if (width < m_width || height < m_height)
        MarkParentForRedraw();
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::Adjust()
{
    // A region built from plain coordinates starts with a dimension without a parent. It keeps its
    // rectangle, and its children are not visited either.
    if (!m_dim || !m_dim->GetParent())
        return OVU_ERRCODE_SUCCESS;
    // Comes before the children, whose rules may be relative to this region's new size.
    ApplyLayoutSize();
    for (ChildLink *l = m_childList->GetHead(); l; l = l->next)
        l->element->Adjust();
    return OVU_ERRCODE_SUCCESS;
}

int ovu_Region::IsInside(int x, int y) const
{
    // The right and bottom edges are outside: x 10 with width 20 covers 10 to 29, and a zero width
    // covers nothing. The 64-bit sums cannot overflow.
    return x >= m_x && x < int64_t(m_x) + m_width && y >= m_y && y < int64_t(m_y) + m_height;
}

int ovu_Region::IsInside(const tagPOINT *point) const
{
    return point ? IsInside(point->x, point->y) : 0;
}

int ovu_Region::IsInside(unsigned int packed) const
{
    // 0x00200010 gives x 16 and y 32. Both halves are unsigned, so a negative coordinate cannot be
    // passed this way.
    return IsInside(int(packed & 0xFFFF), int(packed >> 16));
}

// ---- tree -------------------------------------------------------------------

OVU_ERRCODE ovu_Region::SetParent(ovu_Region *parent)
{
    // Sets the back pointer only; the child lists are the business of AddChild, InsertChild and
    // RemoveChild.
    m_parent = parent;
    return OVU_ERRCODE_SUCCESS;
}

ovu_Region::ChildLink *ovu_Region::FindChildLink(unsigned long id) const
{
    for (ChildLink *l = m_childList->GetHead(); l; l = l->next)
        if (l->element->Id() == id)
            return l;
    return nullptr;
}

ovu_Region *ovu_Region::GetChild(unsigned long id) const
{
    ChildLink *l = FindChildLink(id);
    return l ? l->element : nullptr;
}

ovu_Region *ovu_Region::GetChildByIndex(long index) const
{
    if (index < 0 || index >= NumChildren())
        return nullptr;
    // The range test above guarantees that there is a link to dereference.
    return m_childList->FindIndex(static_cast<uint32_t>(index))->element;
}

long ovu_Region::NumChildren() const
{
    return m_childList->GetCount();
}

int ovu_Region::IsInHiddenBranch() const
{
    // The region itself counts too, then each ancestor up to the top.
    for (const ovu_Region *r = this; r; r = r->m_parent)
        if (r->IsHidden())
            return 1;
    return 0;
}

OVU_ERRCODE ovu_Region::AddChild(ovu_Region *child)
{
    if (!child)
        return OVU_ERRCODE_BADARGUMENT;
    // New children go to the tail, which is drawn first, so they start behind their siblings. An
    // id already listed gets no second link and does not count as a change.
    if (!FindChildLink(child->Id()) && m_childList->AddTail(child))
        m_childListChanged = 1;
    // Must precede Hide, since HideThis marks the parent for redraw through this pointer.
    child->SetParent(this);
    if (IsInHiddenBranch())
        child->Hide();
    else
        ShouldDraw(OVU_DRAW_THIS);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::InsertChild(ovu_Region *child, long index)
{
    if (!child || index < 0 || index > NumChildren())
        return OVU_ERRCODE_BADARGUMENT;
    // The end position has no link to insert before. With three children, index 3 appends, while
    // index 1 inserts before the second.
    if (index == NumChildren())
        return AddChild(child);
    if (!FindChildLink(child->Id()) &&
        m_childList->InsertBefore(m_childList->FindIndex(static_cast<uint32_t>(index)), child))
        m_childListChanged = 1;
    child->SetParent(this);
    if (IsHidden())
        child->Hide();
    else
        ShouldDraw(OVU_DRAW_THIS);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::RemoveChild(unsigned long id)
{
    // The child is reached through its link, so its parent is cleared before the link is deleted.
    // The child object itself lives on. An unknown id removes nothing and still reports success.
    if (ChildLink *l = FindChildLink(id)) {
        l->element->SetParent(nullptr);
        m_childList->DeleteAt(l);
        m_childListChanged = 1;
    }
    ShouldDraw(OVU_DRAW_THIS);
    return OVU_ERRCODE_SUCCESS;
}

int ovu_Region::IsDescendent(ovu_Region *region) const
{
    if (!region)
        return 0;
    // Matches by id at each level, direct children before deeper ones. A region is not looked for
    // as its own descendant.
    if (FindChildLink(region->Id()))
        return 1;
    for (ChildLink *l = m_childList->GetHead(); l; l = l->next)
        if (l->element->IsDescendent(region))
            return 1;
    return 0;
}

// Looks only along the path from this region to the top, not into sibling branches. A path that
// does not end at the UI root also counts as changed, and ResetHeirarchyChanged cannot clear that
// case.
int ovu_Region::HasHeirarchyChanged() const
{
    const ovu_Region *top = this;
    for (const ovu_Region *r = this; r; r = r->m_parent) {
        if (r->m_childListChanged)
            return 1;
        top = r;
    }
    return top != g_ui;
}

void ovu_Region::ResetHeirarchyChanged()
{
    for (ovu_Region *r = this; r; r = r->m_parent)
        r->m_childListChanged = 0;
}

// ---- visibility and enabling --------------------------------------------------

OVU_ERRCODE ovu_Region::Show()
{
    ShowThis();
    for (ChildLink *l = m_childList->GetHead(); l; l = l->next)
        l->element->Show();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::Hide()
{
    // Hides the whole subtree without recording which regions were hidden before, so a later Show
    // reveals all of them.
    for (ChildLink *l = m_childList->GetHead(); l; l = l->next)
        l->element->Hide();
    HideThis();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::ShowThis()
{
    if (!IsHidden())
        return OVU_ERRCODE_SUCCESS;
    ShouldDraw(OVU_DRAW_THIS);
    m_attributes &= ~OVU_REGION_HIDDEN;
    ResetThis();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::HideThis()
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    m_attributes |= OVU_REGION_HIDDEN;
    // A hidden region skips its own painting and DrawPending stops at it, so the request has to go
    // to the parent.
    MarkParentForRedraw();
    ResetThis();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::ResetThis()
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::Enable(int enable, int recurse)
{
    uint32_t before = m_attributes;
    if (enable)
        m_attributes &= ~OVU_REGION_DISABLED;
    else
        m_attributes |= OVU_REGION_DISABLED;
    // Only the exact value 1 recurses.
    if (recurse == 1)
        for (ChildLink *l = m_childList->GetHead(); l; l = l->next)
            l->element->Enable(enable, 1);
    // Compares the whole word, so enabling an enabled region neither redraws nor resets. When the
    // state did change, Reset goes through the entire subtree whatever recurse says.
    if (before != m_attributes) {
        ShouldDraw(OVU_DRAW_THIS);
        Reset();
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::Reset()
{
    ResetThis();
    for (ChildLink *l = m_childList->GetHead(); l; l = l->next)
        l->element->Reset();
    ShouldDraw(OVU_DRAW_THIS);
    return OVU_ERRCODE_SUCCESS;
}

void ovu_Region::EnableDragDrop(int enable)
{
    if (enable)
        m_attributes |= OVU_REGION_DRAGDROP;
    else
        m_attributes &= ~OVU_REGION_DRAGDROP;
}

int ovu_Region::IgnoreEvents(int ignore)
{
    // The old value lets a caller restore the earlier state afterwards.
    int old = m_ignoringEvents;
    m_ignoringEvents = ignore;
    return old;
}

int ovu_Region::SetBlindness(int blind)
{
    int old = m_blind;
    m_blind = blind;
    return old;
}

// ---- drawing ------------------------------------------------------------------

uint32_t ovu_Region::ShouldDraw(unsigned long flags)
{
    uint32_t old = m_draw;
    // Flags add up until a draw clears them; bits outside the mask are dropped. The return value
    // is the state before this call.
    m_draw |= static_cast<uint32_t>(flags) & m_drawMask;
    return old;
}

uint32_t ovu_Region::SetDrawMask(unsigned long mask)
{
    uint32_t old = m_drawMask;
    // Applies to later requests only; bits already waiting in m_draw stay.
    m_drawMask = static_cast<uint32_t>(mask);
    return old;
}

OVU_ERRCODE ovu_Region::Draw(ovu_Surface *surface, long x, long y)
{
    // A hidden region skips its own painting but still passes the call on to its children. For a
    // shown one, any result of DrawThis other than success keeps the children from being drawn.
    if (IsHidden() || DrawThis(surface, x, y, nullptr) == OVU_ERRCODE_SUCCESS)
        DrawChildrenWith(&ovu_Region::Draw, surface, x, y);
    // Cleared only after the children are drawn, because DrawChildrenWith hands these bits down to
    // them.
    m_draw = 0;
    return OVU_ERRCODE_SUCCESS;
}

void ovu_Region::DrawPending()
{
    if (IsHidden())
        return;
    // Draw covers everything inside, so the walk stops here; going deeper would paint those
    // regions twice.
    if (m_draw) {
        Draw(nullptr, 0, 0);
        return;
    }
    for (ChildLink *l = m_childList->GetTail(); l; l = l->prev)
        l->element->DrawPending();
}

OVU_ERRCODE ovu_Region::DrawChildren(ovu_Surface *surface, long x, long y)
{
    DrawChildrenWith(&ovu_Region::Draw, surface, x, y);
    return OVU_ERRCODE_SUCCESS;
}

// Back to front, so the first child ends on top; a pending redraw of this
// region is inherited by its children.
void ovu_Region::DrawChildrenWith(DrawOperation draw, ovu_Surface *surface, long x, long y)
{
    for (ChildLink *l = m_childList->GetTail(); l; l = l->prev) {
        ovu_Region *child = l->element;
        // A child whose mask is 0 inherits no flag but is still called. The call goes through a
        // pointer to a virtual member, so a child's override is the one that runs.
        child->m_draw |= child->m_drawMask & m_draw;
        (child->*draw)(surface, x, y);
    }
}

OVU_ERRCODE ovu_Region::DrawNotText(ovu_Surface *surface, long x, long y)
{
    if (IsHidden() || DrawThisNotText(surface, x, y, nullptr) == OVU_ERRCODE_SUCCESS)
        DrawChildrenWith(&ovu_Region::DrawNotText, surface, x, y);
    // The two text passes clear the flags just as Draw does, so a second pass does not see those
    // the first one consumed.
    m_draw = 0;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::DrawOnlyText(ovu_Surface *surface, long x, long y)
{
    if (IsHidden() || DrawThisOnlyText(surface, x, y) == OVU_ERRCODE_SUCCESS)
        DrawChildrenWith(&ovu_Region::DrawOnlyText, surface, x, y);
    m_draw = 0;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::DrawThis(ovu_Surface *, long, long, tagRECT *)
{
    // Succeeds without painting, so a plain region acts as a container whose children are drawn.
    // An override can return another code to keep them from being drawn.
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::DrawThisNotText(ovu_Surface *, long, long, tagRECT *)
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::DrawThisOnlyText(ovu_Surface *, long, long)
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Region::Idle()
{
    return OVU_ERRCODE_SUCCESS;
}
