/*
 * Checks an event-driven state machine and the handler that holds its transition table and
 * callbacks. Events are queued, and Control takes them off in order, looks up a transition for the
 * current state and calls its callback, whose result decides whether the state changes. An event
 * may also be queued as pending, in which case Control reports when it has taken effect. The test
 * handler writes its calls into a list, so tests can compare both the order and the arguments.
 */
#include "util/fsm.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// STATE_TURNING is the one state here that counts as transitional, which makes pending events
// wait.
enum { STATE_IDLE = 0, STATE_WALK = 1, STATE_RUN = 2, STATE_TURNING = 300 };
enum { EVENT_GO = 1, EVENT_FAST = 2, EVENT_STOP = 3, EVENT_REFUSE = 4, EVENT_HALT = 5 };
// There are three slots but only two are filled. Slot 2 stays empty for the tests that need a free
// or missing callback.
enum { FN_RECORD = 0, FN_REFUSE = 1, FN_COUNT = 3 };

// A handler whose callbacks write down what they were called with.
class Test_Handler : public Virtual_Event_Handler_Class {
public:
    Test_Handler(int transitions = 32) : Virtual_Event_Handler_Class(transitions, FN_COUNT)
    {
        // Called here because a virtual call from the base constructor would not reach this
        // class's version.
        Init_Handler_Array();
    }
    void Init_Handler_Array() override
    {
        // The cast turns a member pointer of this class into one of the base class. It may only be
        // called on an object that really is a Test_Handler.
        Set_CallBack_Function(static_cast<CallBack>(&Test_Handler::Record), FN_RECORD);
        Set_CallBack_Function(static_cast<CallBack>(&Test_Handler::Refuse), FN_REFUSE);
    }
    // Returning true lets the transition take effect. The data must be null or a zero-terminated
    // string, as it is appended to the record: event 1 with parameter 11 and data "d" gives
    // "1:11:d".
    bool Record(void *data, int event, int parameter)
    {
        Calls.push_back(std::to_string(event) + ":" + std::to_string(parameter) +
                        (data ? ":" + std::string(static_cast<const char *>(data)) : ""));
        return true;
    }
    // Returning false keeps the machine in its old state and ends the current Control run.
    bool Refuse(void *, int event, int)
    {
        Calls.push_back("refused " + std::to_string(event));
        return false;
    }
    std::vector<std::string> Calls;
};

// Empties the queue as it lists it, so a test can call this only once for the same events. The
// data pointers are dropped.
std::vector<int> Drain(Virtual_FSM_Class &fsm)
{
    std::vector<int> events;
    int event;
    void *data;
    while (fsm.Pop_Event(event, &data))
        events.push_back(event);
    return events;
}

TEST(FsmHandler, NewHandlerFindsNothing)
{
    Test_Handler *handler = new Test_Handler;
    // The count starts at 1 before anything is added. That entry uses up room in the table but
    // none of these lookups finds it.
    EXPECT_EQ(handler->Get_Transition_Count(), 1);
    for (int event : {0, 1, 255, 0xFFFF})
        for (int state : {0, 1, 300, 0xFFFF})
            EXPECT_EQ(handler->Get_Transition(event, state), nullptr);
    EXPECT_EQ(handler->Get_Transition(-1, -1), nullptr);
    handler->Release();
}

TEST(FsmHandler, LaterDuplicateWins)
{
    Test_Handler *handler = new Test_Handler;
    // The arguments are state, next state, event, callback slot and parameter. Get_Transition
    // takes the event first and then the state, the other way round, and since all are plain ints
    // the compiler will not notice a swap.
    handler->Add_Transition(3, 10, 5, FN_RECORD, 0);
    handler->Add_Transition(3, 20, 5, FN_RECORD, 0);
    FSM_TRANSITION *t = handler->Get_Transition(5, 3);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Next_State, 20);
    handler->Release();
}

