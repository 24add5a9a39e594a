// Heap_Class<T, K>: the fixed-capacity max-heap of the program (depth order of
// particles and render buffers, collision candidates, the profiler report,
// the colour quantiser). Items are held by value and never owned; the node
// array is the heap's own or the caller's. Node 0 holds the sentinel key; the
// entries sit in nodes 1 to Count. No allocation after construction and no
// locking: one thread at a time.
#pragma once

#include <cstdint>

#include "host/mt7_assert.h"

template <class T, class K>
class Heap_Class {
public:
    struct Node {
        K Key;
        T Item;
    };

    // nodes: null to allocate max_count + 1 nodes here, else the caller's
    // array of that many, which the heap never frees.
    Heap_Class(int max_count, K sentinel, void *nodes = nullptr)
        : Count(0), Max_Count(max_count), Owns_Nodes(nodes ? 0 : 1),
          Nodes(nodes ? static_cast<Node *>(nodes) : new Node[max_count + 1])
    {
        Nodes[0].Key = sentinel;
    }
    ~Heap_Class()
    {
        if (Owns_Nodes)
            delete[] Nodes;
    }
    Heap_Class(const Heap_Class &) = delete;
    Heap_Class &operator=(const Heap_Class &) = delete;

    void Flush() { Count = 0; }
    int Get_Count() const { return Count; }

    // The i-th entry in array order: 0 is the top (largest key); the rest are
    // in heap order, not sorted.
    T &Data(int i)
    {
        MT7_ASSERT(i < Count, "heaps");
        MT7_ASSERT(i >= 0, "heaps");
        return Nodes[i + 1].Item;
    }
    T &operator[](int i) { return Data(i); }

    // A new entry rises above entries with an equal key.
    void Push(T item, K key)
    {
        ++Count;
        MT7_ASSERT(Count <= Max_Count, "heaps");
        Node entry;
        entry.Key = key;
        entry.Item = item;
        Sift_Up(Count, entry);
    }

    // Removes the top entry; the caller reads it first with Data(0).
    void Pop()
    {
        MT7_ASSERT(Count > 0, "heaps");
        Remove(0);
    }

    // Removes the entry at 0-based position Index; the last entry takes its
    // place. Taken from another branch, it may be larger than its new parent,
    // so it rises when it must, else sinks: the heap stays ordered.
    void Remove(int Index)
    {
        MT7_ASSERT(Index < Count, "heaps");
        MT7_ASSERT(Index >= 0, "heaps");
        // Push keeps it so; said here, it also tells the optimiser that the
        // sift below never reads past the Max_Count + 1 nodes.
        MT7_ASSERT(Count <= Max_Count, "heaps");
        Node moving = Nodes[Count];
        --Count;
        int b = Index + 1;
        if (b > 1 && b <= Count && Nodes[b / 2].Key < moving.Key)
            Sift_Up(b, moving);
        else
            Sift_Down(b, moving);
    }

private:
    // Equal keys are passed: a newer entry goes above them. The root ends the
    // climb whatever the sentinel holds.
    void Sift_Up(int i, const Node &moving)
    {
        while (i > 1 && Nodes[i / 2].Key <= moving.Key) {
            Nodes[i] = Nodes[i / 2];
            i /= 2;
        }
        Nodes[i] = moving;
    }

    void Sift_Down(int b, const Node &moving)
    {
        while (2 * b <= Count) {
            int child = 2 * b;
            if (child < Count && Nodes[child + 1].Key > Nodes[child].Key)
                ++child;
            if (moving.Key >= Nodes[child].Key)
                break;
            Nodes[b] = Nodes[child];
            b = child;
        }
        Nodes[b] = moving;
    }

    int32_t Count;
    int32_t Max_Count;
    int32_t Owns_Nodes;
    Node *Nodes;
};
