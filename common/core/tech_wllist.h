// tech_WLList: the front end's doubly linked list. Links come from the list's
// own tech_Memory pool, so a list that grows and shrinks reuses the same slots
// without touching the heap. Elements are held by value; the list never
// deletes what a pointer element points to. A position is the address of a
// link; callers walk from GetHead() through each link's next. One owner, one
// thread at a time.
#pragma once

#include <cstdint>

#include "common/core/tech_memory.h"

typedef void *tech_Position;

template <class T>
class tech_WLList {
public:
    struct Link {
        Link *prev = nullptr;
        Link *next = nullptr;
        T element{};
    };

    explicit tech_WLList(uint32_t blockSize = tech_Memory<Link>::kDefaultBlockSize)
        : m_pool(new tech_Memory<Link>(blockSize)) {}
    tech_WLList(const tech_WLList &other) : m_pool(new tech_Memory<Link>(other.m_pool->BlockSize()))
    {
        AddTail(other);
    }
    tech_WLList &operator=(const tech_WLList &other)
    {
        if (this != &other) {
            DeleteAll();
            AddTail(other);
        }
        return *this;
    }
    virtual ~tech_WLList()
    {
        delete m_pool;
        m_count = 0;
        m_head = m_tail = nullptr;
    }

    // Each returns the new link, or null (list unchanged) when no link can be had.
    Link *AddHead(const T &element) { return InsertBefore(m_head, element); }
    Link *AddTail(const T &element) { return InsertAfter(m_tail, element); }
    Link *InsertBefore(tech_Position position, const T &element);
    Link *InsertAfter(tech_Position position, const T &element);
    // Appends a copy of every element of the other list, in its order.
    void AddTail(const tech_WLList &other);

    // The caller makes sure the list is not empty.
    T RemoveHead();
    T RemoveTail();
    // The position must be a link of this list.
    void DeleteAt(tech_Position position);
    // Gives every slot back; the pool's blocks stay for reuse.
    void DeleteAll();

    // First link from `start` (the head when null) holding an equal element.
    Link *Find(const T &element, tech_Position start = nullptr) const;
    // The link at a zero-based index; null when the index is not below the count.
    Link *FindIndex(uint32_t index) const;
    // The element at a zero-based index below the count.
    T &GetAtIndex(uint32_t index) { return FindIndex(index)->element; }

    uint32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    Link *GetHead() const { return m_head; }
    Link *GetTail() const { return m_tail; }
    const tech_Memory<Link> &Pool() const { return *m_pool; }

private:
    Link *NewLink(const T &element);
    // Links a new element between two neighbours (null: the list's end).
    Link *Splice(Link *prev, Link *next, const T &element);
    void Unlink(Link *link);

    uint32_t m_count = 0;
    Link *m_head = nullptr;
    Link *m_tail = nullptr;
    tech_Memory<Link> *m_pool;
};

template <class T>
typename tech_WLList<T>::Link *tech_WLList<T>::NewLink(const T &element)
{
    Link *link = m_pool->New();
    if (!link)
        return nullptr;
    link->element = element;
    link->prev = link->next = nullptr;
    ++m_count;
    return link;
}

template <class T>
typename tech_WLList<T>::Link *tech_WLList<T>::Splice(Link *prev, Link *next, const T &element)
{
    Link *link = NewLink(element);
    if (!link)
        return nullptr;
    link->prev = prev;
    link->next = next;
    (prev ? prev->next : m_head) = link;
    (next ? next->prev : m_tail) = link;
    return link;
}

template <class T>
typename tech_WLList<T>::Link *tech_WLList<T>::InsertBefore(tech_Position position, const T &element)
{
    Link *at = position ? static_cast<Link *>(position) : m_head;
    return Splice(at ? at->prev : nullptr, at, element);
}

template <class T>
typename tech_WLList<T>::Link *tech_WLList<T>::InsertAfter(tech_Position position, const T &element)
{
    Link *at = position ? static_cast<Link *>(position) : m_tail;
    return Splice(at, at ? at->next : nullptr, element);
}

template <class T>
void tech_WLList<T>::AddTail(const tech_WLList &other)
{
    // Counted first so that appending a list to itself copies it once.
    uint32_t left = other.m_count;
    for (Link *link = other.m_head; link && left; link = link->next, --left)
        AddTail(link->element);
}

template <class T>
void tech_WLList<T>::Unlink(Link *link)
{
    if (link->prev)
        link->prev->next = link->next;
    else
        m_head = link->next;
    if (link->next)
        link->next->prev = link->prev;
    else
        m_tail = link->prev;
    --m_count;
    m_pool->Delete(link);
}

template <class T>
T tech_WLList<T>::RemoveHead()
{
    T element = m_head->element;
    Unlink(m_head);
    return element;
}

template <class T>
T tech_WLList<T>::RemoveTail()
{
    T element = m_tail->element;
    Unlink(m_tail);
    return element;
}

template <class T>
void tech_WLList<T>::DeleteAt(tech_Position position)
{
    if (position)
        Unlink(static_cast<Link *>(position));
}

template <class T>
void tech_WLList<T>::DeleteAll()
{
    for (Link *link = m_head; link;) {
        Link *next = link->next;
        m_pool->Delete(link);
        link = next;
    }
    m_count = 0;
    m_head = m_tail = nullptr;
}

template <class T>
typename tech_WLList<T>::Link *tech_WLList<T>::Find(const T &element, tech_Position start) const
{
    for (Link *link = start ? static_cast<Link *>(start) : m_head; link; link = link->next) {
        if (link->element == element)
            return link;
    }
    return nullptr;
}

template <class T>
typename tech_WLList<T>::Link *tech_WLList<T>::FindIndex(uint32_t index) const
{
    if (index >= m_count)
        return nullptr;
    Link *link = m_head;
    while (index--)
        link = link->next;
    return link;
}
