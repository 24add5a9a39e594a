/*
 * Checks a balanced search tree through its tree class and through the node's static functions. In
 * most tests a Pool owns the records and items while the tree links nodes to them, and
 * Checked_Height walks the nodes to compare stored balance factors with real heights. Insert
 * answers null for a new key and the item already there for a known one; Delete and Search answer
 * the item or null. The last tests cover a root held outside any tree and the hooks that allocate
 * and release nodes.
 */
#include "util/avltree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

struct Record {
    int key;
};

// -1 when `other` sorts before `own`.
cmp_t Compare_Records(Record *own, Record *other)
{
    if (other->key < own->key)
        return MIN_CMP;
    return other->key > own->key ? MAX_CMP : EQ_CMP;
}

typedef Comparable<Record *> Item;
typedef AvlNode<Record *> Node;
typedef AvlTree<Record *> Tree;

// Records and items for keys 0 .. n-1, kept alive for a test.
class Pool {
public:
    // The records are sized at once and never added to, so the addresses given to the items stay
    // valid. Tests declare the Pool before the Tree so that the items outlive the nodes that refer
    // to them.
    explicit Pool(int n) : records(n)
    {
        for (int i = 0; i < n; ++i) {
            records[i].key = i;
            items.emplace_back(new Item(&records[i], Compare_Records));
        }
    }
    Item *operator[](int key) { return items[key].get(); }
    Record *record(int key) { return &records[key]; }

private:
    std::vector<Record> records;
    std::vector<std::unique_ptr<Item>> items;
};

// Height of a subtree; every balance factor is checked against the real
// heights on the way, and the keys must be in search order.
int Checked_Height(const Node *node, std::vector<int> &keys)
{
    if (!node)
        return 0;
    int left = Checked_Height(node->Subtree(LEFT), keys);
    // Taking the key between the two subtrees lists the keys in search order, which callers can
    // compare with the expected order.
    keys.push_back(node->Key()->key);
    int right = Checked_Height(node->Subtree(RIGHT), keys);
    // The factor is right height minus left, so a node with only a right child has 1.
    EXPECT_EQ(node->Balance, right - left) << "at key " << node->Key()->key;
    EXPECT_LE(std::abs(right - left), 1) << "at key " << node->Key()->key;
    return 1 + std::max(left, right);
}

std::vector<int> Checked_Keys(const Node *root)
{
    std::vector<int> keys;
    Checked_Height(root, keys);
    return keys;
}

TEST(AvlBalanceTests, TakeTheValueAs16Bits)
{
    const struct {
        int value;
        int left;
        int right;
    } cases[] = {
        {-2, 1, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 1},
        {0x10000 - 2, 1, 0},   // 0xFFFE is -2 as 16 bits
        {0x10002, 0, 1},
    };
    for (const auto &c : cases) {
        // check_value answers 1 for -2, too deep on the left, and check_value2 answers 1 for 2,
        // too deep on the right; neither reacts to the values from -1 to 1.
        EXPECT_EQ(check_value(c.value), c.left) << c.value;
        EXPECT_EQ(check_value2(c.value), c.right) << c.value;
    }
}