TEST(FsmHandler, KeepsTheTableSortedByEventThenState)
{
    Test_Handler *handler = new Test_Handler;
    const int pairs[][2] = {{2, 7}, {0, 9}, {1, 7}, {4, 1}, {3, 0x8001}, {0, 1}};   // state, event
    // The next state is made from the pair, so a wrong hit shows: state 2 with event 7 leads to
    // 207.
    for (const auto &p : pairs)
        handler->Add_Transition(p[0], p[0] * 100 + p[1], p[1], FN_RECORD, 0);
    for (const auto &p : pairs) {
        FSM_TRANSITION *t = handler->Get_Transition(p[1], p[0]);
        ASSERT_NE(t, nullptr) << p[0] << "," << p[1];
        EXPECT_EQ(t->Next_State, p[0] * 100 + p[1]);
    }
    // Event 7 and state 3 both occur in the table, but not together, so a match on one half is not
    // enough.
    EXPECT_EQ(handler->Get_Transition(7, 3), nullptr);
    // States and events must fit in 16 bits. 0x10000 is the first value too large, and -1 is
    // refused as well. Neither adds an entry, so the count stays at 1 + 6 = 7.
    EXPECT_EQ(handler->Add_Transition(0x10000, 0, 1, FN_RECORD, 0), -1);
    EXPECT_EQ(handler->Add_Transition(0, 0, -1, FN_RECORD, 0), -1);
    EXPECT_EQ(handler->Get_Transition_Count(), 7);
    handler->Release();
}

TEST(FsmHandler, MisuseEndsTheProgram)
{
    // Room for two entries: the one present from the start and one more, so the second
    // Add_Transition hits the limit. This handler is a local variable and must not be released.
    Test_Handler handler(2);
    handler.Add_Transition(0, 1, 1, FN_RECORD, 0);
    EXPECT_DEATH(handler.Add_Transition(0, 1, 2, FN_RECORD, 0), "Transition_Count < Maximun_Transitions");
    Virtual_Event_Handler_Class::CallBack fn = static_cast<Virtual_Event_Handler_Class::CallBack>(
        &Test_Handler::Record);
    EXPECT_DEATH(handler.Set_CallBack_Function(fn, -1), "entry >= 0");
    EXPECT_DEATH(handler.Set_CallBack_Function(fn, FN_COUNT), "entry < Max_Functions");
    EXPECT_DEATH(handler.Set_CallBack_Function(fn, FN_RECORD), "!FSM_Function_Tbl\\[entry\\]");
    // Works because the failing calls above ran in child processes and left this handler's slot 2
    // empty.
    EXPECT_TRUE(handler.Set_CallBack_Function(fn, 2));
}

class FsmTest : public ::testing::Test {
protected:
    FsmTest() : handler(new Test_Handler), fsm(handler, STATE_IDLE)
    {
        handler->Add_Transition(STATE_IDLE, STATE_WALK, EVENT_GO, FN_RECORD, 11);
        handler->Add_Transition(STATE_WALK, STATE_RUN, EVENT_FAST, FN_RECORD, 12);
        handler->Add_Transition(STATE_RUN, STATE_IDLE, EVENT_STOP, FN_RECORD, 13);
        handler->Add_Transition(STATE_WALK, STATE_IDLE, EVENT_STOP, FN_RECORD, 14);
        handler->Add_Transition(STATE_IDLE, STATE_RUN, EVENT_REFUSE, FN_REFUSE, 0);
        handler->Add_Transition(STATE_IDLE, STATE_WALK, EVENT_HALT, FSM_STOP_FUNCTION, 0);
        handler->Add_Transition(STATE_IDLE, STATE_TURNING, EVENT_FAST, FN_RECORD, 15);
        handler->Add_Transition(STATE_TURNING, STATE_IDLE, EVENT_STOP, FN_RECORD, 16);
        // Drops the creator's reference. The pointer stays usable for the tests as long as fsm
        // lives.
        handler->Release();   // the machine holds it now
    }
    // Must stay declared before fsm: members are initialised in this order, and fsm is constructed
    // from the handler.
    Test_Handler *handler;
    Virtual_FSM_Class fsm;
};

