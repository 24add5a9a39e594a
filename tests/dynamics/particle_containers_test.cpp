/*
 * Checks a linked list with a cursor and a binary tree, both of which hold untyped pointers and
 * can take their nodes from a pool of fixed size. The tests store addresses of ints, so a result
 * can be checked by pointer or by value. Contents moves the list's cursor, so a test that inserts
 * after calling it has to place the cursor again, while Collect reads the tree through its node
 * links.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dynamics/particle_containers.h"

namespace {

int values[8] = {0, 1, 2, 3, 4, 5, 6, 7};

std::vector<int> Contents(dbDBASE &list)
{
    std::vector<int> out;
    for (tagdbNODE *n = list.dbGotoFirst(); n; n = n->next)
        out.push_back(*static_cast<int *>(n->data));
    return out;
}

TEST(ParticleList, DeletingTheOnlyNodeEmptiesTheList)
{
    dbDBASE *list = new dbDBASE();
    list->dbInsert(&values[1]);
    list->dbDelete();
    EXPECT_EQ(list->dbGotoFirst(), nullptr);
    EXPECT_EQ(list->dbGotoLast(), nullptr);
    EXPECT_EQ(list->dbGetCurrent(), nullptr);
    list->Release();
}

TEST(ParticleList, InsertGoesBeforeTheCursorAndAppendAfter)
{
    dbDBASE list(8);
    list.dbInsert(&values[3]);
    list.dbGotoFirst();
    // The cursor moves to the new node: 1 goes in before 3 and becomes current, so 2 lands after
    // it and gives 1, 2, 3. Had the cursor stayed on 3, the append would have given 1, 3, 2.
    list.dbInsert(&values[1]);
    list.dbAppend(&values[2]);
    list.dbGotoLast();
    list.dbAppend(&values[4]);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list.dbPush(&values[0])->data, &values[0]);
    EXPECT_EQ(*static_cast<int *>(list.dbPop()), 0);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3, 4}));
}

TEST(ParticleList, RemovingDataNotInTheListChangesNothing)
{
    dbDBASE list(4);
    list.dbInsert(&values[1]);
    list.dbAppend(&values[2]);
    list.dbRemoveObject(&values[5]);
    // A removal that finds nothing still clears the cursor, so it has to be placed again before
    // the next insert.
    EXPECT_EQ(list.dbGetCurrent(), nullptr);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2}));
    list.dbRemoveObject(&values[1]);
    EXPECT_EQ(Contents(list), (std::vector<int>{2}));
}

TEST(ParticleList, APoolOfThreeRefusesTheFourthAndReusesAFreedNode)
{
    dbDBASE list(3);
    tagdbNODE *first = list.dbInsert(&values[1]);
    ASSERT_NE(list.dbAppend(&values[2]), nullptr);
    ASSERT_NE(list.dbAppend(&values[3]), nullptr);
    EXPECT_EQ(list.dbAppend(&values[4]), nullptr);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3}));
    list.dbRemoveObject(&values[1]);
    list.dbGotoFirst();
    // One slot is free, the one that held 1, so the insert must return the same node address.
    EXPECT_EQ(list.dbInsert(&values[5]), first);
    EXPECT_EQ(Contents(list), (std::vector<int>{5, 2, 3}));
}

int StopOnSecond(tagdbNODE *, void *user)
{
    int &visits = *static_cast<int *>(user);
    return ++visits == 2 ? -1 : 0;
}

TEST(ParticleList, ForEveryNodeStopsWhenTheCallbackAnswersNegative)
{
    dbDBASE list(5);
    list.dbInsert(&values[1]);
    for (int i = 2; i <= 4; ++i)
        list.dbAppend(&values[i]);
    int visits = 0;
    tagdbNODE *first = list.dbForEveryNode(StopOnSecond, &visits);
    EXPECT_EQ(visits, 2);
    // The walk returns the list's first node, not the one where it stopped.
    EXPECT_EQ(first, list.dbGotoFirst());
    EXPECT_EQ(list.dbGetCurrent()->data, &values[1]);
}

TEST(ParticleList, PopOfTwoDetachesAChainAndLeavesTheRest)
{
    dbDBASE list(5);
    list.dbInsert(&values[1]);
    for (int i = 2; i <= 5; ++i)
        list.dbAppend(&values[i]);
    tagdbNODE *chain = list.dbPop(2);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->data, &values[1]);
    ASSERT_NE(chain->next, nullptr);
    EXPECT_EQ(chain->next->data, &values[2]);
    EXPECT_EQ(chain->next->next, nullptr);
    EXPECT_EQ(list.dbGotoFirst()->previous, nullptr);
    EXPECT_EQ(Contents(list), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(list.dbPop(0), nullptr);
    // The chain's pool slots are free again.
    list.dbGotoFirst();
    // Three of the five nodes are in use, so both inserts fit only if both popped nodes went back.
    // They reuse those nodes, which is why the chain is read before this point.
    EXPECT_NE(list.dbInsert(&values[6]), nullptr);
    EXPECT_NE(list.dbInsert(&values[7]), nullptr);
}

TEST(ParticleList, HeapNodeListsGrowWithoutLimit)
{
    dbDBASE list;
    list.dbInsert(&values[0]);
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(list.dbAppend(&values[i % 8]), nullptr);
    EXPECT_EQ(Contents(list).size(), 101u);
}

int Compare(void *a, void *b)
{
    return *static_cast<int *>(a) - *static_cast<int *>(b);
}

void Collect(tagdbBINARY_TREE_NODE *node, std::vector<int> &out)
{
    if (!node)
        return;
    // Larger keys lie to the right, so the order right, node, left gives descending keys.
    Collect(node->right, out);
    out.push_back(*static_cast<int *>(node->data));
    Collect(node->left, out);
}

TEST(ParticleTree, KeysComeOutLargestFirstAndEqualKeysGoLeft)
{
    dbBINARY_TREE_DBASE tree(4);
    int keys[4] = {5, 3, 8, 3};
    // The loop variable is a reference so that the tree stores addresses inside keys; the two 3s
    // can then be told apart by pointer.
    for (int &k : keys)
        ASSERT_NE(tree.dbInsert(&k, Compare), nullptr);
    int extra = 1;
    EXPECT_EQ(tree.dbInsert(&extra, Compare), nullptr);   // the pool is used up
    std::vector<int> order;
    Collect(tree.dbGotoRoot(), order);
    EXPECT_EQ(order, (std::vector<int>{8, 5, 3, 3}));
    tree.dbGotoRoot();
    ASSERT_NE(tree.dbGotoLeft(), nullptr);
    EXPECT_EQ(tree.dbGetCurrent()->data, &keys[1]);
    ASSERT_NE(tree.dbGotoLeft(), nullptr);
    EXPECT_EQ(tree.dbGetCurrent()->data, &keys[3]);   // the second 3, left of the first
    EXPECT_EQ(tree.dbGotoLeft(), nullptr);
    EXPECT_NE(tree.dbGotoPrevious(), nullptr);
}

TEST(ParticleTree, ResetRefillsThePoolFromItsStart)
{
    dbBINARY_TREE_DBASE tree(2);
    int a = 1, b = 2;
    tagdbBINARY_TREE_NODE *first = tree.dbInsert(&a, Compare);
    tree.dbInsert(&b, Compare);
    tree.Reset();
    EXPECT_EQ(tree.dbGotoRoot(), nullptr);
    // Both slots were taken, so this succeeds only because Reset gave them back, starting with the
    // first.
    EXPECT_EQ(tree.dbInsert(&b, Compare), first);
}

}   // namespace
