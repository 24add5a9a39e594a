/*
 * Runs event-driven state machines over a transition table that several machines can share by
 * reference count. The handler keeps transitions sorted by event and state, and holds the
 * callbacks they name by index. Each machine has its own state, a ring of queued events and a list
 * of pending ones. Control takes queued events in turn, looks up the transition, calls its
 * callback and only then changes state. Transitions and callbacks have to be entered before the
 * events that need them are processed.
 */
#include "util/fsm.h"

#include <cstring>

#include "host/mt7_assert.h"
#include "host/mt7_log.h"

namespace {

const char *const FSM_UNIT = "fsm";
const int FIELD_LIMIT = 0xFFFF;   // State and Event are 16-bit fields

// Event in the high half, state in the low half, as a signed 32-bit value.
int32_t Key_Of(unsigned event, unsigned state)
{
    // Sorts by event first, then state: event 2 in state 5 gives 0x00020005, below event 3 in
    // state 0 at 0x00030000.
    return static_cast<int32_t>((event << 16) | state);
}

int32_t Key_Of(const FSM_TRANSITION &t)
{
    return Key_Of(t.Event, t.State);
}

}  // namespace

// ---- Virtual_Event_Handler_Class ----------------------------------------------

Virtual_Event_Handler_Class::Virtual_Event_Handler_Class(int maxTransitions, int maxFunctions)
    : Transition_Count(1), Maximun_Transitions(maxTransitions > 1 ? maxTransitions : 1),
      Transition_Table(new FSM_TRANSITION[Maximun_Transitions]),
      Max_Functions(maxFunctions > 0 ? maxFunctions : 0),
      FSM_Function_Tbl(new CallBack[Max_Functions > 0 ? Max_Functions : 1]())
{
    // Entry 0 stays filled with ones as the sentinel and is counted from the start, so a table
    // made for 10 transitions has room for 9 real ones.
    std::memset(static_cast<void *>(Transition_Table), 0xFF,
                sizeof(FSM_TRANSITION) * static_cast<std::size_t>(Maximun_Transitions));
}

Virtual_Event_Handler_Class::~Virtual_Event_Handler_Class()
{
    delete[] Transition_Table;
    delete[] FSM_Function_Tbl;
}

// Inserts in key order, which Get_Transition's binary search relies on. Later entries move up one,
// so a returned place or a pointer from Get_Transition holds only until the next insertion.
int Virtual_Event_Handler_Class::Add_Transition(int state, int nextState, int event, int function,
                                                 int parameter)
{
    if (state < 0 || state > FIELD_LIMIT || event < 0 || event > FIELD_LIMIT) {
        mt7_log(MT7_LOG_ERROR, "fsm: transition for state %d, event %d refused", state, event);
        return -1;
    }
    MT7_ASSERT_MSG(Transition_Count < Maximun_Transitions, FSM_UNIT, "Transition_Count < Maximun_Transitions");
    int32_t key = Key_Of(static_cast<unsigned>(event), static_cast<unsigned>(state));
    // The sentinel in entry 0 never moves, so keys of events from 0x8000
    // (negative) stay among the real entries.
    int place = Transition_Count;
    // Equal keys move up too, so a repeated event and state lands before the older entry and is
    // the one Get_Transition finds.
    while (place > 1 && Key_Of(Transition_Table[place - 1]) >= key) {
        Transition_Table[place] = Transition_Table[place - 1];
        --place;
    }
    FSM_TRANSITION &entry = Transition_Table[place];
    entry.State = static_cast<uint16_t>(state);
    entry.Event = static_cast<uint16_t>(event);
    entry.Next_State = nextState;
    entry.Function = function;
    entry.Parameter = parameter;
    ++Transition_Count;
    return place;
}

FSM_TRANSITION *Virtual_Event_Handler_Class::Get_Transition(int event, int state)
{
    // Without the range check, event 2 with state 0x10005 would give 0x00030005, the key of event
    // 3 in state 5.
    if (state < 0 || state > FIELD_LIMIT || event < 0 || event > FIELD_LIMIT)
        return nullptr;
    int32_t key = Key_Of(static_cast<unsigned>(event), static_cast<unsigned>(state));
    // Lower bound over the real entries: the first whose key is not below.
    int low = 1;
    int high = Transition_Count;
    while (low < high) {
        int mid = low + (high - low) / 2;
        if (Key_Of(Transition_Table[mid]) < key)
            low = mid + 1;
        else
            high = mid;
    }
    // When every key is lower, low ends at Transition_Count, one past the last entry, so it is
    // tested before the table is read.
    if (low < Transition_Count && Key_Of(Transition_Table[low]) == key)
        return &Transition_Table[low];
    return nullptr;
}

bool Virtual_Event_Handler_Class::Set_CallBack_Function(CallBack function, int entry)
{
    MT7_ASSERT_MSG(entry >= 0, FSM_UNIT, "entry >= 0");
    MT7_ASSERT_MSG(entry < Max_Functions, FSM_UNIT, "entry < Max_Functions");
    // A slot can be filled only once; the constructor zeroes the table so that free slots test as
    // null.
    MT7_ASSERT_MSG(!FSM_Function_Tbl[entry], FSM_UNIT, "!FSM_Function_Tbl[entry]");
    FSM_Function_Tbl[entry] = function;
    return true;
}

