// The collision solver's request and result records of the fine test of two
// objects: the solver (terrain/) fills a COLLISION_PARAM, the tested object's
// mesh test here writes the COLLISION_INFO it points at, and the solver reads
// that record after a true answer. They live with the mesh test, below the
// solver, so that the renderer needs nothing of the terrain. Plain records
// owned by the solver; main thread.
#pragma once

#include "math3d/math3d.h"

#include <cstdint>

class Object_Class;
enum DAMAGE_TYPE : int;

struct COLLISION_INFO {
    int32_t Hit;              // 1 on a hit
    Plane_Class Plane;        // contact plane: the face normal and the plane distance
    Vector_3D_Class Point;    // contact point
    double Parameter;         // 0 at the segment's start, 1 at its end
    Object_Class *Object;     // the part concerned (the request's other object) or null
    // What the solver keeps beside the mesh test's answer.
    int32_t TestPoint;        // the owner's floor test point of a ground or object contact
    DAMAGE_TYPE Damage;       // damage to apply for a projectile hit
    uint8_t DamageMask;       // damage mask of the part hit
    Object_Class *Hit_Object; // the object a projectile hit, or null
    COLLISION_INFO *Next, *Prev;   // the owner's contact list of the frame
};

// COLLISION_INFO::Hit values.
constexpr int32_t COLLISION_MESH = 1;      // contact with a mesh
constexpr int32_t COLLISION_FLOOR = 2;     // a floor test point on the ground or on another object
constexpr int32_t COLLISION_WATER = 3;     // a floor test point under the water surface

struct COLLISION_PARAM {
    Object_Class *Other;         // the other object of the pair
    Matrix_3D_Class *Matrix;     // the tested object's matrix, object to world
    Matrix_3D_Class *End;        // its position row is the segment's end, world coordinates
    Vector_3D_Class Start;       // the segment's start, world coordinates
    bool Fine_Test;              // false: no mesh test, both objects are marked collided at once
    COLLISION_INFO *Info;
    double Unused;               // handed to the mesh test, which does not read it
};