TEST_F(FsmTest, QueueHoldsFifteenEvents)
{
    // Sixteen events are offered and the last is dropped without a sign to the caller.
    for (int i = 1; i <= 16; ++i)
        fsm.Queue_Event(i, nullptr, false);
    fsm.Queue_Priority_Event(99, nullptr);   // full: dropped too
    std::vector<int> expected;
    for (int i = 1; i <= 15; ++i)
        expected.push_back(i);
    EXPECT_EQ(Drain(fsm), expected);
    EXPECT_TRUE(fsm.Is_Queue_Empty());
}

TEST_F(FsmTest, PriorityEventGoesFirst)
{
    char a[] = "a", b[] = "b";
    fsm.Queue_Event(EVENT_GO, a, false);
    fsm.Queue_Event(EVENT_STOP, nullptr, false);
    fsm.Queue_Priority_Event(EVENT_FAST, b);
    int event;
    void *data;
    ASSERT_TRUE(fsm.Pop_Event(event, &data));
    EXPECT_EQ(event, EVENT_FAST);
    // The data pointer comes back unchanged, so whatever it points to must outlive the queued
    // event.
    EXPECT_EQ(data, b);
    EXPECT_EQ(Drain(fsm), (std::vector<int>{EVENT_GO, EVENT_STOP}));
    EXPECT_EQ(fsm.Get_Pending_Count(), 0);
}

TEST_F(FsmTest, ControlRunsTransitionsInOrder)
{
    char data[] = "d";
    fsm.Queue_Event(EVENT_GO, data, false);
    fsm.Queue_Event(EVENT_GO, nullptr, false);   // no transition from WALK: dropped
    fsm.Queue_Event(EVENT_FAST, nullptr, false);
    // GO leads from IDLE to WALK with parameter 11, the second GO is skipped, and FAST leads on to
    // RUN with parameter 12. The result is 0 because no event was queued as pending.
    EXPECT_EQ(fsm.Control(), 0);
    EXPECT_EQ(fsm.Get_Current_State(), STATE_RUN);
    EXPECT_EQ(handler->Calls, (std::vector<std::string>{"1:11:d", "2:12"}));
    EXPECT_TRUE(fsm.Is_Queue_Empty());
}

TEST_F(FsmTest, StoppingTransitionLeavesTheRestQueued)
{
    fsm.Queue_Event(EVENT_HALT, nullptr, false);
    fsm.Queue_Event(EVENT_GO, nullptr, false);
    // -1 tells a stopping transition apart from a refusing callback, which gives 0. The state
    // stays IDLE although the transition names WALK, and the stopping event itself is used up.
    EXPECT_EQ(fsm.Control(), -1);
    EXPECT_EQ(fsm.Get_Current_State(), STATE_IDLE);
    EXPECT_EQ(Drain(fsm), std::vector<int>{EVENT_GO});
}

TEST_F(FsmTest, RefusingCallbackEndsTheDraining)
{
    fsm.Queue_Event(EVENT_REFUSE, nullptr, false);
    fsm.Queue_Event(EVENT_GO, nullptr, false);
    EXPECT_EQ(fsm.Control(), 0);
    EXPECT_EQ(fsm.Get_Current_State(), STATE_IDLE);
    EXPECT_EQ(handler->Calls, std::vector<std::string>{"refused 4"});
    // The refused event has left the queue and is not tried again; only what came after it
    // remains.
    EXPECT_EQ(Drain(fsm), std::vector<int>{EVENT_GO});
}

TEST_F(FsmTest, PendingEventThatTakesEffectIsAnsweredAndClearsTheQueue)
{
    // Gives WALK a refusing transition, so that the draining ends with an event still in the
    // queue.
    handler->Add_Transition(STATE_WALK, STATE_RUN, EVENT_REFUSE, FN_REFUSE, 0);
    fsm.Queue_Event(EVENT_GO, nullptr, true);
    fsm.Queue_Event(EVENT_REFUSE, nullptr, false);   // ends the draining
    fsm.Queue_Event(EVENT_STOP, nullptr, false);     // left over, then discarded
    // The result is the number of the pending event that took effect. GO had moved the machine to
    // WALK before the refusal, and that success is also why the leftover STOP is thrown away.
    EXPECT_EQ(fsm.Control(), EVENT_GO);
    EXPECT_EQ(fsm.Get_Current_State(), STATE_WALK);
    EXPECT_TRUE(fsm.Is_Queue_Empty());
    EXPECT_EQ(fsm.Get_Pending_Count(), 0);
}

