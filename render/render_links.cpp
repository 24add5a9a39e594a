/*
 * Holds the one table of hooks the renderer calls, complete from the start so that callers need no
 * null test. Render_GetLinks returns a reference to it, so a later Render_SetLinks shows through
 * references already taken.
 */
#include "render/render_links.h"

#include "math3d/plane.h"

namespace {

bool No_Cinematic_Control()
{
    return false;
}

double Flat_Floor(CTerrain &, double, double, double, Plane_Class &plane)
{
    plane = Plane_Class(Vector_3D_Class(0.0, 1.0, 0.0));
    return 0.0;
}

bool Not_Space(CTerrain &)
{
    return false;
}

CHeightMapCluster *No_Cluster_At(float, float)
{
    return nullptr;
}

CHeightMapCluster *No_Neighbour(CHeightMapCluster *)
{
    return nullptr;
}

Height_Map_Grid Empty_Grid(const CHeightMapCluster *)
{
    // Null arrays and zero counts make the shadow code's cluster_is_sound turn this grid away.
    return Height_Map_Grid();
}

bool Not_Pressed(Camera_Control)
{
    return false;
}

// Positional, in the field order of Render_Links.
const Render_Links NO_GAME = {No_Cinematic_Control, Flat_Floor,   Not_Space,  No_Cluster_At,
                              No_Neighbour,         No_Neighbour, Empty_Grid, Not_Pressed};

Render_Links Links = NO_GAME;

template <class F> void Set_Or_Default(F &hook, F given, F fallback)
{
    hook = given ? given : fallback;
}

}   // namespace

const Render_Links &Render_GetLinks()
{
    return Links;
}

void Render_SetLinks(const Render_Links &links)
{
    // A null hook returns to its default, not to the one set before: a second call giving only
    // Find_Floor resets the other seven.
    Set_Or_Default(Links.Cinematic_Control, links.Cinematic_Control, NO_GAME.Cinematic_Control);
    Set_Or_Default(Links.Find_Floor, links.Find_Floor, NO_GAME.Find_Floor);
    Set_Or_Default(Links.Is_Space, links.Is_Space, NO_GAME.Is_Space);
    Set_Or_Default(Links.Cluster_At, links.Cluster_At, NO_GAME.Cluster_At);
    Set_Or_Default(Links.Next_Cluster_X, links.Next_Cluster_X, NO_GAME.Next_Cluster_X);
    Set_Or_Default(Links.Next_Cluster_Z, links.Next_Cluster_Z, NO_GAME.Next_Cluster_Z);
    Set_Or_Default(Links.Cluster_Grid, links.Cluster_Grid, NO_GAME.Cluster_Grid);
    Set_Or_Default(Links.Control_Pressed, links.Control_Pressed, NO_GAME.Control_Pressed);
}
