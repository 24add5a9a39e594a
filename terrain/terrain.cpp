#include "terrain/terrain.h"

CTerrain *Terrain = nullptr;

double CTerrain::FindFloor_Ex(double, double y, double, Plane_Class &plane)
{
    plane = Plane_Class(Vector_3D_Class(0.0, 1.0, 0.0));
    return Space ? y : 0.0;
}
