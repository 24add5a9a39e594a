// CShockwave: the expanding ring of an explosion, a scene object its
// creator puts in the world's lists. One to three rings, each a band of
// quads between an outer circle that hugs the terrain and an inner circle
// raised above it, grow from the blast point once the shockwave has been
// drawn, changing speed, width and height with their radius while their
// colour fades. The shockwave kills itself when no ring is active, or a
// minute after a ring's delay ran out. DefaultShockWave is the ring debris
// explosions copy; InitShockwave makes it at start-up. Main thread only.
#pragma once

#include <cstdint>

#include "models/hierobj.h"

class FACE_MATERIAL;

constexpr int SHOCKWAVE_MAX_RINGS = 3;
constexpr int SHOCKWAVE_MAX_POINTS = 64;   // outer circle, then inner circle

struct tag_ring_specs {
    int32_t lod;   // 0 to 2: 8, 16 or 32 quads
    double radius;
    double width;
    double endWidth, startWidth;
    double speed;
    double startSpeed, endSpeed;
    double spinRate[3];
    double spinDamping[3];
    double spinAngle[3];
    double delay;   // the ring waits while it is positive
    double maxRadius;
    double startHeight, endHeight;   // rise of the inner circle
    const char *textureName;         // null for an untextured ring
    FACE_MATERIAL *material;
    uint32_t renderFlags;
    float u, v, du, dv;
    float unusedSize[2];
    uint8_t red, green, blue, alpha;
    uint8_t unusedByte;
    int32_t alphaSteps;   // saw-tooth alpha ramps around the ring
    uint8_t conformToFloor;
    uint8_t fade;
    uint8_t clearInnerEdge;
    Vector_3D_Class points[SHOCKWAVE_MAX_POINTS];
};

extern tag_ring_specs DefaultShockWave;

class CShockwave : public Hierarchy_Object_Class {
public:
    // Copies `ringCount` rings (at most 3); a ring with a texture name gets
    // a material of its own.
    CShockwave(char *name, Matrix_3D_Class transform, int ringCount, tag_ring_specs *rings);
    // One copy of DefaultShockWave, sharing its material.
    CShockwave(char *name, Matrix_3D_Class transform);
    ~CShockwave() override;

    void PostSimulate(double dt) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    using Hierarchy_Object_Class::Submit_Geometry;
    // Whether the object's bounding sphere touches a ring's band.
    virtual bool IsColliding(Hierarchy_Object_Class *object, double &distance, bool flag);
    using Object_Class::IsColliding;

    void SetLods();
    void SetRings();

    int RingCount() const { return ringCount; }
    const tag_ring_specs &Ring(int i) const { return rings[i]; }

private:
    void Grow_Ring(tag_ring_specs &ring, double dt);
    void Draw_Ring(tag_ring_specs &ring, const Matrix_3D_Class &toCamera, Camera_Class &camera);

    int32_t ringCount;
    int32_t drawCount;
    tag_ring_specs rings[SHOCKWAVE_MAX_RINGS];
};