bool Virtual_Event_Handler_Class::Call_Function(int function, void *data, int event, int parameter)
{
    // Add_Transition stores function indexes unchecked, so they are checked here. A missing
    // callback and one that returns false look the same to Control.
    if (function < 0 || function >= Max_Functions || !FSM_Function_Tbl[function]) {
        mt7_log(MT7_LOG_ERROR, "fsm: event %d names callback %d, which is not set", event, function);
        return false;
    }
    return (this->*FSM_Function_Tbl[function])(data, event, parameter);
}

// ---- Virtual_FSM_Class -------------------------------------------------------------

void Virtual_FSM_Class::Pending_List::Push(int event)
{
    // A full list drops the new event and keeps the older ones.
    if (Count == PENDING_SIZE)
        return;
    Events[(Head + Count) % PENDING_SIZE] = event;
    ++Count;
}

void Virtual_FSM_Class::Pending_List::Pop_Front()
{
    if (Count == 0)
        return;
    Head = (Head + 1) % PENDING_SIZE;
    --Count;
}

Virtual_FSM_Class::Virtual_FSM_Class(Virtual_Event_Handler_Class *handler, int initialState)
    : Current_State(initialState), Handler(handler), Queue_Head(0), Queue_Tail(0), Event_Queue(),
      Pending_Events(new Pending_List)
{
    // The machine holds a reference for its whole life. With a null handler, Control discards the
    // queued events.
    if (Handler)
        Handler->Add_Ref();
}

Virtual_FSM_Class::~Virtual_FSM_Class()
{
    if (Handler)
        Handler->Release();
    delete Pending_Events;
}

bool Virtual_FSM_Class::Append_Event(int event, void *data)
{
    if (Is_Queue_Full())
        return false;
    Event_Queue[Queue_Tail] = Queued_Event{event, data};
    Queue_Tail = (Queue_Tail + 1) % QUEUE_SIZE;
    return true;
}

void Virtual_FSM_Class::Queue_Event(int event, void *data, bool pending)
{
    // A pending event goes into both places: the queue gives it a first try, and the list
    // remembers it if no transition fits yet. The list keeps it even when the queue is full.
    if (pending)
        Pending_Events->Push(event);
    Append_Event(event, data);
}

void Virtual_FSM_Class::Queue_Priority_Event(int event, void *data)
{
    if (Is_Queue_Full())
        return;
    // Adding QUEUE_SIZE keeps the step back from slot 0 from going negative: with 8 slots, (0 + 8
    // - 1) % 8 is 7. Of two priority events, the later one comes out first.
    Queue_Head = (Queue_Head + QUEUE_SIZE - 1) % QUEUE_SIZE;
    Event_Queue[Queue_Head] = Queued_Event{event, data};
}

bool Virtual_FSM_Class::Pop_Event(int &event, void **data)
{
    if (Is_Queue_Empty())
        return false;
    event = Event_Queue[Queue_Head].Event;
    if (data)
        *data = Event_Queue[Queue_Head].Data;
    Queue_Head = (Queue_Head + 1) % QUEUE_SIZE;
    return true;
}

int Virtual_FSM_Class::Get_Pending_Count() const
{
    return Pending_Events->Get_Count();
}

// Returns -1 on a stop transition, the last pending event completed from the front of the list, or
// 0 for neither. A stop leaves the state and the remaining queue as they are.
int Virtual_FSM_Class::Control()
{
    int result = 0;
    int event;
    void *data;
    while (Pop_Event(event, &data)) {
        FSM_TRANSITION *t = Handler ? Handler->Get_Transition(event, Current_State) : nullptr;
        // An event with no transition in the current state is dropped from the queue, though a
        // pending one stays in the list.
        if (!t)
            continue;
        if (t->Function == FSM_STOP_FUNCTION)
            return -1;
        // A failed callback keeps the old state and leaves later events queued for the next call;
        // the event itself is already gone.
        if (!Handler->Call_Function(t->Function, data, event, t->Parameter))
            break;
        if (!Pending_Events->Is_Empty() && Pending_Events->Front() == event) {
            Pending_Events->Pop_Front();
            result = event;
        }
        // Set after the callback, which therefore still sees the old state.
        Current_State = t->Next_State;
        // Back in an ordinary state, the oldest pending event is asked for
        // again, with the data of the event that just took effect.
        if (Current_State < FSM_FIRST_TRANSITIONAL_STATE && !Pending_Events->Is_Empty()) {
            // If pending event 7 found no transition and event 3 then leads to an ordinary state,
            // 7 is queued again with event 3's data. It leaves the list here, so this is its last
            // retry.
            Append_Event(Pending_Events->Front(), data);
            Pending_Events->Pop_Front();
        }
    }
    // Once a pending event has completed, whatever is still queued is discarded.
    if (result != 0)
        Flush_Queue();
    return result;
}
