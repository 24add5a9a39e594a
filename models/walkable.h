// Walkable graphs: the nodes and links that mark where units may walk on or
// through a structure, one node per part of a small marker model, and the
// access node a structure hands the path planner. A graph owns its node
// array, each node its links and the graph its name; whether it owns a
// reference on its model depends on who built it (see the part tree's
// OwnsWalkableGraph). Main thread only.
#pragma once

#include <cstdint>

#include "math3d/math3d.h"
#include "math3d/vector3d.h"

class Hierarchy_Object_Class;

// The most nodes a graph takes: a model with more parts gets no nodes.
enum { WALKABLE_MAX_NODES = 2048 };

struct walkable_graph_node_struct {
    walkable_graph_node_struct() : Position(0, 0, 0), Link_Count(0), Index(0), Links(nullptr), Flag(false) {}
    ~walkable_graph_node_struct() { Clear_Links(); }
    walkable_graph_node_struct(const walkable_graph_node_struct &) = delete;
    walkable_graph_node_struct &operator=(const walkable_graph_node_struct &) = delete;

    // A copy of `count` indices (none for 0) in place of the current links.
    void Set_Links(const uint16_t *links, uint16_t count);
    void Clear_Links();

    Vector_3D_Class Position;   // the part's offset from its parent, or its world position once placed
    uint16_t Link_Count;
    uint16_t Index;             // the node's own place in the graph
    uint16_t *Links;            // nodes reachable from this one, or null
    bool Flag;                  // the path planner's; not read here
};

struct walkable_graph_struct {
    walkable_graph_struct() : Object(nullptr), Name(nullptr), Nodes(nullptr), Node_Count(0) {}
    // Frees the nodes and the name; the model's reference is its holder's.
    ~walkable_graph_struct();
    walkable_graph_struct(const walkable_graph_struct &) = delete;
    walkable_graph_struct &operator=(const walkable_graph_struct &) = delete;

    void Free_Nodes();

    Hierarchy_Object_Class *Object;   // the model whose parts give the nodes
    char *Name;                       // the graph file's name (strdup), or null
    walkable_graph_node_struct *Nodes;
    int32_t Node_Count;
};

// An access point of a walkable structure, filled by its GetAnchorNode.
struct walkable_node_struct {
    walkable_node_struct() : Flag(false), Value(0), Placement(), Link(nullptr) {}

    bool Flag;
    int32_t Value;
    Matrix_3D_Class Placement;
    float Extent;   // left for the structure that fills the node
    void *Link;
};
