/*
 * Builds a row of column heading switches from numbered layout blocks and routes their clicks to
 * the list that sorts. Each built switch carries an action holding its column number; when
 * switched on, it climbs from the switch through the header to the header's parent and asks that
 * for the sort. Adding or removing a child recomputes the header's height and then lays the row
 * out again.
 */
#include "common/widgets/ovu_header.h"

#include <cstdio>

#include "common/core/ovu_uniqueid.h"
#include "ldl/ovu_ldl.h"

namespace {
const char kSwitchWord[] = "switch";
const int kHeaderBlockNameSize = 1024;
const unsigned long kDescendingState = 2;
const uint32_t kListBlockSize = 20;
}  // namespace

void ovu_HeaderSwitchAction::Execute(ovu_Control *control, unsigned long action,
                                     unsigned long data)
{
    if (action != OVU_SWITCH_ACTION_ON || !control || !control->GetParent())
        return;
    // The switch's parent is the header, and the header's parent is the list. The cast gives null
    // for a missing parent or one that cannot sort, and the click is then ignored.
    ovu_Region *list = control->GetParent()->GetParent();
    // State 2 passes 0 to the sorter; every other state passes 1.
    if (ovu_ColumnSorter *sorter = dynamic_cast<ovu_ColumnSorter *>(list))
        sorter->SortByColumn(m_column, data == kDescendingState ? 0 : 1);
}

ovu_Header::ovu_Header(OVU_ERRCODE *err, unsigned long id, char *ldlBlock)
    : ovu_Header(err, id, ldlBlock, 1)
{
}

ovu_Header::ovu_Header(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, int buildSwitches)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_SwitchGroup(err, id, ldlBlock),
      m_ownSwitches(new tech_WLList<ovu_Switch *>(kListBlockSize))
{
    // m_ownSwitches already exists here, so the destructor can run after this early return.
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = InitCommonLdl(ldlBlock);
    if (result == OVU_ERRCODE_SUCCESS && buildSwitches)
        result = CreateSwitches(ldlBlock);
    if (err)
        *err = result;
}

ovu_Header::ovu_Header(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_SwitchGroup(err, id, x, y, width, height),
      m_ownSwitches(new tech_WLList<ovu_Switch *>(kListBlockSize))
{
    InitCommon();
}

// Only what the header built is destroyed here; headings added from
// outside belong to whoever added them.
ovu_Header::~ovu_Header()
{
    for (auto *l = m_ownSwitches->GetHead(); l; l = l->next) {
        ovu_Switch *sw = l->element;
        // The base version is called directly, which skips laying out the row again for each
        // switch about to be deleted.
        ovu_SwitchGroup::RemoveChild(sw->Id());
        delete sw->GetAction();
        delete sw;
    }
    delete m_ownSwitches;
}

OVU_ERRCODE ovu_Header::CreateSwitches(char *ldlBlock)
{
    if (!ldlBlock)
        return OVU_ERRCODE_SUCCESS;
    // Numbering starts at 0 and stops at the first missing block: with switch0 and switch2 only,
    // just column 0 is built.
    for (long n = 0;; ++n) {
        char name[kHeaderBlockNameSize];
        std::snprintf(name, sizeof name, "%s.%s%ld", ldlBlock, kSwitchWord, n);
        if (!ovu_Ldl::IsValid(name))
            return OVU_ERRCODE_SUCCESS;
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        ovu_Switch *sw = new ovu_Switch(&err, ovu_UniqueId(), name, nullptr, nullptr);
        if (err != OVU_ERRCODE_SUCCESS) {
            delete sw;
            return OVU_ERRCODE_NOMEMORY;
        }
        sw->SetAction(new ovu_HeaderSwitchAction(n));
        // Recorded as owned before it joins the children, so the destructor also frees the
        // switches built before a later one fails.
        m_ownSwitches->AddTail(sw);
        AddChild(sw);
    }
}

OVU_ERRCODE ovu_Header::AddChild(ovu_Region *child)
{
    OVU_ERRCODE result = ovu_SwitchGroup::AddChild(child);
    // The height must come first, since the layout aligns switches to the header's bottom edge.
    CalculateDimensions();
    RepositionSwitches();
    return result;
}

OVU_ERRCODE ovu_Header::RemoveChild(unsigned long id)
{
    OVU_ERRCODE result = ovu_SwitchGroup::RemoveChild(id);
    CalculateDimensions();
    RepositionSwitches();
    return result;
}

void ovu_Header::CalculateDimensions()
{
    long height = 0;
    for (auto *l = m_childList->GetHead(); l; l = l->next)
        height = l->element->Height() > height ? l->element->Height() : height;
    // The width is set to 0; only the height follows the children, and it is 0 when there are
    // none.
    Resize(0, height);
}

void ovu_Header::RepositionSwitches()
{
    long x = 0;
    for (auto *l = m_childList->GetHead(); l; l = l->next) {
        ovu_Region *sw = l->element;
        // Bottom-aligned, left to right in child order: in a header 20 high, switches 50x20 and
        // 30x16 land at (0, 0) and (50, 4).
        sw->Move(x, m_height - sw->Height());
        x += sw->Width();
    }
}

OVU_ERRCODE ovu_Header::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    // The header paints nothing of its own. With an alpha channel blit it has its grandparent
    // repaint the area behind it, adding the header's and its parent's positions to the offset.
    if (GetImageBltFlag() != OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL || !rect || !m_parent ||
        !m_parent->GetParent())
        return OVU_ERRCODE_SUCCESS;
    return m_parent->GetParent()->DrawThis(surface, x + m_x + m_parent->X(), y + m_y + m_parent->Y(),
                                           rect);
}

OVU_ERRCODE ovu_Header::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    return DrawThis(surface, x, y, rect);
}