TEST_F(FsmTest, WithoutPendingEventsTheRestStaysQueued)
{
    handler->Add_Transition(STATE_WALK, STATE_RUN, EVENT_REFUSE, FN_REFUSE, 0);
    fsm.Queue_Event(EVENT_GO, nullptr, false);
    fsm.Queue_Event(EVENT_REFUSE, nullptr, false);
    fsm.Queue_Event(EVENT_STOP, nullptr, false);
    // The same events as in the test before, but GO is not pending: nothing is reported and STOP
    // survives.
    EXPECT_EQ(fsm.Control(), 0);
    EXPECT_EQ(Drain(fsm), std::vector<int>{EVENT_STOP});
}

// A pending event waits while the machine is in a transitional state and is
// queued again, with the data of the event that ended it, once the machine
// is back in an ordinary one; it then runs as a plain event.
TEST_F(FsmTest, PendingEventWaitsOutATransitionalState)
{
    char data[] = "x";
    fsm.Queue_Event(EVENT_FAST, nullptr, false);   // IDLE -> TURNING (300)
    fsm.Queue_Event(EVENT_GO, nullptr, true);      // no transition from TURNING: dropped, still pending
    fsm.Queue_Event(EVENT_STOP, data, false);      // TURNING -> IDLE: GO is queued again
    // GO took effect in the end, but as a plain event after being queued again, so it is not
    // reported and the result is 0.
    EXPECT_EQ(fsm.Control(), 0);
    EXPECT_EQ(fsm.Get_Current_State(), STATE_WALK);
    EXPECT_EQ(handler->Calls, (std::vector<std::string>{"2:15", "3:16:x", "1:11:x"}));
    EXPECT_EQ(fsm.Get_Pending_Count(), 0);
}

TEST_F(FsmTest, FlushAndSetState)
{
    fsm.Queue_Event(EVENT_GO, nullptr, false);
    fsm.Flush_Queue();
    EXPECT_TRUE(fsm.Is_Queue_Empty());
    fsm.Set_State(STATE_RUN);
    EXPECT_EQ(fsm.Get_Current_State(), STATE_RUN);
    EXPECT_EQ(fsm.Get_Event_Handler(), handler);
    // Still 1 after Get_Event_Handler, so that call adds no reference and its result must not be
    // released.
    EXPECT_EQ(handler->Get_Ref_Count(), 1);
}

TEST(FsmPending, FullPendingListDropsTheNewest)
{
    Test_Handler *handler = new Test_Handler;
    Virtual_FSM_Class fsm(handler, STATE_IDLE);
    handler->Release();
    // Control is never called, so nothing leaves the pending list and the five extra events find
    // it full.
    for (int i = 0; i < Virtual_FSM_Class::PENDING_SIZE + 5; ++i)
        fsm.Queue_Event(EVENT_GO, nullptr, true);
    EXPECT_EQ(fsm.Get_Pending_Count(), Virtual_FSM_Class::PENDING_SIZE);
}

TEST(FsmPending, TransitionToAnEmptySlotStopsTheDraining)
{
    Test_Handler *handler = new Test_Handler;
    // The empty slot is accepted when the transition is added and matters only once the event is
    // handled. Control then acts as it does for a refusal: result 0 and no change of state.
    handler->Add_Transition(STATE_IDLE, STATE_RUN, EVENT_GO, 2, 0);   // slot 2 never filled
    Virtual_FSM_Class fsm(handler, STATE_IDLE);
    handler->Release();
    fsm.Queue_Event(EVENT_GO, nullptr, false);
    EXPECT_EQ(fsm.Control(), 0);
    EXPECT_EQ(fsm.Get_Current_State(), STATE_IDLE);
}

}  // namespace
