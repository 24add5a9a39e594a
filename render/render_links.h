// What the renderer needs of the game above it: the world's cinematic flag
// (the projected shadows reach farther under it), the terrain's floor and
// space flag (the chase view's line of sight), the height-map clusters the
// shadows drape over, and the camera controls the chase view reads. The
// renderer never includes the game: it calls these hooks, which the
// mission's start-up sets (gameobjs/engine_links.cpp). Until then, and for
// any hook left null, the answers are those of a scene with no game: no
// cinematic control, a flat floor at 0, no clusters, no control pressed.
// Set on the main thread before drawing starts; read there.
#pragma once

#include <cstdint>

class CHeightMapCluster;
class CTerrain;
class Plane_Class;

// The controls the chase view turns and zooms with.
enum Camera_Control {
    CAMERA_CONTROL_LEFT,
    CAMERA_CONTROL_RIGHT,
    CAMERA_CONTROL_UP,
    CAMERA_CONTROL_DOWN,
    CAMERA_CONTROL_ZOOM_IN,
    CAMERA_CONTROL_ZOOM_OUT,
};

// The layout of the terrain's height map as the shadows walk it: clusters
// of HEIGHT_GRID_CLUSTER_SIZE world units a side, heights in centimetres,
// and the attribute bit that chooses a cell's diagonal (set: from (x, z) to
// (x + spacing, z + spacing); clear: from (x, z + spacing) to
// (x + spacing, z)). The terrain's own constants are checked against these
// where the hooks are filled.
constexpr int HEIGHT_GRID_CLUSTER_SIZE = 32;
constexpr double HEIGHT_GRID_UNIT = 0.01;
constexpr uint16_t HEIGHT_GRID_DIAGONAL_FLAG = 0x8000;

// One cluster's grid of points, row by row along z, points along x. The
// arrays belong to the cluster.
struct Height_Map_Grid {
    int First_X = 0, First_Z = 0;   // world position of the first point
    int Spacing = 1;                // world units between neighbouring points
    int Row_Points = 0;             // points per row
    int Row_Count = 0;              // rows
    int Point_Count = 0;            // Row_Points * Row_Count when sound
    const uint16_t *Heights = nullptr;
    const uint16_t *Attributes = nullptr;
};

struct Render_Links {
    // The world is under cinematic control (scripts hold the camera).
    bool (*Cinematic_Control)();
    // The height of the floor under (x, y, z), its plane written to
    // `plane`; a space map answers y itself.
    double (*Find_Floor)(CTerrain &terrain, double x, double y, double z, Plane_Class &plane);
    bool (*Is_Space)(CTerrain &terrain);
    // The loaded zone's cluster holding the world point (x, z); null when
    // there is no terrain, no zone, or the point is outside it.
    CHeightMapCluster *(*Cluster_At)(float x, float z);
    // A cluster's neighbour towards +x and towards +z; null at the edge.
    CHeightMapCluster *(*Next_Cluster_X)(CHeightMapCluster *cluster);
    CHeightMapCluster *(*Next_Cluster_Z)(CHeightMapCluster *cluster);
    // A cluster's grid.
    Height_Map_Grid (*Cluster_Grid)(const CHeightMapCluster *cluster);
    // The control exists and is pressed.
    bool (*Control_Pressed)(Camera_Control control);
};

// The hooks in force, each set (a hook the game left null answers as above).
const Render_Links &Render_GetLinks();
void Render_SetLinks(const Render_Links &links);
