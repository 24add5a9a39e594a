// Walkable graphs of part trees: nodes built from a marker model, copies
// owned by placed objects, borrowed graphs, and node placement in the world.
#include "models/walkable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/mt7_assert.h"
#include "host/mt7_log.h"
#include "models/hierobj.h"

namespace {

const char *const WALKABLE_UNIT = "walkable";

// The parts of `first`, its following siblings and their descendants, with
// the depth limit of the part-tree walks (`level` is the chain's depth).
int Count_Parts(Hierarchy_Object_Class *first, int level)
{
    int n = 0;
    for (Hierarchy_Object_Class *d = first; d; d = d->Get_Sibling()) {
        MT7_ASSERT_MSG(level < HIERARCHY_MAX_DEPTH, WALKABLE_UNIT, "Count < 24");
        n += 1 + Count_Parts(d->Get_Child(), level + 1);
    }
    return n;
}

// The model's root and its descendants in the order of Get_Linear_Array;
// empty (and logged) when there are more than a graph takes.
std::vector<Hierarchy_Object_Class *> List_Parts(Hierarchy_Object_Class *model)
{
    const int count = 1 + Count_Parts(model->Get_Child(), 1);
    if (count > WALKABLE_MAX_NODES) {
        mt7_log(MT7_LOG_ERROR, "walkable graph: the model has %d parts, more than %d", count, WALKABLE_MAX_NODES);
        return {};
    }
    // The list has room for every part: the default room of a linear list
    // is that of an animated tree, far below what a graph takes.
    std::vector<Hierarchy_Object_Class *> parts(static_cast<size_t>(count));
    parts.resize(static_cast<size_t>(model->Get_Linear_Array(parts.data(), nullptr, count)));
    return parts;
}

}  // namespace

void walkable_graph_node_struct::Set_Links(const uint16_t *links, uint16_t count)
{
    Clear_Links();
    if (!links || count == 0)
        return;
    Links = new uint16_t[count];
    std::copy(links, links + count, Links);
    Link_Count = count;
}

void walkable_graph_node_struct::Clear_Links()
{
    delete[] Links;
    Links = nullptr;
    Link_Count = 0;
}

walkable_graph_struct::~walkable_graph_struct()
{
    Free_Nodes();
    free(Name);
}

void walkable_graph_struct::Free_Nodes()
{
    delete[] Nodes;
    Nodes = nullptr;
    Node_Count = 0;
}

void Hierarchy_Object_Class::InitWalkableGraph(walkable_graph_struct &graph)
{
    if (!graph.Object)
        return;
    const std::vector<Hierarchy_Object_Class *> parts = List_Parts(graph.Object);
    graph.Free_Nodes();
    if (parts.empty())
        return;
    graph.Node_Count = static_cast<int32_t>(parts.size());
    graph.Nodes = new walkable_graph_node_struct[parts.size()];
    for (size_t i = 0; i < parts.size(); i++) {
        graph.Nodes[i].Position = parts[i]->Transform.Position();
        graph.Nodes[i].Index = static_cast<uint16_t>(i);
    }
}

void Hierarchy_Object_Class::SetWalkableGraph(walkable_graph_struct &source)
{
    if (!source.Object)
        return;
    // The copy is made before the current graph goes, so that an object may
    // be given a copy of its own graph.
    walkable_graph_struct *graph = new walkable_graph_struct();
    graph->Object = source.Object;
    graph->Object->Add_Ref();
    InitWalkableGraph(*graph);
    if (source.Name)
        graph->Name = strdup(source.Name);
    const int32_t count = source.Nodes ? std::min(source.Node_Count, graph->Node_Count) : 0;
    for (int32_t i = 0; i < count; i++) {
        const walkable_graph_node_struct &from = source.Nodes[i];
        walkable_graph_node_struct &to = graph->Nodes[i];
        to.Index = from.Index;
        to.Position = from.Position;
        to.Set_Links(from.Links, from.Link_Count);
    }
    DestroyWalkableGraph();
    WalkableGraph = graph;
    OwnsWalkableGraph = true;
}

void Hierarchy_Object_Class::AssignWalkableGraph(walkable_graph_struct *graph)
{
    if (!graph || !graph->Object || graph == WalkableGraph)
        return;
    // A graph this object built would be lost once it points elsewhere.
    DestroyWalkableGraph();
    WalkableGraph = graph;
    OwnsWalkableGraph = false;
}

void Hierarchy_Object_Class::TransformWalkableGraph()
{
    if (!WalkableGraph || !OwnsWalkableGraph || !WalkableGraph->Object)
        return;
    Hierarchy_Object_Class *model = WalkableGraph->Object;
    model->Transform = Transform;
    // Every part gets an entry, in the order of the nodes; the root's own
    // siblings, if any, come after its descendants and have no node.
    std::vector<PREMATRIX> table(WALKABLE_MAX_NODES);
    const int entries = model->SetPreMatrixTable(table.data(), Identity_Matrix, false, WALKABLE_MAX_NODES);
    const int count = std::min(entries, WalkableGraph->Node_Count);
    for (int i = 0; i < count; i++)
        WalkableGraph->Nodes[i].Position = table[i].Matrix.Position();
}

void Hierarchy_Object_Class::DestroyWalkableGraph()
{
    if (WalkableGraph && OwnsWalkableGraph) {
        if (WalkableGraph->Object)
            WalkableGraph->Object->Release();
        delete WalkableGraph;
    }
    WalkableGraph = nullptr;
    OwnsWalkableGraph = false;
}
