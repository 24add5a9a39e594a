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
    int32_t type = 0;             // what made the contact (below); 0 until a test fills the record
    Plane_Class plane;            // contact plane: the face normal and the plane distance
    int32_t testPoint = 0;        // the owner's floor test point of a ground or object contact
    Vector_3D_Class point;        // contact point
    double fraction = 0;          // 0 at the segment's start, 1 at its end
    Object_Class *part = nullptr; // the part concerned (the request's other object) or null
    // What the solver keeps beside the mesh test's answer.
    DAMAGE_TYPE damage = DAMAGE_TYPE(0);   // damage to apply for a projectile hit
    uint8_t damageMask = 0;       // damage mask of the part hit
    Object_Class *object = nullptr;   // the object a projectile hit, or null
    COLLISION_INFO *next = nullptr, *prev = nullptr;   // the owner's contact list of the frame
};

// COLLISION_INFO::type values.
constexpr int32_t COLLISION_MESH = 1;      // contact with a mesh
constexpr int32_t COLLISION_FLOOR = 2;     // a floor test point on the ground or on another object
constexpr int32_t COLLISION_WATER = 3;     // a floor test point under the water surface

// A new request tests against the mesh not at all, from a zero start, up
// to the segment's end.
struct COLLISION_PARAM {
    Object_Class *other = nullptr;         // the other object of the pair
    Matrix_3D_Class *matrix = nullptr;     // the tested object's matrix, object to world
    Matrix_3D_Class *endMatrix = nullptr;  // its position row is the segment's end, world coordinates
    Vector_3D_Class start = Vector_3D_Class(0, 0, 0);   // the segment's start, world coordinates
    bool meshTest = false;                 // false: no mesh test, both objects are marked collided at once
    COLLISION_INFO *info = nullptr;
    double maxFraction = 1.0;              // the largest fraction accepted
};
