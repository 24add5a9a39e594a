// ns_ListBox<T,U>: every list of the lobby. It is both a list box of the UI
// library and a list handler of the network library: the handler keeps the
// objects of type T, and each of its four notifications (Insert, Delete,
// Change, Destroy) adds, removes or refreshes the row that shows the object,
// so the rows always mirror the objects. U is the row adapter (list_rows.h).
// Rows are found by key, never by object pointer (Delete gets a scratch
// record). The list box owns its rows (a row cell owns its column cells and
// adapter); the objects belong to the handler's list or to whoever filled
// it. Rows stay in arrival order until a column is chosen; then every added,
// changed or removed row re-sorts the list by it. A right click selects the
// row under the pointer and reports action 4; a button released away from
// the list while no control owns the mouse reports action 5 (windows close
// their menus on it). UI thread only.
#pragma once

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "common/core/ovu_mouseevent.h"
#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_listbox.h"
#include "ldl/ovu_ldl.h"
#include "shell/netshell/list_rows.h"
#include "shell/netshell/lobby_widgets.h"

enum : unsigned long {
    NS_LISTBOX_ACTION_RIGHT_SELECT = 4,
    NS_LISTBOX_ACTION_RELEASED_AWAY = 5,
};

// The parts of the list box that do not depend on its types.
class ns_ListBoxBase : public ovu_ListBox {
public:
    ns_ListBoxBase(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback, void *cookie);

    // Right-button selection and releases away from the list.
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDropOutside(ovu_MouseEvent *event) override;

    long SortColumn() const { return m_sortColumn; }
    int SortAscending() const { return m_sortAscending; }

    // The chosen rows stand on a plain bar under their text (the library's
    // sunken bevel hardly shows on our dark lists); a list with a select
    // image of its own keeps that.
    OVU_ERRCODE Draw(ovu_Surface *surface, long x, long y) override;

protected:
    // The lobby's header (with its column switches) in place of the plain one.
    OVU_ERRCODE ReplaceHeader(char *ldlBlock);
    // "<block>.item", the look of every cell; false when the list has no block.
    bool ItemBlock(char *name, size_t size);
    // Stable bubble sort of the rows: rows i and i + 1 are exchanged when
    // the comparison, which takes the direction, is positive; 4 for a
    // column out of range.
    OVU_ERRCODE SortRows(long column, int ascending, int (*compare)(ovu_Item *, ovu_Item *, long, int));
    void MarkUpdated();
    // The larger of the header's switches and the most cells of a row.
    long ListboxColumnCount() const;

private:
    // The drop-outside handling of both buttons: the owner gets `owned`
    // when this list owned the mouse, 5 when no control did.
    OVU_ERRCODE DropOutside(ovu_MouseEvent *event, OVU_LISTBOX_ACTION owned);
    void AddDrawFlags(uint32_t bits);
};

template <class T, class U>
class ns_ListBox : public ns_ListBoxBase, public NETFunc::ListHandler<T> {
public:
    typedef ns_Item<T, U> Row;

    ns_ListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback, void *cookie)
        : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
          ns_ListBoxBase(err, id, ldlBlock, callback, cookie)
    {
    }
    ~ns_ListBox() override;

    void Insert(T *object) override;
    void Delete(T *object) override { RemoveNetShellItem(FindItem(object)); }
    void Change(T *object) override;
    void Destroy() override;

    OVU_ERRCODE AddNetShellItem(Row *row);
    OVU_ERRCODE RemoveNetShellItem(Row *row);
    OVU_ERRCODE StoreAppropriateData(Row *item, long column);
    // The first row, in display order, whose key is the object's.
    Row *FindItem(T *object) const;
    Row *RowAt(long index) const { return dynamic_cast<Row *>(GetItemByIndex(index)); }
    // The object of a row (null for a row of another list).
    static T *ObjectOf(ovu_Item *item);

    OVU_ERRCODE SortByColumn(long column, int ascending) override
    {
        return SortRows(column, ascending, &CompareRows);
    }

