/*
 * Connects the renderer and the animation managers to the game without either having to include
 * the game's headers. Small forwarding functions with plain signatures read the global world,
 * terrain, configuration and network objects or call the entity they are handed. The two
 * installers gather their addresses into tables and pass those to the render and animation layers.
 * The globals are looked up when a hook runs, not when it is installed, so hooks may be installed
 * before those objects exist.
 */
#include "gameobjs/engine_links.h"

#include "cockpit/input_binding.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/debris.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/world/world.h"
#include "models/anim_links.h"
#include "render/render_links.h"
#include "simnet/network.h"
#include "terrain/terrain.h"
#include "terrain/zone.h"

// The renderer walks the height map by its own copy of the layout.
static_assert(ZONE_CLUSTER_SIZE == HEIGHT_GRID_CLUSTER_SIZE, "cluster size");
// A mismatch stops the build here; otherwise the two sides would scale the same stored heights
// differently.
static_assert(CLUSTER_HEIGHT_UNIT == HEIGHT_GRID_UNIT, "height unit");
static_assert(CLUSTER_DIAGONAL_FLAG == HEIGHT_GRID_DIAGONAL_FLAG, "diagonal flag");

namespace {

// The renderer's hooks.

bool Cinematic_Control()
{
    // Without a world the answer is false, so drawing can ask before a mission has one.
    return World && World->IsCinematicControl();
}

double Find_Floor(CTerrain &terrain, double x, double y, double z, Plane_Class &plane)
{
    return terrain.FindFloor_Ex(x, y, z, plane);
}

bool Engine_Is_Space(CTerrain &terrain)
{
    return terrain.Is_Space();
}

CHeightMapCluster *Cluster_At(float x, float z)
{
    // A missing terrain and a missing zone both end in null. The downcast needs no check of its
    // own, because static_cast keeps a null pointer null.
    CZone *zone = Terrain ? Terrain->Get_Zone() : nullptr;
    // Every cluster of a zone is a height-map cluster; off the grid, none.
    return zone ? static_cast<CHeightMapCluster *>(zone->GetClusterByOffset(zone->GetClusterOffset(x, z))) : nullptr;
}

CHeightMapCluster *Next_Cluster_X(CHeightMapCluster *cluster)
{
    // The cast relies on neighbours being height-map clusters too; a null link at the edge of the
    // grid stays null. The cluster passed in must not be null.
    return static_cast<CHeightMapCluster *>(cluster->nextColumn);
}

CHeightMapCluster *Next_Cluster_Z(CHeightMapCluster *cluster)
{
    return static_cast<CHeightMapCluster *>(cluster->nextRow);
}

Height_Map_Grid Cluster_Grid(const CHeightMapCluster *cluster)
{
    // The points along one row are as many as the columns, so columnCount goes into Row_Points.
    // Exchanging the two counts would misread a cluster that is not square.
    Height_Map_Grid grid;
    grid.First_X = cluster->xMin;
    grid.First_Z = cluster->zMin;
    grid.Spacing = cluster->increment;
    grid.Row_Points = cluster->columnCount;
    grid.Row_Count = cluster->rowCount;
    grid.Point_Count = cluster->sampleCount;
    grid.Heights = cluster->heights;
    grid.Attributes = cluster->attributes;
    return grid;
}

bool Camera_Control_Pressed(Camera_Control control)
{
    switch (control) {
    case CAMERA_CONTROL_LEFT: return Control_Pressed(gamectrlCameraLeft);
    case CAMERA_CONTROL_RIGHT: return Control_Pressed(gamectrlCameraRight);
    case CAMERA_CONTROL_UP: return Control_Pressed(gamectrlCameraUp);
    case CAMERA_CONTROL_DOWN: return Control_Pressed(gamectrlCameraDown);
    case CAMERA_CONTROL_ZOOM_IN: return Control_Pressed(gamectrlZoomIn);
    case CAMERA_CONTROL_ZOOM_OUT: return Control_Pressed(gamectrlZoomOut);
    }
    // Reached for a value outside the listed controls, which then counts as not pressed.
    return false;
}

// The animation managers' hooks.

Hierarchy_Object_Class *Entity_Tree(Entity_Class *entity)
{
    // The conversion to the base class happens here because this file sees the full Entity_Class;
    // code with only a forward declaration cannot do it.
    return entity;
}

Animation_Manager_Class *Entity_Manager(Entity_Class *entity)
{
    return entity->GetAnimationManager();
}

Animation_Class *Animation_Head(Entity_Class *entity)
{
    return entity->Get_Animation_Head();
}

void Set_Animation_fps(Entity_Class *entity, float fps)
{
    entity->Set_Animation_fps(fps);
}

void Set_Animation_Frame(Entity_Class *entity, float phase, bool write)
{
    entity->Set_Animation_Frame(phase, write);
}

void Select_Animation(Entity_Class *entity, int number, bool loop)
{
    entity->Select_Animation(number, loop);
}

void Update_Animation_Flags(Entity_Class *entity, int last_event)
{
    entity->UpdateAnimationFlags(last_event);
}

bool Is_MultiPlayer()
{
    return Global_Config && Global_Config->IsMultiPlayer();
}

const char *Objects_Path()
{
    // Null tells the caller that there is no configuration yet, so it must be checked before use
    // as a string.
    return Global_Config ? Global_Config->GetObjectsPath() : nullptr;
}

void Enable_Animation_Packets(bool on)
{
    if (Global_Network)
        Global_Network->EnableAnimationPackets(on);
}

}   // namespace

void Install_Engine_Links()
{
    // The empty braces zero the table, so a hook without an assignment below is a null pointer and
    // not stack garbage.
    Render_Links render = {};
    render.Cinematic_Control = Cinematic_Control;
    render.Find_Floor = Find_Floor;
    render.Is_Space = Engine_Is_Space;
    render.Cluster_At = Cluster_At;
    render.Next_Cluster_X = Next_Cluster_X;
    render.Next_Cluster_Z = Next_Cluster_Z;
    render.Cluster_Grid = Cluster_Grid;
    render.Control_Pressed = Camera_Control_Pressed;
    Render_SetLinks(render);
    Install_Animation_Links();
    Install_Entity_Collision_Hooks();
    // This hook is a plain global function pointer outside both tables, so it is set directly.
    Entity_Throw_Debris = Throw_Chunks;
}

void Install_Animation_Links()
{
    // The parameter lists must match the table's pointer types exactly; a changed hook signature
    // fails to compile here.
    Anim_Links anim = {};
    anim.Entity_Tree = Entity_Tree;
    anim.Entity_Manager = Entity_Manager;
    anim.Animation_Head = Animation_Head;
    anim.Set_Animation_fps = Set_Animation_fps;
    anim.Set_Animation_Frame = Set_Animation_Frame;
    anim.Select_Animation = Select_Animation;
    anim.Update_Animation_Flags = Update_Animation_Flags;
    anim.Is_MultiPlayer = Is_MultiPlayer;
    anim.Objects_Path = Objects_Path;
    anim.Enable_Animation_Packets = Enable_Animation_Packets;
    Anim_SetLinks(anim);
}
