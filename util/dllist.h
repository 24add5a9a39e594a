// clsDLList and clsDNode: an intrusive doubly linked list of
// reference-counted nodes, holding the input system's controls and bindings.
//
// A node class T derives from clsDNode<T>. The list holds one reference on
// each node and takes over the creator's reference when the node is
// inserted, so destroying the list frees every node no one else holds.
// A node unlinks itself from its neighbours when it is destroyed. One thread.
#pragma once

#include "util/metaclass.h"

template <class T>
class clsDNode : public CMetaClass {
public:
    explicit clsDNode(const char *name = nullptr) : CMetaClass(name), Next(nullptr), Prev(nullptr) {}
    ~clsDNode() override
    {
        if (Next)
            Next->setPrev(Prev);
        if (Prev)
            Prev->setNext(Next);
    }

    void setNext(T *node) { Next = node; }
    void setPrev(T *node) { Prev = node; }
    T *getNext() const { return Next; }
    T *getPrev() const { return Prev; }

    T *Next;
    T *Prev;
};

template <class T>
class clsDLList {
public:
    clsDLList() : Head(nullptr), Tail(nullptr), Count(0) {}
    // Gives back the list's reference and the creation reference of every
    // node. The second is only given while the first left the node alive:
    // a node whose creation reference is already gone is released once.
    ~clsDLList()
    {
        T *node = Head;
        while (node) {
            T *next = node->Next;
            if (node->Release() != 0)
                node->Release();
            node = next;
        }
    }
    clsDLList(const clsDLList &) = delete;
    clsDLList &operator=(const clsDLList &) = delete;

    // Null `after`: the node becomes the head.
    void insert(T *node, T *after)
    {
        node->Add_Ref();
        T *successor = after ? after->Next : Head;
        node->setPrev(after);
        node->setNext(successor);
        if (after)
            after->setNext(node);
        else
            Head = node;
        if (successor)
            successor->setPrev(node);
        else
            Tail = node;
        Count = Count + 1;
    }

    T *getHead() const { return Head; }
    T *getTail() const { return Tail; }
    int getCount() const { return Count; }

    T *Head;
    T *Tail;
    int Count;
};
