/*
 * Checks the walkable graphs that objects carry: nodes made from the parts of a model, then placed
 * where the carrying object stands. InitWalkableGraph fills a graph whose Object is already set;
 * SetWalkableGraph gives an object its own copy, while AssignWalkableGraph makes it point at the
 * caller's graph. TransformWalkableGraph comes last and moves the nodes of an owned copy only. The
 * tests follow ownership through the model's reference count, which a copy raises by one and a
 * borrowed graph leaves alone.
 */
#include "models/walkable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../support/log_capture.h"
#include "models/hierobj.h"

namespace {

// The new part starts with one reference. Naming a parent here is not the whole link: the callers
// also hang the part in the tree with Set_Child or Set_Sibling.
Hierarchy_Object_Class *Part(Hierarchy_Object_Class *parent, const char *name, double x, double y, double z)
{
    Hierarchy_Object_Class *p = parent ? new Hierarchy_Object_Class(parent, name) : new Hierarchy_Object_Class(name);
    p->Transform.p[0] = x;
    p->Transform.p[1] = y;
    p->Transform.p[2] = z;
    return p;
}

// marker (1 0 0) -> a (0 2 0) -> c (0 0 3), and a's sibling b (4 0 0). a
// is turned a quarter about y, which lays c's offset along -x. In the order
// of Get_Linear_Array: marker, a, c, b.
Hierarchy_Object_Class *Marker_Model()
{
    Hierarchy_Object_Class *root = Part(nullptr, "marker", 1, 0, 0);
    Hierarchy_Object_Class *a = Part(root, "a", 0, 2, 0);
    // Replaces the whole transform that Part filled in, so the offset (0, 2, 0) has to be given
    // again with the turn.
    a->Transform = Matrix_3D_Class(M_PI / 2, 0, 0, Vector_3D_Class(0, 2, 0));
    Hierarchy_Object_Class *b = Part(root, "b", 4, 0, 0);
    Hierarchy_Object_Class *c = Part(a, "c", 0, 0, 3);
    // A part's child is walked before its sibling, which puts c ahead of b although b was made
    // first.
    root->Set_Child(a);
    a->Set_Sibling(b);
    a->Set_Child(c);
    return root;
}

// Compares within a tolerance because M_PI / 2 is not an exact quarter turn, so turned offsets
// carry tiny rounding errors.
void Expect_At(const Vector_3D_Class &v, double x, double y, double z)
{
    EXPECT_NEAR(v.x, x, 1e-9);
    EXPECT_NEAR(v.y, y, 1e-9);
    EXPECT_NEAR(v.z, z, 1e-9);
}

// A graph read as the world's reader reads one: the model, its nodes and
// node 0 linked to 1 and 3.
struct Read_Graph {
    Read_Graph() : Model(Marker_Model())
    {
        // Object must be set before InitWalkableGraph, which makes no nodes without it. The graph
        // takes no reference of its own here: the one released in the destructor is the model's
        // first.
        Graph.Object = Model;
        Graph.Name = strdup("bridge.wkg");
        Hierarchy_Object_Class::InitWalkableGraph(Graph);
        const uint16_t links[] = {1, 3};
        // Nodes is null when no nodes were made; the guard lets a test report the wrong count
        // instead of crashing here.
        if (Graph.Node_Count > 0)
            Graph.Nodes[0].Set_Links(links, 2);
    }
    ~Read_Graph() { Model->Release(); }
    Hierarchy_Object_Class *Model;
    walkable_graph_struct Graph;
};

} // namespace

TEST(Walkable, InitGivesOneNodePerPartAtItsOffset)
{
    Read_Graph r;
    ASSERT_EQ(r.Graph.Node_Count, 4);
    const char *names[] = {"marker", "a", "c", "b"};
    // Each part's own offset, not yet combined with its parents' transforms: c is still at (0, 0,
    // 3) although a is turned. TransformWalkableGraph does the combining later.
    const double offsets[4][3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {4, 0, 0}};
    Hierarchy_Object_Class *parts[8];
    ASSERT_EQ(r.Model->Get_Linear_Array(parts), 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(parts[i]->Name, names[i]);
        EXPECT_EQ(r.Graph.Nodes[i].Index, i);
        Expect_At(r.Graph.Nodes[i].Position, offsets[i][0], offsets[i][1], offsets[i][2]);
        EXPECT_FALSE(r.Graph.Nodes[i].Flag);
    }
    // Only node 0 was given links, so the others must have a null list and a zero count.
    EXPECT_EQ(r.Graph.Nodes[1].Link_Count, 0);
    EXPECT_EQ(r.Graph.Nodes[1].Links, nullptr);
}

