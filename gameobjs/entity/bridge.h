// Bridge_Class: a stationary unit that units walk across. On its first
// frame it builds a small walkable graph: an end node at each of its model
// parts "HP1" and "HP2", each with three approach points in front of it and
// a link to the other end. It answers whether a point is on it and which end
// anchors a point, so that path following leads units onto it. Main thread.
#pragma once

#include "gameobjs/entity/entity.h"
#include "models/walkable.h"

class Bridge_Class : public Entity_Class {
public:
    Bridge_Class(char *name, char *buffer, char **buffers);
    ~Bridge_Class() override;

    void Simulate(double dt) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    void Submit_Geometry(PREMATRIX *table, int count, Camera_Class &camera) override;
    using Entity_Class::Submit_Geometry;
    // May move `p` onto an end node when it stands in that end's square.
    bool IsWalkable(Vector_3D_Class &p) override;
    bool GetAnchorNode(walkable_node_struct &out, Vector_3D_Class &p) override;
    bool GetAnchorNode(walkable_node_struct *&out, Vector_3D_Class &p) override;
    void Death() override;

    // The width from the model's box; the constructor takes it from the
    // definition's model.
    void Measure_Width();
    // Building the graph (the first frame does it).
    void BuildWalkableGraph();
    void BuildWalkableList(Hierarchy_Object_Class *part, walkable_node_struct &node);
    void BuildChildNode(walkable_node_struct &node, unsigned int index, Vector_3D_Class &offset);

    // A point in the end's square, not more than 1 below it.
    bool IsAccess(Vector_3D_Class &p, walkable_node_struct &node);
    bool CheckAccess(Vector_3D_Class &p, walkable_node_struct &node, float &projection, bool inBox);
    bool CheckAccess(Vector_3D_Class &p, walkable_node_struct &endA, walkable_node_struct &endB, float projA,
                     float projB);
    bool CheckCollisionBox(Vector_3D_Class &p);

    bool IsGraphBuilt() const { return walkableBuilt; }
    walkable_node_struct &GetEndA() { return endA; }
    walkable_node_struct &GetEndB() { return endB; }
    float GetBridgeWidth() const { return bridgeWidth; }
    float GetCentreTolerance() const { return centreTolerance; }
    float GetHalfWidth() const { return halfWidth; }

    // The children of a node (walkable_node_struct::Link), or null.
    static walkable_node_struct *Children(walkable_node_struct &node)
    {
        return static_cast<walkable_node_struct *>(node.Link);
    }

private:
    void DrawAccess(walkable_node_struct &node, Camera_Class &camera);
    void DrawNode(walkable_node_struct &node, Camera_Class &camera, float size, unsigned long colour);
    static void Free_Children(walkable_node_struct &node);

    bool walkableBuilt;
    walkable_node_struct endA;
    walkable_node_struct endB;
    float bridgeWidth;
    float centreTolerance;
    float halfWidth;
    Vector_3D_Class boxMin, boxMax;
    bool deathStarted = false;
};
