#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "util/dllist.h"
#include "util/fifo.h"
#include "util/single_list.h"

namespace lists_test {

namespace {

int p_item, q_item, r_item, x_item;
int *const p = &p_item;
int *const q = &q_item;
int *const r = &r_item;
int *const x = &x_item;

typedef Single_List_Class<int *> List;

// What Begin/Next yield from the start, without disturbing the test's
// expectations about the cursor afterwards.
std::vector<int *> Contents(List &list)
{
    std::vector<int *> out;
    for (int **slot = list.Begin(); slot; slot = list.Next())
        out.push_back(*slot);
    return out;
}

void Fill(List &list)
{
    list.Append(p);
    list.Append(q);
    list.Append(r);
}

TEST(SingleList, IteratesInOrderAndStaysAtTheEnd)
{
    List list;
    Fill(list);
    EXPECT_EQ(*list.Begin(), p);
    EXPECT_EQ(*list.Next(), q);
    EXPECT_EQ(*list.Next(), r);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
}

TEST(SingleList, EmptyListYieldsNothing)
{
    List list;
    EXPECT_EQ(list.Begin(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.ExtractCurrent(), nullptr);
    EXPECT_EQ(list.Find(p), nullptr);
}

TEST(SingleList, ExtractCurrentWhileIterating)
{
    struct Case {
        int steps;                   // Next calls after Begin before removing
        std::vector<int *> left;     // list afterwards
        int *following;              // what the next Next answers
    };
    const Case cases[] = {
        {0, {q, r}, q},   // removing the first: Next starts over at the new first
        {1, {p, r}, r},   // removing q: Next goes on with r
        {2, {p, q}, nullptr},
    };
    for (const Case &c : cases) {
        List list;
        Fill(list);
        list.Begin();
        for (int i = 0; i < c.steps; ++i)
            list.Next();
        list.ExtractCurrent();
        int **next = list.Next();
        EXPECT_EQ(next ? *next : nullptr, c.following) << "steps " << c.steps;
        EXPECT_EQ(Contents(list), c.left) << "steps " << c.steps;
    }
}

TEST(SingleList, RemovingEveryElementWhileIterating)
{
    List list;
    Fill(list);
    for (int **slot = list.Begin(); slot; slot = list.Next())
        list.ExtractCurrent();
    EXPECT_EQ(Contents(list), std::vector<int *>{});
    list.Append(x);   // First and Last were both cleared
    EXPECT_EQ(Contents(list), std::vector<int *>{x});
}

// Two removals in a row, and a removal after Next ran off the end, find the
// real link before the cursor rather than trusting a stale one.
TEST(SingleList, RepeatedExtractCurrentKeepsTheListWhole)
{
    List list;
    Fill(list);
    list.Begin();
    list.Next();
    list.Next();   // on r
    list.ExtractCurrent();   // r goes, cursor on q
    list.ExtractCurrent();   // q goes, cursor on p
    EXPECT_EQ(Contents(list), std::vector<int *>{p});

    List other;
    Fill(other);
    other.Begin();
    other.Next();
    other.Next();
    EXPECT_EQ(other.Next(), nullptr);   // cursor stays on r
    other.ExtractCurrent();
    EXPECT_EQ(Contents(other), (std::vector<int *>{p, q}));
    other.Append(x);
    EXPECT_EQ(Contents(other), (std::vector<int *>{p, q, x}));
}

TEST(SingleList, FindPutsTheCursorBackOnTheFirst)
{
    List list;
    Fill(list);
    int **slot = list.Find(q);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, q);
    EXPECT_EQ(*list.Next(), q);
    EXPECT_EQ(list.Find(x), nullptr);
    EXPECT_EQ(*list.Next(), p);   // cursor was cleared: Next starts over
}

TEST(SingleList, ExtractByValue)
{
    List list;
    Fill(list);
    EXPECT_EQ(list.Extract(x), nullptr);
    EXPECT_EQ(Contents(list), (std::vector<int *>{p, q, r}));

    Single_Link_Struct<int *> *before = list.Extract(q);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->Data, p);
    EXPECT_EQ(*list.Next(), r);