private:
    static int CompareRows(ovu_Item *a, ovu_Item *b, long column, int ascending);
    static void DeleteRow(Row *row);
    // Every cell of the row from its adapter, after its place is settled.
    void StoreRow(Row *row);
};

// The value of a row's column for sorting: number, measure, or text (null
// smallest).
template <class U>
int ns_CompareColumn(const U *a, const U *b, long column)
{
    if (!a || !b || column < 0 || column >= ns_Accessor<U>::count)
        return 0;
    const ns_Column<U> &c = ns_Accessor<U>::list[column];
    if (c.kind == NS_ACCESSOR_INT || c.key) {
        const int32_t x = c.key ? a->*c.key : a->*c.number, y = c.key ? b->*c.key : b->*c.number;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const char *x = a->*c.text, *y = b->*c.text;
    if (!x || !y)
        return x ? 1 : (y ? -1 : 0);
    return strcasecmp(x, y);
}

// A row without a measure that the other row has goes after it whichever
// way the list is sorted: 1 when a lacks it, -1 when b does, else 0.
template <class U>
int ns_CompareUnmeasured(const U *a, const U *b, long column)
{
    if (!a || !b || column < 0 || column >= ns_Accessor<U>::count || !ns_Accessor<U>::list[column].key)
        return 0;
    const int32_t U::*key = ns_Accessor<U>::list[column].key;
    const bool x = a->*key == NS_UNMEASURED, y = b->*key == NS_UNMEASURED;
    return x == y ? 0 : (x ? 1 : -1);
}

template <class T, class U>
int ns_ListBox<T, U>::CompareRows(ovu_Item *a, ovu_Item *b, long column, int ascending)
{
    auto *ra = dynamic_cast<Row *>(a);
    auto *rb = dynamic_cast<Row *>(b);
    const U *x = ra ? ra->m_nsObject : nullptr, *y = rb ? rb->m_nsObject : nullptr;
    if (const int unmeasured = ns_CompareUnmeasured<U>(x, y, column))
        return unmeasured;
    const int order = ns_CompareColumn<U>(x, y, column);
    return ascending ? order : -order;
}

template <class T, class U>
T *ns_ListBox<T, U>::ObjectOf(ovu_Item *item)
{
    auto *row = dynamic_cast<Row *>(item);
    return row && row->m_nsObject ? row->m_nsObject->m_object : nullptr;
}

template <class T, class U>
void ns_ListBox<T, U>::Insert(T *object)
{
    char name[1024];
    if (!object || !ItemBlock(name, sizeof name))
        return;
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    Row *row = new Row(&err, ovu_UniqueId(), name, object);
    if (!row)
        return;
    if (err != OVU_ERRCODE_SUCCESS || !row->m_nsObject || AddNetShellItem(row) != OVU_ERRCODE_SUCCESS)
        DeleteRow(row);
}

template <class T, class U>
OVU_ERRCODE ns_ListBox<T, U>::AddNetShellItem(Row *row)
{
    char name[1024];
    if (!row)
        return OVU_ERRCODE_BADARGUMENT;
    if (!ItemBlock(name, sizeof name))
        return OVU_ERRCODE_NOMEMORY;
    for (long column = 1; column < ns_Accessor<U>::count; ++column) {
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        Row *cell = new Row(&err, ovu_UniqueId(), name, nullptr);
        if (!cell)
            return OVU_ERRCODE_NOMEMORY;
        if (err != OVU_ERRCODE_SUCCESS) {
            delete cell;
            return OVU_ERRCODE_NOMEMORY;
        }
        row->AddChild(cell);
    }
    AddItem(row);
    StoreRow(row);
    MarkUpdated();
    return OVU_ERRCODE_SUCCESS;
}

template <class T, class U>
void ns_ListBox<T, U>::StoreRow(Row *row)
{
    StoreAppropriateData(row, 0);
    long column = 1;
    for (auto *l = row->ChildList()->GetHead(); l; l = l->next, ++column)
        if (auto *cell = dynamic_cast<Row *>(l->element))
            StoreAppropriateData(cell, column);
}

template <class T, class U>
OVU_ERRCODE ns_ListBox<T, U>::StoreAppropriateData(Row *item, long column)
{
    U *adapter = item ? item->Adapter() : nullptr;
    if (!adapter || column < 0 || column >= ns_Accessor<U>::count)
        return OVU_ERRCODE_BADARGUMENT;
    const ns_Column<U> &c = ns_Accessor<U>::list[column];
    switch (c.kind) {
    case NS_ACCESSOR_INT: {
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(adapter->*c.number));
        const OVU_ERRCODE result = item->SetText(text, static_cast<unsigned long>(-1));
        item->SetTextBold(adapter->m_current ? 1 : 0);
        return result;
    }
    case NS_ACCESSOR_STRING: {
        const char *text = adapter->*c.text;
        const OVU_ERRCODE result =
            text ? item->SetText(text, static_cast<unsigned long>(-1)) : OVU_ERRCODE_BADARGUMENT;
        item->SetTextBold(adapter->m_current ? 1 : 0);
        return result;
    }
    case NS_ACCESSOR_ICON:
        return item->SetIcon(adapter->*c.text);
    }
    return OVU_ERRCODE_BADARGUMENT;
}

