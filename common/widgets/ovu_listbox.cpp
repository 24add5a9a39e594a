/*
 * Shows items as rows in a pane, with a header above and two rangers, and keeps the row selection.
 * An item is the cell of the first column; its children are the cells of the others. After a
 * change the dimensions are counted first, then headings, rangers and rows are placed from them
 * and from the ranger values, which count rows and columns, not pixels. The mouse changes
 * m_working; SendSelectCallback copies it to m_selected, notifies, and then copies that to
 * m_lastTime. A dragged item travels in one window shared by the list boxes.
 */
#include "common/widgets/ovu_listbox.h"

#include <cstdio>

#include "common/core/ovu_blitter.h"
#include "common/core/ovu_dragdropwindow.h"
#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_image.h"
#include "common/core/ovu_resource.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_uilinks.h"
#include "common/core/ovu_uniqueid.h"
#include "common/core/ovu_window.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {

const int kListboxBlockNameSize = 1024;
const long kBevelWidth = 2;

const unsigned long kListboxRangerChanged = 1;

long ListboxIntOr0(ldl_datablock *block, const char *key)
{
    return block->GetAttributeType(key) == LDL_ATTRIBUTE_INT ? block->GetInt(key) : 0;
}

// out must hold kListboxBlockNameSize bytes. For a given block it receives the joined name even
// when no such sub-block exists and false is returned.
bool ListboxSubBlock(char *out, char *ldlBlock, const char *word)
{
    if (!ldlBlock)
        return false;
    std::snprintf(out, kListboxBlockNameSize, "%s.%s", ldlBlock, word);
    return ovu_Ldl::IsValid(out) != 0;
}

bool Contains(const ovu_RowList &list, long row) { return list.Find(row) != nullptr; }

void RemoveRow(ovu_RowList &list, long row)
{
    if (auto *link = list.Find(row))
        list.DeleteAt(link);
}

void CopyList(ovu_RowList &to, const ovu_RowList &from)
{
    // Copying a list onto itself would empty it first and lose the rows.
    if (&to == &from)
        return;
    to.DeleteAll();
    to.AddTail(from);
}

// Adds delta to every entry at or above `from` (inserted or removed rows).
void ShiftRows(ovu_RowList &list, long from, long delta)
{
    // With rows 2 and 5 listed, inserting a row at 3 (delta 1) gives 2 and 6.
    for (auto *l = list.GetHead(); l; l = l->next)
        if (l->element >= from)
            l->element += delta;
}

void SwapRows(ovu_RowList &list, long i, long j)
{
    // The else keeps an entry just changed from i to j from being changed back.
    for (auto *l = list.GetHead(); l; l = l->next)
        if (l->element == i)
            l->element = j;
        else if (l->element == j)
            l->element = i;
}

// Stores a flag and hands back what it was.
int Exchange(int &flag, int on)
{
    int was = flag;
    flag = on;
    return was;
}

long ListboxMax(long a, long b)
{
    return a > b ? a : b;
}
long Min(long a, long b) { return a < b ? a : b; }

}  // namespace

// Static, so that list boxes share one drag: the list under the mouse at the drop may not be the
// one that started it. m_dragRow is the row the item came from, -1 without a drag.
ovu_DragDropWindow *ovu_ListBox::m_dragDropWindow = nullptr;
long ovu_ListBox::m_dragRow = -1;

// ---- construction ------------------------------------------------------------------------------

ovu_ListBox::ovu_ListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                         ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_StateControl(1, err, id, ldlBlock, callback, cookie)
{
    // Runs even if the control's constructor failed, because InitCommon sets the fields the
    // destructor reads. An error the control reported stays in *err.
    OVU_ERRCODE result = InitCommonLdl(ldlBlock);
    if (result == OVU_ERRCODE_SUCCESS)
        result = CreateRangersAndHeader(ldlBlock);
    if (err && *err == OVU_ERRCODE_SUCCESS)
        *err = result;
}

