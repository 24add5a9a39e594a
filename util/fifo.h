// Fifo_Class: a fixed-capacity queue of values in a caller's buffer or one
// of its own, filled by the terrain zones and read back by position.
//
// The read position stays at slot 0: the owner flushes the queue before each
// fill and reads it with Data. One thread at a time.
#pragma once

template <class T>
class Fifo_Class {
public:
    explicit Fifo_Class(int max, void *buffer = nullptr)
        : In(0), Out(0), Max(max), Owns_Buffer(buffer == nullptr), Amount(0),
          Buffer(buffer ? static_cast<T *>(buffer) : new T[max > 0 ? max : 1]())
    {
    }
    ~Fifo_Class()
    {
        if (Owns_Buffer)
            delete[] Buffer;
    }
    Fifo_Class(const Fifo_Class &) = delete;
    Fifo_Class &operator=(const Fifo_Class &) = delete;

    // When the write position reaches the end it starts over at slot 0 and
    // the count restarts with the entry just written.
    void Push(T item)
    {
        Buffer[In] = item;
        In = In + 1;
        if (In >= Max) {
            In = 0;
            Amount = 0;
        }
        Amount = Amount + 1;
    }

    // Slot Out + i, or slot 0 past the end of the buffer.
    T &Data(int i) { return Buffer[Slot(i)]; }
    const T &Data(int i) const { return Buffer[Slot(i)]; }

    int Get_Amount() const { return Amount; }

    void Flush() { In = Out = Amount = 0; }

private:
    int Slot(int i) const
    {
        int slot = Out + i;
        return (slot > Max - 1 || slot < 0) ? 0 : slot;
    }

    int In;
    int Out;
    int Max;
    int Owns_Buffer;
    int Amount;
    T *Buffer;
};
