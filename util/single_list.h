// Single_List_Class: a singly linked list of pointers with one built-in
// iteration cursor (Begin/Next), used by collision elements, materials,
// path targets, the named caches and the reuse pools.
//
// The list owns its links, never the items they point to. Every lookup moves
// the cursor, so one list serves one thread at a time.
#pragma once

template <class T>
struct Single_Link_Struct {
    Single_Link_Struct *Next;
    T Data;

    explicit Single_Link_Struct(const T &value) : Next(nullptr), Data(value) {}
};

template <class T>
class Single_List_Class {
public:
    typedef Single_Link_Struct<T> Link;

    Single_List_Class() : First(nullptr), Last(nullptr), Current(nullptr), Previous(nullptr) {}
    ~Single_List_Class() { Free_Links(); }
    Single_List_Class(const Single_List_Class &) = delete;
    Single_List_Class &operator=(const Single_List_Class &) = delete;

    void Append(T item)
    {
        Link *link = new Link(item);
        if (!First) {
            First = Last = Current = link;
            Previous = nullptr;
            return;
        }
        Last->Next = link;
        Last = link;
    }

    void Addtop(T item)
    {
        Link *link = new Link(item);
        link->Next = First;
        First = Current = link;
        Previous = nullptr;
        if (!Last)
            Last = link;
    }

    T *Begin()
    {
        Previous = nullptr;
        Current = First;
        return Current ? &Current->Data : nullptr;
    }

    // At the end the cursor stays on the last link and null is answered
    // every time; from a cleared cursor it starts over.
    T *Next()
    {
        Previous = Current;
        if (!Current)
            return Begin();
        if (!Current->Next)
            return nullptr;
        Current = Current->Next;
        return &Current->Data;
    }

    // Removes the first link holding `item`; the cursor goes to the link
    // before it (null when it was the first), which is returned. Without a
    // match: null, cursor null.
    Link *Extract(T item)
    {
        Link *before = nullptr;
        for (Current = First; Current; before = Current, Current = Current->Next) {
            if (Current->Data == item) {
                Unlink(before, Current);
                Current = before;
                Previous = nullptr;
                return before;
            }
        }
        return nullptr;
    }

    // Removes the link at the cursor while iterating, so that the next call
    // of Next continues with the element after it. Returns the link before.
    Link *ExtractCurrent()
    {
        if (!Current)
            return nullptr;
        Link *before = Predecessor_Of_Current();
        Unlink(before, Current);
        Current = before;
        // The link before the new cursor is not known any more; the next
        // removal at the cursor looks it up again.
        Previous = nullptr;
        return before;
    }

    // On a match the cursor goes back to the first link, so that Next
    // answers the second element.
    T *Find(T item)
    {
        for (Current = First; Current; Current = Current->Next) {
            if (Current->Data == item) {
                T *slot = &Current->Data;
                Current = First;
                Previous = nullptr;
                return slot;
            }
        }
        return nullptr;
    }

    void Purge() { Free_Links(); }

    // For lists made with new.
    void Release() { delete this; }

private:
    void Free_Links()
    {
        Link *link = First;
        while (link) {
            Link *next = link->Next;
            delete link;
            link = next;
        }
        First = Last = Current = Previous = nullptr;
    }

    // Previous is only trusted when it still leads to the cursor: two
    // removals in a row, or a removal after Next stopped at the end, would
    // otherwise unlink through the wrong link.
    Link *Predecessor_Of_Current() const
    {
        if (Previous ? Previous->Next == Current : First == Current)
            return Previous;
        Link *before = nullptr;
        for (Link *link = First; link && link != Current; link = link->Next)
            before = link;
        return before;
    }

    void Unlink(Link *before, Link *link)
    {
        if (before)
            before->Next = link->Next;
        else
            First = link->Next;
        if (Last == link)
            Last = before;
        delete link;
    }

    Link *First;
    Link *Last;
    Link *Current;
    Link *Previous;
};