TEST(Walkable, InitWithoutModelDoesNothing)
{
    walkable_graph_struct graph;
    Hierarchy_Object_Class::InitWalkableGraph(graph);
    EXPECT_EQ(graph.Node_Count, 0);
    EXPECT_EQ(graph.Nodes, nullptr);
}

TEST(Walkable, SetGivesAnIndependentOwnedCopy)
{
    Hierarchy_Object_Class *bridge = new Hierarchy_Object_Class("bridge");
    {
        Read_Graph r;
        bridge->SetWalkableGraph(r.Graph);
        // One reference is held by the source and one by the copy. When the block ends the source
        // gives up its own, and the copy alone keeps the model alive.
        EXPECT_EQ(r.Model->Get_Ref_Count(), 2);
    }
    // The source and its model's first reference are gone; the copy stands.
    walkable_graph_struct *g = bridge->GetWalkableGraph();
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->Object, nullptr);
    EXPECT_STREQ(g->Name, "bridge.wkg");
    ASSERT_EQ(g->Node_Count, 4);
    ASSERT_EQ(g->Nodes[0].Link_Count, 2);
    EXPECT_EQ(g->Nodes[0].Links[0], 1);
    EXPECT_EQ(g->Nodes[0].Links[1], 3);
    EXPECT_EQ(g->Nodes[2].Links, nullptr);
    EXPECT_EQ(g->Object->Get_Ref_Count(), 1);
    bridge->Release();
}

TEST(Walkable, SetWithSourceWithoutModelKeepsTheGraph)
{
    Read_Graph r;
    Hierarchy_Object_Class *bridge = new Hierarchy_Object_Class("bridge");
    bridge->SetWalkableGraph(r.Graph);
    walkable_graph_struct *before = bridge->GetWalkableGraph();
    // It has no Object, so setting it must be ignored and leave the very same graph in place, not
    // a new copy.
    walkable_graph_struct empty;
    bridge->SetWalkableGraph(empty);
    EXPECT_EQ(bridge->GetWalkableGraph(), before);
    bridge->Release();
}

TEST(Walkable, SetWithItsOwnGraphCopiesBeforeFreeing)
{
    Read_Graph r;
    Hierarchy_Object_Class *bridge = new Hierarchy_Object_Class("bridge");
    bridge->SetWalkableGraph(r.Graph);
    // The source is the graph about to be replaced; freeing it first would leave nothing to copy.
    // The count of 2 below shows that the new copy took a reference and the old one gave its own
    // back.
    bridge->SetWalkableGraph(*bridge->GetWalkableGraph());
    walkable_graph_struct *g = bridge->GetWalkableGraph();
    ASSERT_EQ(g->Node_Count, 4);
    EXPECT_EQ(g->Nodes[0].Link_Count, 2);
    EXPECT_STREQ(g->Name, "bridge.wkg");
    EXPECT_EQ(r.Model->Get_Ref_Count(), 2);
    bridge->Release();
    EXPECT_EQ(r.Model->Get_Ref_Count(), 1);
}

TEST(Walkable, TransformPlacesNodesInTheWorld)
{
    Read_Graph r;
    Hierarchy_Object_Class *bridge = new Hierarchy_Object_Class("bridge");
    bridge->Transform.p[0] = 10;
    bridge->Transform.p[2] = 5;
    bridge->SetWalkableGraph(r.Graph);
    bridge->TransformWalkableGraph();
    walkable_graph_struct *g = bridge->GetWalkableGraph();
    // The model stands where the bridge stands: its root's offset is gone.
    Expect_At(g->Nodes[0].Position, 10, 0, 5);
    Expect_At(g->Nodes[1].Position, 10, 2, 5);
    // Bridge (10, 0, 5) plus a's (0, 2, 0) gives (10, 2, 5); a's turn makes c's (0, 0, 3) into
    // (-3, 0, 0), so c lands at x = 10 - 3 = 7.
    Expect_At(g->Nodes[2].Position, 7, 2, 5);
    Expect_At(g->Nodes[3].Position, 14, 0, 5);
    bridge->Release();
}