TEST(AvlTree, AscendingInsertsMakeAPerfectTree)
{
    Pool pool(8);
    Tree tree;
    // Rising keys would make a chain of 7 without rotations; balanced, 7 nodes fill exactly 3
    // levels, so every factor is 0.
    for (int key = 1; key <= 7; ++key)
        EXPECT_EQ(tree.Insert(pool[key]), nullptr);
    Node *root = tree.GetRoot();
    EXPECT_EQ(root->Key()->key, 4);
    EXPECT_EQ(root->Subtree(LEFT)->Key()->key, 2);
    EXPECT_EQ(root->Subtree(RIGHT)->Key()->key, 6);
    std::vector<int> keys;
    EXPECT_EQ(Checked_Height(root, keys), 3);
    EXPECT_EQ(keys, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    for (Node *n : {root, root->Subtree(LEFT), root->Subtree(RIGHT)})
        EXPECT_EQ(n->Balance, 0);
}

TEST(AvlTree, DuplicateKeyAnswersTheItemPresent)
{
    Pool pool(4);
    Tree tree;
    for (int key : {2, 1, 3})
        tree.Insert(pool[key]);
    // A separate record with an equal key: the tree must go by the key, not the address, and keep
    // its own item.
    Record same = {3};
    Item duplicate(&same, Compare_Records);
    EXPECT_EQ(tree.Insert(&duplicate), pool[3]);
    EXPECT_EQ(Checked_Keys(tree.GetRoot()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(tree.Search(&same, EQ_CMP), pool[3]);
}

TEST(AvlTree, SearchModes)
{
    Pool pool(5);
    Tree tree;
    EXPECT_EQ(tree.Search(pool.record(0), MIN_CMP), nullptr);
    for (int key : {3, 1, 2})
        tree.Insert(pool[key]);
    // MIN_CMP and MAX_CMP go to an end of the tree and need no key.
    EXPECT_EQ(tree.Search(nullptr, MIN_CMP), pool[1]);
    EXPECT_EQ(tree.Search(nullptr, MAX_CMP), pool[3]);
    EXPECT_EQ(tree.Search(pool.record(2), EQ_CMP), pool[2]);
    EXPECT_EQ(tree.Search(pool.record(4), EQ_CMP), nullptr);
    EXPECT_EQ(tree.Delete(pool.record(4), EQ_CMP), nullptr);
}

TEST(AvlTree, DeletingTheSmallestYieldsAscendingOrderAndStaysBalanced)
{
    const int n = 100;
    Pool pool(n);
    Tree tree;
    std::mt19937 random(7);
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    for (int key : order)
        tree.Insert(pool[key]);
    for (int expected = 0; expected < n; ++expected) {
        Item *item = tree.Delete(nullptr, MIN_CMP);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Key()->key, expected);
        // Checked_Keys also tests the balance of each remaining node, so every single deletion is
        // verified.
        EXPECT_EQ(Checked_Keys(tree.GetRoot()).size(), static_cast<size_t>(n - expected - 1));
    }
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_EQ(tree.Delete(nullptr, MIN_CMP), nullptr);
}

// Random inserts and deletes, checked after every step against an ordered
// set: same keys in the same order, and every balance factor true.
TEST(AvlTree, ManyInsertsAndDeletesMatchAReference)
{
    const int keys = 400;
    Pool pool(keys);
    Tree tree;
    std::set<int> reference;
    std::mt19937 random(12345);
    for (int step = 0; step < 4000; ++step) {
        int key = static_cast<int>(random() % keys);
        int action = static_cast<int>(random() % 10);
        // About half of the steps insert, three in ten delete by key, one in ten deletes the
        // largest and the rest look up the smallest.
        if (action < 5) {
            Item *found = tree.Insert(pool[key]);
            EXPECT_EQ(found != nullptr, reference.count(key) == 1);
            reference.insert(key);
        } else if (action < 8) {
            Item *removed = tree.Delete(pool.record(key), EQ_CMP);
            // The reference is asked before its own erase, as it must still show the state the
            // tree was in.
            EXPECT_EQ(removed, reference.count(key) ? pool[key] : nullptr);
            reference.erase(key);
        } else if (action == 8 && !reference.empty()) {
            EXPECT_EQ(tree.Delete(nullptr, MAX_CMP), pool[*reference.rbegin()]);
            reference.erase(std::prev(reference.end()));
        } else if (!reference.empty()) {
            EXPECT_EQ(tree.Search(nullptr, MIN_CMP), pool[*reference.begin()]);
        }
        std::vector<int> keys_now = Checked_Keys(tree.GetRoot());
        ASSERT_EQ(keys_now, std::vector<int>(reference.begin(), reference.end())) << "step " << step;
    }
}

TEST(AvlTree, DeleteNextDrainsLeavesFirst)
{
    Pool pool(4);
    Tree tree;
    for (int key : {2, 1, 3})
        tree.Insert(pool[key]);
    // The root is 2, so the order is left leaf, right leaf, root, which is not key order.
    EXPECT_EQ(tree.DeleteNext(), pool[1]);
    EXPECT_EQ(tree.DeleteNext(), pool[3]);
    EXPECT_EQ(tree.DeleteNext(), pool[2]);
    EXPECT_EQ(tree.DeleteNext(), nullptr);
    EXPECT_TRUE(tree.IsEmpty());
}

TEST(AvlTree, DeleteNextDrainsALargeTreeCompletely)
{
    Pool pool(64);
    Tree tree;
    for (int key = 0; key < 64; ++key)
        tree.Insert(pool[key]);
    std::set<int> seen;
    while (Item *item = tree.DeleteNext())
        seen.insert(item->Key()->key);
    EXPECT_EQ(seen.size(), 64u);
}

// The tactic registry keeps a bare root and works on it with the node's
// static operations.
TEST(AvlNode, OperationsOnARootOfTheCallersOwn)
{
    Pool pool(6);
    Tree owner;   // plain new and delete for the nodes
    // The nodes hang from this pointer and not from owner, so the test has to free them with
    // ReleaseNode. Insert and Delete change the pointer when another node comes to the top.
    Node *root = nullptr;
    for (int key : {5, 3, 1, 4})
        EXPECT_EQ(Node::Insert(pool[key], root), nullptr);
    EXPECT_EQ(Node::Search(pool.record(4), root), pool[4]);
    // After 5, 3, 1 a rotation has put 3 on top, and 4 went below 5, so this removes a root with
    // two children.
    EXPECT_EQ(Node::Delete(pool.record(3), root), pool[3]);
    EXPECT_EQ(Checked_Keys(root), (std::vector<int>{1, 4, 5}));
    Tree::ReleaseNode(root);
}

// A key type of its own, so that its class-wide hooks touch no other test.
struct Pooled_Record {
    int key;
};
typedef AvlNode<Pooled_Record *> Pooled_Node;

cmp_t Compare_Pooled(Pooled_Record *own, Pooled_Record *other)
{
    return other->key < own->key ? MIN_CMP : (other->key > own->key ? MAX_CMP : EQ_CMP);
}

int allocated = 0;
std::vector<Pooled_Node *> handed_back;

Pooled_Node *Allocate_Pooled(Comparable<Pooled_Record *> *item)
{
    ++allocated;
    return new Pooled_Node(item);
}

void Release_Pooled(Pooled_Node *node)
{
    // The node is kept and not deleted, so the test can compare its address and has to delete it
    // later.
    handed_back.push_back(node);
}

TEST(AvlTree, CustomHooksServeTheNodes)
{
    std::vector<Pooled_Record> records = {{1}, {2}, {3}};
    std::vector<Comparable<Pooled_Record *>> items;
    for (auto &r : records)
        items.emplace_back(&r, Compare_Pooled);
    std::vector<Pooled_Node *> all;
    {
        AvlTree<Pooled_Record *> tree(Allocate_Pooled, Release_Pooled);
        for (auto &item : items)
            tree.Insert(&item);
        EXPECT_EQ(allocated, 3);
        // The nodes are noted while all are linked: all[0] holds 2, all[1] holds 1 and all[2]
        // holds 3.
        all = {tree.GetRoot(), tree.GetRoot()->Subtree(LEFT), tree.GetRoot()->Subtree(RIGHT)};
        EXPECT_EQ(tree.Delete(&records[0]), &items[0]);
        ASSERT_EQ(handed_back.size(), 1u);
        EXPECT_EQ(handed_back[0], all[1]);
    }
    // Destroying the tree hands only the root to the release hook.
    ASSERT_EQ(handed_back.size(), 2u);
    EXPECT_EQ(handed_back[1], all[0]);

    // With the hook cleared, deleting the root also deletes its right child and does not hand it
    // back. The node of record 1 was unlinked by Delete, so it needs its own delete.
    AvlTree<Pooled_Record *>::CustomRelease = nullptr;
    delete all[1];
    delete all[0];   // its right child goes with it
    handed_back.clear();
}

}  // namespace
