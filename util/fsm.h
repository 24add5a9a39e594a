// The event-queue state machine: a handler owns the rules (transitions
// sorted by event and state, and numbered callbacks) and is shared, by
// reference count, by every machine that runs them; a machine holds its
// state, a ring of queued events and a list of pending events.
//
// States from 256 up are transitional: pending events wait while the machine
// is in one. Function index -1 stops the draining. A machine and its handler
// are used by one thread at a time; a built handler's tables are read-only.
#pragma once

#include <cstdint>

#include "host/ref_class.h"

struct FSM_TRANSITION {
    uint16_t State;
    uint16_t Event;
    int32_t Next_State;
    int32_t Function;   // index into the callback table; -1 stops the draining
    int32_t Parameter;  // handed to the callback unchanged
};

enum { FSM_STOP_FUNCTION = -1 };
enum { FSM_FIRST_TRANSITIONAL_STATE = 256 };

class Virtual_Event_Handler_Class : public Ref_Class {
public:
    // A callback: a member function of the handler's class, given the
    // event's data, the event and the transition's parameter. False stops
    // the draining.
    typedef bool (Virtual_Event_Handler_Class::*CallBack)(void *data, int event, int parameter);

    Virtual_Event_Handler_Class(int maxTransitions, int maxFunctions);
    ~Virtual_Event_Handler_Class() override;
    Virtual_Event_Handler_Class(const Virtual_Event_Handler_Class &) = delete;
    Virtual_Event_Handler_Class &operator=(const Virtual_Event_Handler_Class &) = delete;

    // Fills the callback table; each derived handler has its own.
    virtual void Init_Handler_Array() = 0;

    // Inserts in key order (before every entry of the same pair, so the
    // newest is found first) and answers the index; -1 for a state or
    // event outside 0 to 65535.
    int Add_Transition(int state, int nextState, int event, int function, int parameter);
    // The most recently added transition for the pair, or null.
    FSM_TRANSITION *Get_Transition(int event, int state);
    // Fills one empty slot; a bad or filled slot ends the program.
    bool Set_CallBack_Function(CallBack function, int entry);

    // Runs the callback of a slot; false for an empty or unknown slot.
    bool Call_Function(int function, void *data, int event, int parameter);

    int Get_Transition_Count() const { return Transition_Count; }

protected:
    int Transition_Count;   // entry 0 is a sentinel of 0xFF bytes
    int Maximun_Transitions;
    FSM_TRANSITION *Transition_Table;
    int Max_Functions;
    CallBack *FSM_Function_Tbl;
};

class Virtual_FSM_Class : public Ref_Class {
public:
    enum { QUEUE_SIZE = 16, PENDING_SIZE = 128 };

    Virtual_FSM_Class(Virtual_Event_Handler_Class *handler, int initialState);
    ~Virtual_FSM_Class() override;
    Virtual_FSM_Class(const Virtual_FSM_Class &) = delete;
    Virtual_FSM_Class &operator=(const Virtual_FSM_Class &) = delete;

    // Ahead of every queued event; never pending. Dropped on a full queue.
    virtual void Queue_Priority_Event(int event, void *data);
    // Appends; with `pending` also records the event as pending (even when
    // the full queue then drops it).
    virtual void Queue_Event(int event, void *data, bool pending);
    virtual int Get_Current_State() { return Current_State; }
    // Drains the queue: the last pending event that took effect, 0 when
    // none did, -1 when a stopping transition was met.
    virtual int Control();

    bool Pop_Event(int &event, void **data);
    void Set_State(int state) { Current_State = state; }
    Virtual_Event_Handler_Class *Get_Event_Handler() const { return Handler; }
    void Flush_Queue() { Queue_Head = Queue_Tail; }
    bool Is_Queue_Empty() const { return Queue_Head == Queue_Tail; }
    void Open_Fsm_Debug(char *) {}

    int Get_Pending_Count() const;

protected:
    struct Queued_Event {
        int Event;
        void *Data;
    };

    // The pending events, oldest first; an event asked for while the list
    // is full is not recorded.
    class Pending_List {
    public:
        Pending_List() : Head(0), Count(0) {}
        bool Is_Empty() const { return Count == 0; }
        int Get_Count() const { return Count; }
        int Front() const { return Events[Head]; }
        void Push(int event);
        void Pop_Front();

    private:
        int Events[PENDING_SIZE];
        int Head;
        int Count;
    };

    bool Is_Queue_Full() const { return (Queue_Tail + 1) % QUEUE_SIZE == Queue_Head; }
    bool Append_Event(int event, void *data);

    int Current_State;
    Virtual_Event_Handler_Class *Handler;
    int Queue_Head;
    int Queue_Tail;
    Queued_Event Event_Queue[QUEUE_SIZE];
    Pending_List *Pending_Events;
};