TEST(Walkable, SinglePartModelGivesOneNode)
{
    Hierarchy_Object_Class *model = Part(nullptr, "spot", 3, 4, 5);
    walkable_graph_struct graph;
    graph.Object = model;
    Hierarchy_Object_Class::InitWalkableGraph(graph);
    ASSERT_EQ(graph.Node_Count, 1);
    Expect_At(graph.Nodes[0].Position, 3, 4, 5);
    Hierarchy_Object_Class *tower = Part(nullptr, "tower", -1, 0, 2);
    tower->SetWalkableGraph(graph);
    tower->TransformWalkableGraph();
    // The only part is the root, so its own offset (3, 4, 5) gives way entirely to the tower's
    // position.
    Expect_At(tower->GetWalkableGraph()->Nodes[0].Position, -1, 0, 2);
    tower->Release();
    model->Release();
}

TEST(Walkable, BorrowedGraphIsNeitherMovedNorFreed)
{
    Read_Graph r;
    Hierarchy_Object_Class *bridge = new Hierarchy_Object_Class("bridge");
    // A height none of the model's parts has, so that any move shows: a's node would go from y = 2
    // to 52.
    bridge->Transform.p[1] = 50;
    bridge->AssignWalkableGraph(&r.Graph);
    EXPECT_EQ(bridge->GetWalkableGraph(), &r.Graph);
    bridge->TransformWalkableGraph();
    Expect_At(r.Graph.Nodes[1].Position, 0, 2, 0);
    Expect_At(r.Model->Transform.Position(), 1, 0, 0);
    // Neither a null pointer nor a graph without a model replaces the graph already borrowed.
    bridge->AssignWalkableGraph(nullptr);
    EXPECT_EQ(bridge->GetWalkableGraph(), &r.Graph);
    walkable_graph_struct empty;
    bridge->AssignWalkableGraph(&empty);
    EXPECT_EQ(bridge->GetWalkableGraph(), &r.Graph);
    bridge->Release();
    // Still whole after the borrower is gone.
    EXPECT_EQ(r.Graph.Node_Count, 4);
    EXPECT_EQ(r.Graph.Nodes[0].Link_Count, 2);
    EXPECT_EQ(r.Model->Get_Ref_Count(), 1);
}

TEST(Walkable, BorrowingFreesAGraphTheObjectOwned)
{
    Read_Graph r, other;
    Hierarchy_Object_Class *bridge = new Hierarchy_Object_Class("bridge");
    bridge->SetWalkableGraph(r.Graph);
    EXPECT_EQ(r.Model->Get_Ref_Count(), 2);
    // Borrowing drops the owned copy, and with it the copy's reference to the first model: the
    // count falls from 2 to 1.
    bridge->AssignWalkableGraph(&other.Graph);
    EXPECT_EQ(r.Model->Get_Ref_Count(), 1);
    EXPECT_EQ(bridge->GetWalkableGraph(), &other.Graph);
    bridge->Release();
}

// A root and `children` parts under it, child i at x = i + 1: one part
// more than `children` in all.
Hierarchy_Object_Class *Flat_Model(int children)
{
    Hierarchy_Object_Class *root = Part(nullptr, "big", 0, 0, 0);
    Hierarchy_Object_Class *last = nullptr;
    for (int i = 0; i < children; i++) {
        Hierarchy_Object_Class *p = Part(root, "p", i + 1, 0, 0);
        // The first part becomes the root's child and each later one the sibling of the part
        // before, so the walk meets them in order of i.
        if (last)
            last->Set_Sibling(p);
        else
            root->Set_Child(p);
        last = p;
    }
    return root;
}

// A graph takes as many nodes as its model has parts, up to its own limit,
// well past the 256 parts that other walks of a part tree list.
TEST(Walkable, ModelOfManyPartsGivesANodeToEach)
{
    for (int parts : {257, 300, static_cast<int>(WALKABLE_MAX_NODES)}) {
        // The root counts as a part, hence one child fewer. With 257 parts the last node has index
        // 256 and, being child 255, stands at x = 256.
        Hierarchy_Object_Class *root = Flat_Model(parts - 1);
        walkable_graph_struct graph;
        graph.Object = root;
        Hierarchy_Object_Class::InitWalkableGraph(graph);
        EXPECT_EQ(graph.Node_Count, parts);
        // Keeps a wrong count from turning into a read past the end of Nodes.
        if (graph.Node_Count == parts) {
            EXPECT_EQ(graph.Nodes[parts - 1].Index, parts - 1);
            Expect_At(graph.Nodes[parts - 1].Position, parts - 1, 0, 0);
        }
        // Placed on an object standing at (0, 0, 10), every node is moved.
        Hierarchy_Object_Class *bridge = Part(nullptr, "bridge", 0, 0, 10);
        bridge->SetWalkableGraph(graph);
        bridge->TransformWalkableGraph();
        const walkable_graph_struct *placed = bridge->GetWalkableGraph();
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->Node_Count, parts);
        if (placed->Node_Count == parts)
            Expect_At(placed->Nodes[parts - 1].Position, parts - 1, 0, 10);
        bridge->Release();
        root->Release();
    }
}