    EXPECT_EQ(list.Extract(p), nullptr);   // was the first: nothing before it
    EXPECT_EQ(list.Extract(r), nullptr);
    EXPECT_EQ(Contents(list), std::vector<int *>{});
    list.Append(x);
    EXPECT_EQ(Contents(list), std::vector<int *>{x});
}

TEST(SingleList, AddtopAndPurge)
{
    List list;
    list.Addtop(x);
    EXPECT_EQ(Contents(list), std::vector<int *>{x});
    list.Append(p);
    list.Addtop(q);
    EXPECT_EQ(Contents(list), (std::vector<int *>{q, x, p}));
    list.Purge();
    EXPECT_EQ(list.Begin(), nullptr);
    list.Append(r);
    EXPECT_EQ(Contents(list), std::vector<int *>{r});

    List *made = new List;
    made->Append(p);
    made->Release();
}

TEST(Fifo, PushWrapsAndRestartsTheCount)
{
    Fifo_Class<int *> fifo(3);
    fifo.Push(p);
    fifo.Push(q);
    EXPECT_EQ(fifo.Get_Amount(), 2);
    EXPECT_EQ(fifo.Data(0), p);
    EXPECT_EQ(fifo.Data(1), q);
    fifo.Push(r);   // reaches the end: starts over with a count of one
    EXPECT_EQ(fifo.Get_Amount(), 1);
    EXPECT_EQ(fifo.Data(0), p);
    EXPECT_EQ(fifo.Data(2), r);
    EXPECT_EQ(fifo.Data(3), p);    // past the end: slot 0
    EXPECT_EQ(fifo.Data(-1), p);
    fifo.Push(x);                  // written at slot 0
    EXPECT_EQ(fifo.Data(0), x);
    fifo.Flush();
    EXPECT_EQ(fifo.Get_Amount(), 0);
}

TEST(Fifo, UsesTheCallersBuffer)
{
    int *storage[4] = {};
    {
        Fifo_Class<int *> fifo(4, storage);
        fifo.Push(q);
        fifo.Push(r);
    }
    EXPECT_EQ(storage[0], q);
    EXPECT_EQ(storage[1], r);
}

// A node that reports its destruction.
class Node : public clsDNode<Node> {
public:
    Node(const char *name, std::vector<std::string> &gone) : clsDNode<Node>(name), Gone(gone) {}
    ~Node() override { Gone.push_back(Name); }

private:
    std::vector<std::string> &Gone;
};

class DLList : public ::testing::Test {
protected:
    std::vector<std::string> gone;
    clsDLList<Node> *list = new clsDLList<Node>;
    Node *a = new Node("a", gone);
    Node *b = new Node("b", gone);
    Node *c = new Node("c", gone);
};

TEST_F(DLList, InsertLinksBothWays)
{
    list->insert(a, nullptr);
    list->insert(c, a);
    list->insert(b, a);
    EXPECT_EQ(list->getCount(), 3);
    EXPECT_EQ(list->getHead(), a);
    EXPECT_EQ(list->getTail(), c);
    EXPECT_EQ(a->getNext(), b);
    EXPECT_EQ(b->getNext(), c);
    EXPECT_EQ(c->getPrev(), b);
    EXPECT_EQ(b->getPrev(), a);
    EXPECT_EQ(a->Get_Ref_Count(), 2);   // the creator's, handed over, and the list's
    delete list;
    EXPECT_EQ(gone, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(DLList, NodeHeldElsewhereSurvivesAndStaysConsistent)
{
    list->insert(c, nullptr);
    list->insert(b, nullptr);
    list->insert(a, nullptr);
    b->Add_Ref();
    delete list;
    EXPECT_EQ(gone, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(b->getNext(), nullptr);   // its neighbours unlinked themselves
    EXPECT_EQ(b->getPrev(), nullptr);
    EXPECT_EQ(b->Release(), 0);
}

TEST_F(DLList, NodeWithoutItsCreationReferenceIsReleasedOnce)
{
    list->insert(a, nullptr);
    a->Release();   // the creator kept and dropped its own reference
    b->Release();
    c->Release();
    delete list;
    EXPECT_EQ(gone, (std::vector<std::string>{"b", "c", "a"}));
}

}  // namespace

}  // namespace lists_test