ovu_ListBox::ovu_ListBox(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                         long height, ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_StateControl(1, err, id, x, y, width, height, callback, cookie)
{
    OVU_ERRCODE result = InitCommon();
    if (result == OVU_ERRCODE_SUCCESS)
        result = CreateRangersAndHeader(nullptr);
    if (err && *err == OVU_ERRCODE_SUCCESS)
        *err = result;
}

ovu_ListBox::~ovu_ListBox()
{
    // Ends a drag before the parts go, since an item that came from this list is put back into its
    // pane.
    DisposeDragDropWindow(true);
    ovu_Region *parts[] = {m_pane, m_header, m_rangerY, m_rangerX};
    for (ovu_Region *part : parts)
        if (part) {
            ovu_Control::RemoveChild(part->Id());
            delete part;
        }
    if (m_selectImage && ovu_ImageCache())
        ovu_ImageCache()->Unload(m_selectImage);
    delete m_columnWidths;
    delete m_selected;
    delete m_lastTime;
    delete m_working;
}

OVU_ERRCODE ovu_ListBox::InitCommonLdl(char *ldlBlock)
{
    // Called before the block name is checked, so that a refused name still leaves the fields set.
    OVU_ERRCODE result = InitCommon();
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    ldl_datablock *b = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    if (!b)
        return OVU_ERRCODE_NOBLOCK;
    if (result != OVU_ERRCODE_SUCCESS)
        return result;
    m_alwaysRanger = b->GetAttributeType("alwaysranger") == LDL_ATTRIBUTE_BOOL &&
                     b->GetBool("alwaysranger");
    m_headerOffsetX = ListboxIntOr0(b, "headeroffsetx");
    m_headerOffsetY = ListboxIntOr0(b, "headeroffsety");
    m_rangerYOffsetX = ListboxIntOr0(b, "rangeryoffsetx");
    m_rangerYOffsetY = ListboxIntOr0(b, "rangeryoffsety");
    m_rangerXOffsetX = ListboxIntOr0(b, "rangerxoffsetx");
    m_rangerXOffsetY = ListboxIntOr0(b, "rangerxoffsety");
    // An item size of 0 leaves items the size they came with.
    m_itemWidth = ListboxIntOr0(b, "itemwidth");
    m_itemHeight = ListboxIntOr0(b, "itemheight");
    m_itemOffsetX = ListboxIntOr0(b, "itemoffsetx");
    m_itemOffsetY = ListboxIntOr0(b, "itemoffsety");
    const char *image = b->GetAttributeType("selectimage") == LDL_ATTRIBUTE_STRING
                            ? b->GetString("selectimage")
                            : nullptr;
    if (image && ovu_ImageCache())
        m_selectImage = ovu_ImageCache()->Load(image);
    return OVU_ERRCODE_SUCCESS;
}

// Every field is set here before anything can fail, so the destructor
// always finds a complete object.
OVU_ERRCODE ovu_ListBox::InitCommon()
{
    m_selectImage = nullptr;
    m_pane = nullptr;
    m_header = nullptr;
    m_rangerY = m_rangerX = nullptr;
    m_headerOffsetX = m_headerOffsetY = 0;
    m_rangerYOffsetX = m_rangerYOffsetY = m_rangerXOffsetX = m_rangerXOffsetY = 0;
    m_itemWidth = m_itemHeight = m_itemOffsetX = m_itemOffsetY = 0;
    m_rangerSize = kDefaultRangerSize;
    m_multiSelect = m_forceSelect = 0;
    m_absorbancy = 1;
    m_absorbing = 0;
    // 0 is no selecting, 1 adds the rows passed over, 2 takes them out.
    m_selectMode = 0;
    m_lastIndex = -1;
    m_autoscroll = 0;
    m_scrollX = m_scrollY = 0;
    m_rows = m_columns = 0;
    m_maxItemWidth = m_maxItemHeight = 0;
    m_itemsPerWidth = m_itemsPerHeight = 0;
    m_alwaysRanger = 0;
    m_sortColumn = -1;
    m_sortAscending = 1;
    m_columnWidths = new ovu_RowList(kListBlock);
    m_selected = new ovu_RowList(kListBlock);
    m_lastTime = new ovu_RowList(kListBlock);
    m_working = new ovu_RowList(kListBlock);

    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    m_pane = new ovu_Static(1, &err, ovu_UniqueId(), 0, 0, m_width, m_height, "", 0);
    if (!m_pane || err != OVU_ERRCODE_SUCCESS) {
        delete m_pane;
        m_pane = nullptr;
        return OVU_ERRCODE_NOMEMORY;
    }
    ovu_Control::AddChild(m_pane);
    // A plain header of height 0; CreateRangersAndHeader replaces it when the list has a layout
    // block.
    m_header = new ovu_Header(&err, ovu_UniqueId(), 0, 0, m_width, 0);
    if (!m_header || err != OVU_ERRCODE_SUCCESS) {
        delete m_header;
        m_header = nullptr;
        return OVU_ERRCODE_NOMEMORY;
    }
    ovu_Control::AddChild(m_header);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::CreateRangersAndHeader(char *ldlBlock)
{
    char name[kListboxBlockNameSize];
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    bool headerBlock = false;
    if (ldlBlock && m_header) {
        ovu_Control::RemoveChild(m_header->Id());
        delete m_header;
        m_header = nullptr;
        headerBlock = ListboxSubBlock(name, ldlBlock, "header");
        if (headerBlock)
            m_header = new ovu_Header(&err, ovu_UniqueId(), name);
    }
    // A header block that could not be built is an error, not a reason to
    // fall back to a plain header.
    if (!m_header && !headerBlock)
        m_header = new ovu_Header(&err, ovu_UniqueId(), 0, 0, m_width, 0);
    if (!m_header || err != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_NOMEMORY;
    ovu_Control::AddChild(m_header);
    for (auto *l = m_header->ChildList()->GetHead(); l; l = l->next)
        m_columnWidths->AddTail(l->element->Width());

    const char *words[] = {"rangery", "rangerx"};
    const OVU_RANGER_ORIENTATION orientations[] = {OVU_RANGER_ORIENTATION_VERTICAL,
                                                   OVU_RANGER_ORIENTATION_HORIZONTAL};
    ovu_Ranger **rangers[] = {&m_rangerY, &m_rangerX};
    for (int i = 0; i < 2; ++i) {
        err = OVU_ERRCODE_SUCCESS;
        *rangers[i] = ListboxSubBlock(name, ldlBlock, words[i])
                          ? new ovu_Ranger(&err, ovu_UniqueId(), name, &ListBoxRangerActionCallback, this)
                          : new ovu_Ranger(&err, ovu_UniqueId(), 0, 0, 0, 0, OVU_RANGER_TYPE_SCROLLER, orientations[i],
                                           &ListBoxRangerActionCallback, this);
        if (!*rangers[i] || err != OVU_ERRCODE_SUCCESS) {
            delete *rangers[i];
            *rangers[i] = nullptr;
            return OVU_ERRCODE_NOMEMORY;
        }
        ovu_Control::AddChild(*rangers[i]);
    }
    // The larger thickness serves both rangers: 12 wide and 16 high give 16. If both are 0 the
    // default stays.
    if (m_rangerY->Width() != 0 || m_rangerX->Height() != 0)
        m_rangerSize = ListboxMax(m_rangerY->Width(), m_rangerX->Height());
    RepositionRangers();
    // Counts the columns from the headings; without it RepositionHeaderSwitches would stop at
    // m_columns 0 and place none.
    CalculateDimensions();
    RepositionHeaderSwitches();
    return OVU_ERRCODE_SUCCESS;
}

// ---- items -------------------------------------------------------------------------------------

void ovu_ListBox::ApplyItemSize(ovu_Item *item)
{
    // width chooses the dimension that is set; the other keeps its value. The children are resized
    // too, being the row's further cells.
    auto resizeAll = [item](bool width, long size) {
        item->Resize(width ? size : item->Width(), width ? item->Height() : size);
        for (auto *l = item->ChildList()->GetHead(); l; l = l->next)
            l->element->Resize(width ? size : l->element->Width(),
                               width ? l->element->Height() : size);
    };
    if (m_itemWidth > 0)
        resizeAll(true, m_itemWidth);
    if (m_itemHeight > 0)
        resizeAll(false, m_itemHeight);
}

// The order matters: the row and column counts and the largest item size are needed by the placing
// calls, and the rangers get their new maximum before the rows are placed by their values.
OVU_ERRCODE ovu_ListBox::AfterItemsChanged()
{
    CalculateDimensions();
    RepositionHeaderSwitches();
    RepositionRangers();
    RepositionItems();
    SortByColumn(m_sortColumn, m_sortAscending);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::AddItem(ovu_Item *item)
{
    return InsertItem(item, m_pane ? m_pane->NumChildren() : 0);
}

OVU_ERRCODE ovu_ListBox::InsertItem(ovu_Item *item, long index)
{
    // Past the end is refused as the pane refuses it: a row number that
    // names no place is a caller's mistake, not a request to append.
    if (!m_pane || !item || index < 0 || index > m_pane->NumChildren())
        return OVU_ERRCODE_BADARGUMENT;
    bool atEnd = index == m_pane->NumChildren();
    OVU_ERRCODE result = atEnd ? m_pane->AddChild(item) : m_pane->InsertChild(item, index);
    if (result != OVU_ERRCODE_SUCCESS)
        return result;
    ApplyItemSize(item);
    // Rows at and after the index move down, so the row numbers kept in the lists go up with them;
    // at the end nothing moves. Rows 1 and 4 selected and an insertion at 2 give 1 and 5.
    if (!atEnd) {
        ShiftRows(*m_selected, index, 1);
        ShiftRows(*m_lastTime, index, 1);
        ShiftRows(*m_working, index, 1);
    }
    m_rows = m_pane->NumChildren();
    // Forced selection picks the first row, with its callback. It is 0L rather than 0, which could
    // mean the pointer overload as well and would not compile.
    if (m_forceSelect && m_selected->IsEmpty())
        SelectItem(0L);
    return AfterItemsChanged();
}

// Called after the row has left m_selected. It picks the row before: 2 after 3, and 0 after 0. It
// writes to m_selected alone, so the caller has to copy that to m_working.
void ovu_ListBox::ForceSelection(long removedRow)
{
    if (m_forceSelect && m_selected->IsEmpty() && m_pane->NumChildren() > 0)
        m_selected->AddTail(removedRow > 0 ? removedRow - 1 : 0);
}

// The item is not deleted; whoever called has to keep or delete it. An id that no row has still
// lays the list out again and succeeds, which MouseLDragAway relies on as it removes the carried
// item repeatedly.
OVU_ERRCODE ovu_ListBox::RemoveItem(unsigned long id)
{
    if (!m_pane)
        return OVU_ERRCODE_BADARGUMENT;
    long row = 0;
    auto *children = m_pane->ChildList();
    auto *l = children->GetHead();
    for (; l && l->element->Id() != id; l = l->next)
        ++row;
    if (l) {
        // Out of the pane's list only: the item keeps its parent link and lives on.
        children->DeleteAt(l);
        m_rowsMovedAway = 1;
        // The row goes first, then the rows after it move up: 2, 3 and 5 without row 3 give 2 and
        // 4.
        RemoveRow(*m_selected, row);
        ShiftRows(*m_selected, row + 1, -1);
        m_rows = m_pane->NumChildren();
        ForceSelection(row);
        // Both copies are brought level and no callback is sent, so the shift of row numbers does
        // not appear as a change in WhatsChanged.
        CopyList(*m_lastTime, *m_selected);
        CopyList(*m_working, *m_selected);
    }
    return AfterItemsChanged();
}

OVU_ERRCODE ovu_ListBox::RemoveItemByIndex(long index)
{
    ovu_Item *item = GetItemByIndex(index);
    return item ? RemoveItem(item->Id()) : OVU_ERRCODE_BADARGUMENT;
}

OVU_ERRCODE ovu_ListBox::RemoveItems(int destroy)
{
    if (!m_pane)
        return OVU_ERRCODE_BADARGUMENT;
    // The first row is taken each time, as the others move up. The count taken at the start bounds
    // the loop.
    for (long n = m_pane->NumChildren(); n > 0; --n) {
        ovu_Region *first = m_pane->GetChildByIndex(0);
        if (!first)
            break;
        // Out of the pane before the delete, since RemoveItem walks the list and reads the ids.
        // With destroy 0 the items are left to the caller.
        RemoveItem(first->Id());
        if (destroy)
            delete first;
    }
    return OVU_ERRCODE_SUCCESS;
}

ovu_Item *ovu_ListBox::GetItem(unsigned long id) const
{
    return m_pane ? dynamic_cast<ovu_Item *>(m_pane->GetChild(id)) : nullptr;
}

ovu_Item *ovu_ListBox::GetItemByIndex(long index) const
{
    if (!m_pane || index < 0 || index >= m_pane->NumChildren())
        return nullptr;
    return dynamic_cast<ovu_Item *>(m_pane->GetChildByIndex(index));
}

int ovu_ListBox::IsItem(ovu_Region *region) const
{
    if (!m_pane || !region)
        return 0;
    // A row, or a child that a row finds under the same id; the pointers are compared because the
    // id alone could belong to another region.
    for (auto *l = m_pane->ChildList()->GetHead(); l; l = l->next)
        if (l->element == region || l->element->GetChild(region->Id()) == region)
            return 1;
    return 0;
}

// Rows change places but are not laid out or redrawn here; a caller, such as a sort, has to call
// RepositionItems when done.
OVU_ERRCODE ovu_ListBox::SwitchItems(long i, long j)
{
    if (!m_pane || i < 0 || j < 0 || i >= m_rows || j >= m_rows)
        return OVU_ERRCODE_BADARGUMENT;
    if (i == j)
        return OVU_ERRCODE_SUCCESS;
    auto *children = m_pane->ChildList();
    auto *a = children->FindIndex(uint32_t(i));
    auto *b = children->FindIndex(uint32_t(j));
    if (!a || !b)
        return OVU_ERRCODE_BADARGUMENT;
    // The items are exchanged inside their links and the row numbers in the three lists follow, so
    // a selected item stays selected in its new row.
    ovu_Region *swap = a->element;
    a->element = b->element;
    b->element = swap;
    m_rowsMovedAway = 1;
    SwapRows(*m_selected, i, j);
    SwapRows(*m_working, i, j);
    SwapRows(*m_lastTime, i, j);
    return OVU_ERRCODE_SUCCESS;
}

// ---- columns -----------------------------------------------------------------------------------

OVU_ERRCODE ovu_ListBox::AddHeaderSwitch(ovu_Switch *heading)
{
    if (!heading || !m_header)
        return OVU_ERRCODE_BADARGUMENT;
    m_header->AddChild(heading);
    // Appended like the heading, so that both have the same column index, on which ColumnWidth
    // depends.
    m_columnWidths->AddTail(heading->Width());
    CalculateDimensions();
    RepositionHeaderSwitches();
    RepositionRangers();
    RepositionItems();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::RemoveHeaderSwitch(unsigned long id)
{
    if (!m_header || !m_header->GetChild(id))
        return OVU_ERRCODE_SUCCESS;
    // The index has to be found before the heading is removed; it also names the width entry to
    // delete.
    long index = 0;
    for (auto *l = m_header->ChildList()->GetHead(); l && l->element->Id() != id; l = l->next)
        ++index;
    if (auto *w = m_columnWidths->FindIndex(uint32_t(index)))
        m_columnWidths->DeleteAt(w);
    m_header->RemoveChild(id);
    CalculateDimensions();
    RepositionHeaderSwitches();
    RepositionRangers();
    RepositionItems();
    return OVU_ERRCODE_SUCCESS;
}

ovu_Switch *ovu_ListBox::GetHeaderSwitch(unsigned long id) const
{
    return m_header ? dynamic_cast<ovu_Switch *>(m_header->GetChild(id)) : nullptr;
}

// A column without a heading is as wide as the widest item or cell.
long ovu_ListBox::ColumnWidth(long column) const
{
    if (column >= 0 && column < long(m_columnWidths->GetCount()))
        return m_columnWidths->FindIndex(uint32_t(column))->element;
    return m_maxItemWidth;
}

// Counts the whole columns that fit, starting at firstColumn. Widths of 100, 80 and 60 in a list
// 200 wide give 2 from column 0, as 180 fits and 240 does not. If not even the first fits, the
// estimate from the widest item is returned.
long ovu_ListBox::ItemsPerWidth(long firstColumn) const
{
    long sum = 0, count = 0;
    for (long c = firstColumn < 0 ? 0 : firstColumn; c < m_columns; ++c) {
        sum += ColumnWidth(c);
        if (sum > m_width)
            break;
        ++count;
    }
    return count ? count : m_itemsPerWidth;
}

// Counts from the last column back to find how many fit at the right end; the rest is the highest
// first column. With widths 100, 80 and 60 in 200, the last two take 140 and fit, so the result is
// 1.
long ovu_ListBox::HorizontalRangerPositionCount() const
{
    long n = m_columns ? m_columns : long(m_columnWidths->GetCount());
    long sum = 0, count = 0;
    for (long c = n - 1; c >= 0; --c) {
        sum += ColumnWidth(c);
        if (sum > m_width)
            break;
        ++count;
    }
    return n - count;
}

// Leaves the order as it is and succeeds for every column, so the call at the end of
// AfterItemsChanged moves nothing here.
OVU_ERRCODE ovu_ListBox::SortByColumn(long, int) { return OVU_ERRCODE_SUCCESS; }

// ---- layout and scrolling ----------------------------------------------------------------------

OVU_ERRCODE ovu_ListBox::CalculateDimensions()
{
    m_maxItemWidth = m_maxItemHeight = 0;
    m_columns = m_header ? m_header->NumChildren() : 0;
    m_rows = m_pane ? m_pane->NumChildren() : 0;
    // Along the pane's list: finding each row by its index walks the list
    // from its head again.
    for (auto *row = m_pane ? m_pane->ChildList()->GetHead() : nullptr; row; row = row->next) {
        ovu_Region *item = row->element;
        m_maxItemWidth = ListboxMax(m_maxItemWidth, item->Width());
        m_maxItemHeight = ListboxMax(m_maxItemHeight, item->Height());
        // The item itself is the first cell, hence one more than its children.
        m_columns = ListboxMax(m_columns, item->NumChildren() + 1);
        for (auto *l = item->ChildList()->GetHead(); l; l = l->next) {
            m_maxItemWidth = ListboxMax(m_maxItemWidth, l->element->Width());
            m_maxItemHeight = ListboxMax(m_maxItemHeight, l->element->Height());
        }
    }
    // Whole items count: rows of 30 in a list 100 high give 3. The test for 0 avoids a division by
    // zero in an empty list.
    m_itemsPerWidth = m_maxItemWidth ? m_width / m_maxItemWidth : 0;
    m_itemsPerHeight = m_maxItemHeight ? m_height / m_maxItemHeight : 0;
    return OVU_ERRCODE_SUCCESS;
}

long ovu_ListBox::FirstRow() const { return m_rangerY ? m_rangerY->GetValueY() : 0; }

// One past the last visible row: with 10 rows, row 8 first and room for 3, it is 10, not 11.
long ovu_ListBox::EndRow() const { return Min(m_rows, FirstRow() + m_itemsPerHeight); }

OVU_ERRCODE ovu_ListBox::RepositionItems()
{
    if (!m_pane)
        return OVU_ERRCODE_BADARGUMENT;
    long first = FirstRow(), end = EndRow();
    long c0 = m_rangerX ? m_rangerX->GetValueX() : 0;
    long visible = ItemsPerWidth(c0);
    long i = 0;
    for (auto *l = m_pane->ChildList()->GetHead(); l; l = l->next, ++i) {
        ovu_Region *item = l->element;
        if (i < first || i >= end) {
            item->Hide();
            continue;
        }
        if (!IsHidden())
            item->Show();
        // Rows share the height of the highest item, which RowAt and DrawHighlights count with
        // too. With row 4 first and a height of 20, row 6 stands at 40.
        item->Move(0, (i - first) * m_maxItemHeight);
        if (!m_columnWidths->IsEmpty())
            item->Resize(ColumnWidth(0), item->Height());
        long x = ColumnWidth(0);
        // The first column is the item itself. Scrolled out, it is hidden by HideThis, and its
        // cells are placed from x 0.
        if (c0 > 0) {
            item->HideThis();
            x = 0;
        }
        long k = 1;
        for (auto *cell = item->ChildList()->GetHead(); cell && k < m_columns;
             cell = cell->next, ++k) {
            if (k < c0 || k >= c0 + visible) {
                cell->element->Hide();
                continue;
            }
            cell->element->Move(x, 0);
            if (k < long(m_columnWidths->GetCount()))
                cell->element->Resize(ColumnWidth(k), cell->element->Height());
            x += ColumnWidth(k);
        }
    }
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::RepositionHeaderSwitches()
{
    if (!m_header)
        return OVU_ERRCODE_SUCCESS;
    // The header's lower edge lies at m_headerOffsetY: with offset 0 and a height of 20 it stands
    // at y -20, above the list.
    m_header->Move(m_headerOffsetX, m_headerOffsetY - m_header->Height());
    if (!IsHidden())
        m_header->ShowThis();
    long c0 = m_rangerX ? m_rangerX->GetValueX() : 0;
    // The same first column and count as in RepositionItems, so headings stand over their cells.
    long end = c0 + ItemsPerWidth(c0);
    long x = 0, j = 0;
    for (auto *l = m_header->ChildList()->GetHead(); l && j < m_columns; l = l->next, ++j) {
        ovu_Region *heading = l->element;
        long w = ColumnWidth(j);
        if (j < c0 || j >= end) {
            heading->Hide();
            continue;
        }
        if (!IsHidden())
            heading->Show();
        heading->Move(x, m_header->Height() - heading->Height());
        heading->Resize(w, heading->Height());
        x += w;
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::RepositionRangers()
{
    if (!m_rangerX || !m_rangerY)
        return OVU_ERRCODE_SUCCESS;
    long button = m_rangerX->GetButtonSize();
    // A list 200 wide with buttons of 16 leaves 168 between them, starting at x 16, just below the
    // list.
    m_rangerX->Resize(ListboxMax(m_width - 2 * button, 0), m_rangerSize);
    m_rangerX->Move(button, m_height);
    m_rangerX->Offset(m_rangerXOffsetX, m_rangerXOffsetY);
    long visible = ItemsPerWidth(m_rangerX->GetValueX());
    long maxX = HorizontalRangerPositionCount();
    m_rangerX->SetMaximum(maxX, 0);
    m_rangerX->SetIncrement(1, 0);
    m_rangerX->SetPage(visible ? visible : 1, 0);
    // Acts on a change of state alone. A ranger is placed at the list's edge, outside its
    // rectangle unless offset, so hiding one makes the parent redraw the place.
    auto showOrHide = [this](ovu_Ranger *r, bool show) {
        if (show && r->IsHidden())
            r->Show();
        else if (!show && !r->IsHidden()) {
            r->Hide();
            if (m_parent)
                m_parent->ShouldDraw(OVU_DRAWFLAG_UPDATE);
        }
    };
    showOrHide(m_rangerX, maxX != 0 && !IsHidden());

    button = m_rangerY->GetButtonSize();
    m_rangerY->Resize(m_rangerSize, m_height - 2 * button);
    m_rangerY->Move(m_width, button);
    m_rangerY->Offset(m_rangerYOffsetX, m_rangerYOffsetY);
    // The maximum is the highest first row: 10 rows with room for 4 give 6, which shows rows 6 to
    // 9.
    long maxY = m_itemsPerHeight ? ListboxMax(m_rows - m_itemsPerHeight, 0) : 0;
    m_rangerY->SetMaximum(0, maxY);
    m_rangerY->SetIncrement(0, 1);
    m_rangerY->SetPage(0, m_itemsPerHeight ? m_itemsPerHeight : 1);
    showOrHide(m_rangerY, m_alwaysRanger || (maxY != 0 && !IsHidden()));
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::RangerMoved()
{
    RepositionHeaderSwitches();
    return RepositionItems();
}

void ovu_ListBox::ListBoxRangerActionCallback(ovu_Control *, unsigned long action, unsigned long,
                                              void *listBox)
{
    if (action == kListboxRangerChanged && listBox)
        static_cast<ovu_ListBox *>(listBox)->RangerMoved();
}

OVU_ERRCODE ovu_ListBox::SetRangerSize(long size)
{
    m_rangerSize = size;
    return RepositionRangers();
}

OVU_ERRCODE ovu_ListBox::Resize(long width, long height)
{
    ovu_Region::Resize(width, height);
    RepositionHeaderSwitches();
    RepositionRangers();
    RepositionItems();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::Show()
{
    // Shown first: the calls below show headings and rows only while the list is not hidden.
    ovu_Region::Show();
    RepositionHeaderSwitches();
    RepositionRangers();
    RepositionItems();
    return OVU_ERRCODE_SUCCESS;
}

// ---- drawing -----------------------------------------------------------------------------------

tagRECT ovu_ListBox::BackgroundRect(long x, long y) const
{
    // Widened to the left and top by the item offsets; the right and bottom edges stay. With m_x
    // 50 and an offset of 5 the left edge is 45.
    tagRECT rect = {int32_t(m_x - m_itemOffsetX), int32_t(m_y - m_itemOffsetY),
                    int32_t(m_x + m_width), int32_t(m_y + m_height)};
    OffsetRect(&rect, int(x), int(y));
    ToWindow(&rect);
    return rect;
}

// A list without a picture of its own lets what lies beneath it show: its
// rows draw only their letters. Once they moved (a scroll, a row taken out,
// rows switched), the window's ground under them is renewed before they
// draw, or they would land on the letters of those that stood there
// before. (A see-through picture has its ground renewed by the control's
// own drawing; a control's picture beneath the list would cover the
// control's other parts, so only a window, which fills no more than the
// rectangle asked, renews it.)
void ovu_ListBox::RenewGroundBeneath(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    const long firstColumn = m_rangerX ? m_rangerX->GetValueX() : 0;
    // Compared with the values of the last draw before they are overwritten below.
    const bool moved = m_rowsMovedAway || FirstRow() != m_drawnFirstRow || firstColumn != m_drawnFirstColumn;
    ovu_Window *window = dynamic_cast<ovu_Window *>(m_parent);
    // A hidden list returns before the record is renewed, so a move made meanwhile still counts at
    // the next visible draw.
    if (IsHidden())
        return;
    m_rowsMovedAway = 0;
    m_drawnFirstRow = FirstRow();
    m_drawnFirstColumn = firstColumn;
    if (!moved || !window || GetImage(0, OVU_IMAGEBASE_SUBSTATE_NORMAL) ||
        GetImageBltFlag() == OVU_IMAGEBASE_BLTFLAG_ALPHACHANNEL)
        return;
    tagRECT under = rect ? *rect : BackgroundRect(x, y);
    window->DrawThisNotText(TargetSurface(surface), x + m_x, y + m_y, &under);
}

OVU_ERRCODE ovu_ListBox::DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    RenewGroundBeneath(surface, x, y, rect);
    tagRECT background = BackgroundRect(x, y);
    return DrawParts(surface, x, y, rect, true, true, &background);
}

OVU_ERRCODE ovu_ListBox::DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect)
{
    RenewGroundBeneath(surface, x, y, rect);
    tagRECT background = BackgroundRect(x, y);
    return DrawParts(surface, x, y, rect, true, false, &background);
}

OVU_ERRCODE ovu_ListBox::Draw(ovu_Surface *surface, long x, long y)
{
    if (IsHidden())
        return OVU_ERRCODE_SUCCESS;
    surface = TargetSurface(surface);
    if (!surface)
        return OVU_ERRCODE_SUCCESS;
    DrawThis(surface, x, y, nullptr);
    // A bevel is drawn over the items; a select image goes beneath them.
    // The parts place themselves in the window (their rectangles are turned
    // into window coordinates through their parents), so they get the same
    // offset as the list.
    if (!m_selectImage)
        DrawChildren(surface, x, y);
    m_draw = 0;
    tagRECT list = ControlRect(x, y);
    DrawHighlights(surface, list);
    if (m_selectImage)
        DrawChildren(surface, x, y);
    AddToWindowDirtyList(surface, &list);
    return OVU_ERRCODE_SUCCESS;
}

void ovu_ListBox::DrawHighlights(ovu_Surface *surface, const tagRECT &list)
{
    ovu_Blitter *blitter = ovu_TheBlitter();
    ovu_Surface *image = m_selectImage ? m_selectImage->TheSurface() : nullptr;
    long first = FirstRow(), end = EndRow();
    // Drawn from m_working, so a selection shows while the button is still down, before m_selected
    // has it.
    for (auto *l = m_working->GetHead(); l && blitter; l = l->next) {
        long row = l->element;
        if (row < first || row >= end)
            continue;
        tagRECT r = list;
        r.top = int32_t(list.top + (row - first) * m_maxItemHeight);
        r.bottom = int32_t(r.top + m_maxItemHeight);
        if (image) {
            tagRECT whole = {0, 0, int32_t(image->Width()), int32_t(image->Height())};
            unsigned long flags =
                m_selectImage->TheAlphaSurface() ? OVU_BLTFLAG_ALPHA : OVU_BLTFLAG_COPY;
            blitter->Blt(surface, r.left, r.top, image, &whole, flags);
        } else {
            tagRECT clip = list;
            blitter->BevelBlt(surface, &clip, &r, kBevelWidth, 0, 0, OVU_BLTFLAG_SUNKEN);
        }
    }
}

// ---- selection ---------------------------------------------------------------------------------

OVU_ERRCODE ovu_ListBox::SelectItem(long row)
{
    if (!m_pane || row < 0 || row >= m_pane->NumChildren())
        return OVU_ERRCODE_BADARGUMENT;
    if (!m_multiSelect) {
        if (m_selected->IsEmpty())
            m_selected->AddTail(row);
        else
            m_selected->GetHead()->element = row;
    } else if (!Contains(*m_selected, row)) {
        m_selected->AddTail(row);
    }
    // Has to come before SendSelectCallback, which copies m_working back over m_selected and would
    // undo the selection.
    CopyList(*m_working, *m_selected);
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return SendSelectCallback(OVU_LISTBOX_ACTION_SELECT, 0);
}

OVU_ERRCODE ovu_ListBox::SelectItem(ovu_Item *item)
{
    for (long row = 0; item && row < m_rows; ++row)
        if (m_pane->GetChildByIndex(row) == item)
            return SelectItem(row);
    return OVU_ERRCODE_BADARGUMENT;
}

OVU_ERRCODE ovu_ListBox::DeselectItem(long row)
{
    if (!Contains(*m_selected, row))
        return OVU_ERRCODE_SUCCESS;
    RemoveRow(*m_selected, row);
    // With forced selection, taking the last entry out selects the row before it, or row 0 again.
    ForceSelection(row);
    CopyList(*m_working, *m_selected);
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    return SendSelectCallback(OVU_LISTBOX_ACTION_SELECT, 0);
}

OVU_ERRCODE ovu_ListBox::DeselectItem(ovu_Item *item)
{
    for (long row = 0; item && row < m_rows; ++row)
        if (m_pane->GetChildByIndex(row) == item)
            return DeselectItem(row);
    return OVU_ERRCODE_BADARGUMENT;
}

// With several rows selected this is the one at the head of the list, which need not be the lowest
// row; -1 without a selection.
long ovu_ListBox::GetSelectedItemIndex() const
{
    return m_selected->IsEmpty() ? -1 : m_selected->GetHead()->element;
}

ovu_Item *ovu_ListBox::GetSelectedItem() const
{
    long row = GetSelectedItemIndex();
    return row < 0 ? nullptr : GetItemByIndex(row);
}

int ovu_ListBox::SetMultiSelect(int on) { return Exchange(m_multiSelect, on); }
int ovu_ListBox::SetForceSelect(int on) { return Exchange(m_forceSelect, on); }
int ovu_ListBox::SetAbsorbancy(int on) { return Exchange(m_absorbancy, on); }

// Turns the data of a select callback back into the list. It is m_selected itself, owned by the
// list box, so a callback must not delete it.
ovu_RowList *ovu_ListBox::ExtractSelectedList(unsigned long data)
{
    return reinterpret_cast<ovu_RowList *>(data);
}

// For a select action without data, the data is the address of m_selected, which is filled just
// below. A double click on row 0 also has data 0, but keeps it.
OVU_ERRCODE ovu_ListBox::SendSelectCallback(OVU_LISTBOX_ACTION action, unsigned long data)
{
    if (data == 0 && action == OVU_LISTBOX_ACTION_SELECT)
        data = reinterpret_cast<unsigned long>(m_selected);
    CopyList(*m_selected, *m_working);
    // m_lastTime is renewed after the callback, so that WhatsChanged, called from it, can compare
    // the new selection with the one last reported.
    Notify(action, data);
    CopyList(*m_lastTime, *m_selected);
    return OVU_ERRCODE_SUCCESS;
}

// Last reported 1 and 2, now selected 2 and 3: added is 3, removed is 1. Right after the callback
// the two lists are equal and both results are empty.
void ovu_ListBox::WhatsChanged(ovu_RowList &added, ovu_RowList &removed) const
{
    added.DeleteAll();
    removed.DeleteAll();
    for (auto *l = m_selected->GetHead(); l; l = l->next)
        if (!Contains(*m_lastTime, l->element))
            added.AddTail(l->element);
    for (auto *l = m_lastTime->GetHead(); l; l = l->next)
        if (!Contains(*m_selected, l->element))
            removed.AddTail(l->element);
}

OVU_ERRCODE ovu_ListBox::StartSelecting()
{
    SetMouseOwnership();
    SetKeyboardFocus();
    m_selectMode = 1;
    return OVU_ERRCODE_SUCCESS;
}

long ovu_ListBox::RowAt(long y) const
{
    if (m_rows == 0)
        return -1;
    // A y above the list gives the first visible row and one below it the last, so a drag beyond
    // the edge still names a row. With row 3 first and rows of 20, y 45 gives 45 / 20 + 3 = 5.
    long first = FirstRow();
    if (y < 0)
        return first;
    if (y < Min(m_itemsPerHeight, m_rows) * m_maxItemHeight)
        return y / m_maxItemHeight + first;
    return Min(first + m_itemsPerHeight - 1, m_rows - 1);
}

OVU_ERRCODE ovu_ListBox::DragSelect(long y)
{
    if (m_dragDropWindow)
        return OVU_ERRCODE_SUCCESS;
    long r = RowAt(y);
    if (Contains(*m_working, r)) {
        // Mode 2 came from a press on a selected row: the rows passed over are taken out.
        if (m_selectMode == 2) {
            if (m_multiSelect)
                for (long k = Min(m_lastIndex, r); k <= ListboxMax(m_lastIndex, r); ++k)
                    RemoveRow(*m_working, k);
            else
                RemoveRow(*m_working, r);
        }
    } else {
        if (!m_multiSelect && !m_working->IsEmpty())
            m_working->RemoveHead();
        if (m_selectMode == 1) {
            if (m_multiSelect) {
                // The span from the last row is taken, since a fast mouse skips rows: from 2 to 5
                // it adds 3 and 4 too.
                for (long k = Min(m_lastIndex, r); k <= ListboxMax(m_lastIndex, r); ++k)
                    if (!Contains(*m_working, k))
                        m_working->AddTail(k);
            } else {
                m_working->AddTail(r);
            }
        }
    }
    m_lastIndex = r;
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::CalculateScroll(long x, long y)
{
    // The right and bottom edges count as outside: in a list at x 100 with width 50, x 149 gives 0
    // and x 150 gives 1.
    m_scrollX = x < m_x ? -1 : (x >= m_x + m_width ? 1 : 0);
    m_scrollY = y < m_y ? -1 : (y >= m_y + m_height ? 1 : 0);
    return OVU_ERRCODE_SUCCESS;
}

void ovu_ListBox::StepRangers()
{
    if (m_rangerX && m_scrollX > 0)
        m_rangerX->IncrementUpX();
    else if (m_rangerX && m_scrollX < 0)
        m_rangerX->IncrementDownX();
    if (m_rangerY && m_scrollY > 0)
        m_rangerY->IncrementUpY();
    else if (m_rangerY && m_scrollY < 0)
        m_rangerY->IncrementDownY();
}

OVU_ERRCODE ovu_ListBox::ScrollList()
{
    if (!m_dragDropWindow)
        StepRangers();
    return OVU_ERRCODE_SUCCESS;
}

// ---- mouse -------------------------------------------------------------------------------------

bool ovu_ListBox::SeesMouseHere() const
{
    // A row or cell that holds the mouse view counts as the list.
    ovu_Region *sees = m_whichSeesMouse;
    return !sees || sees == this || IsItem(sees);
}

OVU_ERRCODE ovu_ListBox::PreChildrenCallback(ovu_MouseEvent *event)
{
    // A drag whose release no list took (the release has been seen and the
    // window is still there): the item goes home.
    if (m_dragDropWindow && event && !event->lbutton && !m_lastMouseEvent.lbutton &&
        m_dragDropWindow->GetLaunchPad() == this)
        DisposeDragDropWindow(true);
    if (m_absorbancy && m_pane) {
        // Remembers that the rows were made deaf, so that PostChildrenCallback lifts it even if
        // m_absorbancy changes in between. While deaf, the rows leave the mouse to the list.
        m_absorbing = 1;
        for (auto *l = m_pane->ChildList()->GetHead(); l; l = l->next)
            l->element->IgnoreEvents(1);
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::PostChildrenCallback(ovu_MouseEvent *event)
{
    // Elapsed times, taken as differences, stay right when the tick count
    // wraps; sums of times would not.
    if (!m_dragDropWindow && m_autoscroll && event && event->time - m_startWaitTime > m_timeOut &&
        event->time - m_lastRepeatTime > m_repeatTime) {
        // Starts the next pause; the step goes in the directions last found by CalculateScroll.
        m_lastRepeatTime = event->time;
        StepRangers();
        // The rows moved under a still mouse, so the edge row now in view is selected or taken out
        // as a drag would do it.
        DragSelect(event->y - m_y);
        ShouldDraw(OVU_DRAWFLAG_UPDATE);
        MarkHandled();
    }
    ScrollByWheel(event);
    if (m_absorbing && m_pane) {
        m_absorbing = 0;
        for (auto *l = m_pane->ChildList()->GetHead(); l; l = l->next)
            l->element->IgnoreEvents(0);
    }
    return OVU_ERRCODE_SUCCESS;
}

void ovu_ListBox::ScrollByWheel(const ovu_MouseEvent *event)
{
    // A turn of the wheel over the rows moves them one step, as a press on
    // the ranger's arrow does: up shows earlier rows, down later ones.
    // This runs before the dispatch drops a hidden, disabled or deaf list
    // as a target, so it asks that itself.
    const int notch = event ? WheelNotch(*event) : 0;
    if (!notch || !m_rangerY || !TakesWheel() || IsHidden() || IsDisabled() || IgnoringEvents() ||
        !IsInside(event->x, event->y) || !SeesMouseHere())
        return;
    if (notch < 0)
        m_rangerY->IncrementDownY();
    else
        m_rangerY->IncrementUpY();
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    MarkHandled();
}

OVU_ERRCODE ovu_ListBox::MouseMoveOver(ovu_MouseEvent *event)
{
    if (!SeesMouseHere())
        return MouseMoveOutside(event);
    // The view is claimed here only if nobody holds it; a row that holds it keeps it.
    if (!m_whichSeesMouse)
        SetWhichSeesMouse(this, 0);
    PlaySound(OVU_SOUNDBASE_ACTIVATE);
    MarkHandled();
    // The mouse-over state is the control's active bit: it picks the active
    // picture, and the control's leave handler, which acts on it only,
    // plays the leave sound and reports the leave.
    SetFlags(OVU_CONTROL_ACTIVE, true);
    ShouldDraw(OVU_DRAWFLAG_MOVEOVER);
    Notify(OVU_LISTBOX_ACTION_MOUSEOVER, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::MouseMoveInside(ovu_MouseEvent *event)
{
    if (!SeesMouseHere())
        return MouseMoveAway(event);
    // Already active means the sound and the callback have been given, so they are not repeated.
    if (IsActive())
        return OVU_ERRCODE_SUCCESS;
    return MouseMoveOver(event);
}

OVU_ERRCODE ovu_ListBox::MouseLGrabInside(ovu_MouseEvent *event)
{
    // While another list's item is carried the button is still held from
    // that press: a list that missed it (its walk was cut when the carrier
    // window was added) sees the held button as a press of its own.
    if (m_dragDropWindow && m_dragDropWindow->GetLaunchPad() != this)
        return OVU_ERRCODE_SUCCESS;
    if (!event || !TakeCapture())
        return MouseLGrabOutside(event);
    BeginPress();
    long r = RowAt(event->y - m_y);
    // A press on a selected row starts taking rows out, but the one remaining row of a forced
    // selection stays. Otherwise the row is added, replacing the old one in single selection.
    // m_selected itself follows when SendSelectCallback runs.
    if (Contains(*m_selected, r)) {
        if (m_forceSelect && m_selected->GetCount() == 1) {
            m_selectMode = 1;
        } else {
            m_selectMode = 2;
            RemoveRow(*m_working, r);
        }
    } else {
        m_selectMode = 1;
        if (!m_multiSelect && !m_selected->IsEmpty() && !m_working->IsEmpty())
            m_working->RemoveHead();
        m_working->AddTail(r);
    }
    if (IsDragDrop()) {
        DisposeDragDropWindow(true);
        StartItemDrag(r, event);
        // With drag and drop the selection is reported already at the press.
        SendSelectCallback(OVU_LISTBOX_ACTION_SELECT, 0);
    }
    m_lastIndex = r;
    ShouldDraw(OVU_DRAWFLAG_LGRABINSIDE);
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::MouseLDragInside(ovu_MouseEvent *event)
{
    // Only the list that took the press may change its selection; a drag begun elsewhere passes
    // over it.
    if (event && m_whichOwnsMouse == this)
        DragSelect(event->y - m_y);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::MouseLDragAway(ovu_MouseEvent *event)
{
    if (!event || m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    // The item leaves the list once it is dragged out. It is not deleted: a drop adds it to a
    // list, or DisposeDragDropWindow brings it home.
    if (m_dragDropWindow)
        if (ovu_Control *carried = m_dragDropWindow->GetDragDropItem())
            RemoveItem(carried->Id());
    CalculateScroll(event->x, event->y);
    ScrollList();
    DragSelect(event->y - m_y);
    m_autoscroll = 1;
    // Each drag away starts the wait anew, after which PostChildrenCallback goes on scrolling.
    m_startWaitTime = event->time;
    MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::MouseLDragOutside(ovu_MouseEvent *event)
{
    if (event && m_whichOwnsMouse == this) {
        CalculateScroll(event->x, event->y);
        DragSelect(event->y - m_y);
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::MouseLDragOver(ovu_MouseEvent *event)
{
    m_autoscroll = 0;
    if (event && m_whichOwnsMouse == this)
        DragSelect(event->y - m_y);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::MouseLDropInside(ovu_MouseEvent *event)
{
    // The window carrying an item may hold the mouse view: the drop is still ours.
    if (m_dragDropWindow && m_whichSeesMouse == m_dragDropWindow)
        SetWhichSeesMouse(nullptr, 0);
    if (m_whichSeesMouse && m_whichSeesMouse != this) {
        if (IsItem(m_whichSeesMouse))
            return OVU_ERRCODE_SUCCESS;
        return MouseLDropOutside(event);
    }
    SetWhichSeesMouse(this, 0);
    if (m_dragDropWindow) {
        // The source is read now, because DisposeDragDropWindow deletes the window that knows it.
        ovu_ListBox *source = dynamic_cast<ovu_ListBox *>(m_dragDropWindow->GetLaunchPad());
        if (auto *item = dynamic_cast<ovu_Item *>(m_dragDropWindow->GetDragDropItem()))
            AddItem(item);
        // False, since the item now belongs to this list and must not go back.
        DisposeDragDropWindow(false);
        // The other list may still have the capture from its press and would wait for a release
        // that came here.
        if (source && source != this)
            source->EndSelecting();
    }
    if (m_whichOwnsMouse == this) {
        // Capture is given up before the callback runs, so a callback finds the mouse free.
        ReleaseMouseOwnership();
        PlaySound(OVU_SOUNDBASE_EXECUTE);
        SendSelectCallback(OVU_LISTBOX_ACTION_SELECT, 0);
        m_selectMode = 0;
        MarkHandled();
    } else {
        PlaySound(OVU_SOUNDBASE_ACTIVATE);
        MarkHandled();
        SetFlags(OVU_CONTROL_ACTIVE, true);
        ShouldDraw(OVU_DRAWFLAG_LDROPINSIDE);
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::MouseLDropOutside(ovu_MouseEvent *)
{
    m_autoscroll = 0;
    if (m_whichOwnsMouse == this) {
        ReleaseMouseOwnership();
        ShouldDraw(OVU_DRAWFLAG_LDROPOUTSIDE);
        SetFlags(OVU_CONTROL_ACTIVE, false);
        // The selection made so far is kept and reported even though the button was released
        // outside.
        SendSelectCallback(OVU_LISTBOX_ACTION_SELECT, 0);
    } else if (!m_whichOwnsMouse) {
        SetFlags(OVU_CONTROL_ACTIVE, false);
        ShouldDraw(OVU_DRAWFLAG_LDROPOUTSIDE);
    }
    m_selectMode = 0;
    MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_ListBox::MouseLDoubleClickInside(ovu_MouseEvent *event)
{
    if (!m_whichSeesMouse)
        SetWhichSeesMouse(this, 0);
    else if (m_whichSeesMouse != this)
        return MouseLDoubleClickOutside(event);
    PlaySound(OVU_SOUNDBASE_EXECUTE);
    // The data is the row number, not the list; without rows it is -1 as an unsigned long.
    long r = event ? RowAt(event->y - m_y) : -1;
    SendSelectCallback(OVU_LISTBOX_ACTION_DOUBLECLICK, static_cast<unsigned long>(r));
    m_selectMode = 0;
    MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

// ---- drag and drop -----------------------------------------------------------------------------

ovu_DragDropWindow *ovu_ListBox::CreateDragDropWindow(ovu_Control *item)
{
    if (!IsDragDrop() || !item || !g_ui)
        return nullptr;
    tagPOINT at = {int32_t(item->X()), int32_t(item->Y())};
    // The window starts exactly over the item, so its place in the list is turned into screen
    // coordinates.
    item->ToScreen(&at);
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    auto *window = new ovu_DragDropWindow(&err, item, this, at.x, at.y, item->Width(), item->Height());
    if (!window)
        return nullptr;
    if (err != OVU_ERRCODE_SUCCESS) {
        delete window;
        return nullptr;
    }
    g_ui->AddChild(window);
    return window;
}

void ovu_ListBox::StartItemDrag(long row, const ovu_MouseEvent *event)
{
    ovu_Item *item = (row >= 0 && row < m_pane->NumChildren()) ? GetItemByIndex(row) : nullptr;
    if (!item || !event)
        return;
    m_dragDropWindow = CreateDragDropWindow(item);
    m_dragRow = row;
    // The grab point is passed relative to the item: an event at x 130 in a list at 100 with the
    // item at 10 gives 20.
    if (m_dragDropWindow)
        m_dragDropWindow->StartDragging(event->x - m_x - item->X(), event->y - m_y - item->Y());
}

void ovu_ListBox::DisposeDragDropWindow(bool returnHome)
{
    ovu_DragDropWindow *window = m_dragDropWindow;
    if (!window)
        return;
    // Cleared before the item goes home: InsertItem can run a select callback, which then finds no
    // drag under way.
    m_dragDropWindow = nullptr;
    auto *home = dynamic_cast<ovu_ListBox *>(window->GetLaunchPad());
    auto *item = dynamic_cast<ovu_Item *>(window->GetDragDropItem());
    // An item still in its list is left alone; one dragged out of row 7 of a list that now has 5
    // rows goes in at 5.
    if (returnHome && home && item && home->GetItem(item->Id()) != item)
        // Its old row, or the end when the list has grown shorter since.
        home->InsertItem(item, m_dragRow < 0 ? home->NumItems() : Min(m_dragRow, home->NumItems()));
    m_dragRow = -1;
    // Every window made for a drag is destroyed here, whichever list ends
    // the drag, so that none is left floating on the screen.
    if (g_ui)
        g_ui->RemoveChild(window->Id());
    delete window;
}

// Called by the list that took the drop, on the one the item came from. The working rows are still
// reported, so that the selection there is settled.
void ovu_ListBox::EndSelecting()
{
    m_autoscroll = 0;
    m_selectMode = 0;
    if (m_whichOwnsMouse == this) {
        ReleaseMouseOwnership();
        SendSelectCallback(OVU_LISTBOX_ACTION_SELECT, 0);
    }
}