template <class T, class U>
typename ns_ListBox<T, U>::Row *ns_ListBox<T, U>::FindItem(T *object) const
{
    if (!object || !GetPane())
        return nullptr;
    for (auto *l = GetPane()->ChildList()->GetHead(); l; l = l->next) {
        auto *row = dynamic_cast<Row *>(l->element);
        if (row && row->m_nsObject && object->Equals(row->m_nsObject))
            return row;
    }
    return nullptr;
}

template <class T, class U>
void ns_ListBox<T, U>::Change(T *object)
{
    Row *row = FindItem(object);
    if (!row)
        return;
    row->m_nsObject->Update(object);
    StoreRow(row);
    MarkUpdated();
    row->ShouldDraw(1);
    SortByColumn(m_sortColumn, m_sortAscending);
}

template <class T, class U>
void ns_ListBox<T, U>::DeleteRow(Row *row)
{
    while (auto *l = row->ChildList()->GetHead()) {
        ovu_Region *cell = l->element;
        row->RemoveChild(cell->Id());
        delete cell;
    }
    delete row;
}

template <class T, class U>
OVU_ERRCODE ns_ListBox<T, U>::RemoveNetShellItem(Row *row)
{
    if (!row)
        return OVU_ERRCODE_BADARGUMENT;
    DeselectItem(row);
    bool listed = false;
    for (auto *l = GetPane()->ChildList()->GetHead(); l && !listed; l = l->next)
        listed = l->element == row;
    if (!listed)
        return OVU_ERRCODE_SUCCESS;
    RemoveItem(row->Id());
    DeleteRow(row);
    return OVU_ERRCODE_SUCCESS;
}

template <class T, class U>
void ns_ListBox<T, U>::Destroy()
{
    if (!GetPane())
        return;
    for (long n = NumItems(); n > 0; --n) {
        auto *first = GetPane()->ChildList()->GetHead();
        if (!first)
            return;
        RemoveNetShellItem(dynamic_cast<Row *>(first->element));
    }
}

// The rows go quietly (no deselection, callback or sort) before the
// handler's list deletes the objects they point to.
template <class T, class U>
ns_ListBox<T, U>::~ns_ListBox()
{
    if (ovu_Static *pane = GetPane()) {
        while (auto *l = pane->ChildList()->GetHead()) {
            ovu_Region *item = l->element;
            pane->ChildList()->DeleteAt(l);
            if (auto *row = dynamic_cast<Row *>(item))
                DeleteRow(row);
            else
                delete item;
        }
    }
    this->Unregister();
    this->Free_Items();
}