TEST(Walkable, ModelWithTooManyPartsGivesNoNodes)
{
    // As many children as the limit, plus the root, is one part too many. The graph must then stay
    // empty, not be cut to the limit, and something must be logged.
    Hierarchy_Object_Class *root = Flat_Model(WALKABLE_MAX_NODES);
    walkable_graph_struct graph;
    graph.Object = root;
    Log_Capture log;
    Hierarchy_Object_Class::InitWalkableGraph(graph);
    EXPECT_EQ(graph.Node_Count, 0);
    EXPECT_EQ(graph.Nodes, nullptr);
    EXPECT_FALSE(log.Lines.empty());
    root->Release();
}

TEST(Walkable, DefaultQueriesAnswerNoAndTouchNothing)
{
    Hierarchy_Object_Class *part = new Hierarchy_Object_Class("wall");
    Vector_3D_Class at(1, 2, 3);
    EXPECT_FALSE(part->IsWalkable(at));
    walkable_node_struct node;
    // A marker value: a query that answers no must leave the caller's node, and in the overload
    // taking a pointer the pointer too, as they were.
    node.Value = 7;
    EXPECT_FALSE(part->GetAnchorNode(node, at));
    EXPECT_EQ(node.Value, 7);
    walkable_node_struct *pointer = &node;
    EXPECT_FALSE(part->GetAnchorNode(pointer, at));
    EXPECT_EQ(pointer, &node);
    EXPECT_EQ(part->GetWalkableGraph(), nullptr);
    part->Release();
}

TEST(Walkable, AccessNodeStartsEmpty)
{
    walkable_node_struct node;
    EXPECT_FALSE(node.Flag);
    EXPECT_EQ(node.Value, 0);
    EXPECT_EQ(node.Link, nullptr);
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(node.Placement.m[r][k], r == k ? 1.0 : 0.0);
}

TEST(Walkable, SiblingsOfTheModelRootGetNoNodes)
{
    Read_Graph r;
    Hierarchy_Object_Class *extra = Part(nullptr, "extra", 9, 9, 9);
    // The walk starts at the model's root and leaves out the root's own siblings; counting this
    // one would make five nodes.
    r.Model->Set_Sibling(extra);
    walkable_graph_struct graph;
    graph.Object = r.Model;
    Hierarchy_Object_Class::InitWalkableGraph(graph);
    EXPECT_EQ(graph.Node_Count, 4);
    Hierarchy_Object_Class *bridge = new Hierarchy_Object_Class("bridge");
    bridge->SetWalkableGraph(graph);
    bridge->TransformWalkableGraph();
    ASSERT_EQ(bridge->GetWalkableGraph()->Node_Count, 4);
    // The bridge stands at the origin and takes the place of the root's offset, so b comes out at
    // its own (4, 0, 0).
    Expect_At(bridge->GetWalkableGraph()->Nodes[3].Position, 4, 0, 0);
    bridge->Release();
}

TEST(WalkableDeathTest, ModelDeeperThanTheWalksIsFatal)
{
    Hierarchy_Object_Class *root = Part(nullptr, "deep", 0, 0, 0);
    Hierarchy_Object_Class *last = root;
    // The root is level 1, so the chain ends one level deeper than HIERARCHY_MAX_DEPTH.
    for (int level = 2; level <= HIERARCHY_MAX_DEPTH + 1; level++) {
        Hierarchy_Object_Class *p = Part(last, "p", 0, 1, 0);
        last->Set_Child(p);
        last = p;
    }
    walkable_graph_struct graph;
    graph.Object = root;
    // The call runs in a child process, so this process goes on with its tree whole and can
    // release it. The text need only occur somewhere in the child's error output.
    EXPECT_DEATH(Hierarchy_Object_Class::InitWalkableGraph(graph), "Count < 24");
    root->Release();
}
