// Lights: scene objects that add colour to vertices before they are drawn.
// CLight_Class is the abstract light; CDirectional_Light the sun (and the
// night-vision light), CSpherical_Light a point light with a radius of
// influence, CSpot_Light a point light held to a cone. The camera keeps the
// registered lights (one reference each) and calls them on one lighting
// record per mesh normal, or on screen vertices that are already placed. A
// light holds one reference to the part it follows. Main thread only (the
// per-vertex work tables are shared).
#pragma once

#include "math3d/d3dtlvertex.h"
#include "render/bounds.h"
#include "render/object.h"

#include <cstdint>

// One lighting record per mesh normal: the colour the lights add up, and
// the specular word the sun writes. The camera then packs the colour into
// the first word.
struct LIGHT_INTENSITY {
    float Red, Green, Blue;
    uint32_t Specular;
};
static_assert(sizeof(LIGHT_INTENSITY) == 16, "a lighting record is 16 bytes");

// The parameters of a point or spot light; a world file's light record fills
// them whole.
struct LIGHT_PARAMETERS {
    float Intensity;
    uint8_t Spot;
    float Umbra_Cos;      // the default 45 is no cosine: such a spot lights nothing
    float Penumbra_Cos;
    uint8_t Animated;
    float Start_Time;
    float On_Time;
    float Off_Time;
    uint8_t Rotating;
    float Spin_Time;
};

// Per-vertex lighting is defined for meshes of fewer than this many vertices.
constexpr int LIGHT_TABLE_SIZE = 2048;

class CLight_Class : public Object_Class {
public:
    explicit CLight_Class(const char *name);
    ~CLight_Class() override;

    // False once the followed part has died; the light then dies too.
    bool IsAlive() override;

    // Lights a mesh: `transform` its matrix to the world, `eye` the camera's
    // origin in mesh coordinates, `out` one record per normal.
    virtual void Apply_Light(SINGLE_MESH_GEOMETRY *mesh, Matrix_3D_Class &transform, SHORT_VECTOR_3D &eye,
                             LIGHT_INTENSITY *out, SHORT_VECTOR_3D *unused, bool perVertex, bool relative) = 0;
    // Lights placed screen vertices (world positions, packed colours): the
    // normal of vertex i is normals[index[i] & mask].
    virtual void Apply_Light(_D3DTLVERTEX *vertices, SHORT_VECTOR_3D *normals, unsigned short *index,
                             unsigned short mask, SPHERE bounds, int count, bool perVertex) = 0;
    virtual bool Collide(Vector_3D_Class, double) { return On != 0; }
    virtual void SetAmbiant(double) {}
    virtual void SetDiffuse(double) {}
    virtual double GetAmbiant() { return 1.0; }
    virtual double GetDiffuse() { return 1.0; }
    virtual void SetRadius(float) {}
    virtual float GetRadius() { return 0.0f; }
    virtual void SetCone(float) {}
    virtual float GetCone() { return 0.0f; }

    void Set_Color(uint8_t red, uint8_t green, uint8_t blue);

    uint8_t On;
    uint8_t Red, Blue, Green;   // in this order
    Object_Class *Part;         // the part tree node the light follows, or null
    LIGHT_PARAMETERS *Params;
    Vector_3D_Class Position;   // world position, refreshed by the camera every frame
};

class CDirectional_Light : public CLight_Class {
public:
    explicit CDirectional_Light(const char *name);

    void Apply_Light(SINGLE_MESH_GEOMETRY *mesh, Matrix_3D_Class &transform, SHORT_VECTOR_3D &eye,
                     LIGHT_INTENSITY *out, SHORT_VECTOR_3D *unused, bool perVertex, bool relative) override;
    void Apply_Light(_D3DTLVERTEX *, SHORT_VECTOR_3D *, unsigned short *, unsigned short, SPHERE, int,
                     bool) override
    {
    }
    void SetAmbiant(double level) override;
    void SetDiffuse(double level) override;
    double GetAmbiant() override { return Ambient_Level; }
    double GetDiffuse() override { return Diffuse_Level; }

    float Ambient_Color[3];
    float Diffuse_Color[3];
    Vector_3D_Class Direction;   // towards the light, world coordinates
    double Ambient_Level;
    double Diffuse_Level;
};

class CSpherical_Light : public CLight_Class {
public:
    // `part` may be null; the fourth value is not read.
    CSpherical_Light(const char *name, Object_Class *part, float radius, float unused);

    void Apply_Light(SINGLE_MESH_GEOMETRY *mesh, Matrix_3D_Class &transform, SHORT_VECTOR_3D &eye,
                     LIGHT_INTENSITY *out, SHORT_VECTOR_3D *unused, bool perVertex, bool relative) override;
    void Apply_Light(_D3DTLVERTEX *vertices, SHORT_VECTOR_3D *normals, unsigned short *index, unsigned short mask,
                     SPHERE bounds, int count, bool perVertex) override;
    bool Collide(Vector_3D_Class p, double r) override;
    void SetRadius(float r) override { Radius = r; }
    float GetRadius() override { return Radius; }

    void SetStartTime(float t) { Block.Start_Time = t; }
    float GetStartTime() const { return Block.Start_Time; }
    void SetOnTime(float t) { Block.On_Time = t; }
    float GetOnTime() const { return Block.On_Time; }
    void SetOffTime(float t) { Block.Off_Time = t; }
    float GetOffTime() const { return Block.Off_Time; }
    void SetSpinTime(float t) { Block.Spin_Time = t; }
    float GetSpinTime() const { return Block.Spin_Time; }
    void Animate(bool on) { Block.Animated = on; }
    bool IsItAnimated() const { return Block.Animated != 0; }
    void Rotate(bool on) { Block.Rotating = on; }
    bool IsItRotating() const { return Block.Rotating != 0; }

    LIGHT_PARAMETERS Block;
    float Radius;

protected:
    // The cone factor of a cosine: 1 for a point light.
    virtual double Cone(double) { return 1.0; }
    // Spots light night vision without the point light's squares.
    virtual bool Has_Cone() const { return false; }
    // The spot's axis in world coordinates; unused by point lights.
    Vector_3D_Class Axis() const { return Transform.Row(1); }
    Vector_3D_Class Reference_Position();
    // Colour per channel per unit of R^2 - distance^2.
    void Unit_Colour(double k[3]);
    void Light_Mesh_Whole(SINGLE_MESH_GEOMETRY *mesh, Matrix_3D_Class &m, LIGHT_INTENSITY *out, bool relative);
    void Light_Mesh_Per_Vertex(SINGLE_MESH_GEOMETRY *mesh, Matrix_3D_Class &m, LIGHT_INTENSITY *out,
                               bool relative);
};

class CSpot_Light : public CSpherical_Light {
public:
    CSpot_Light(const char *name, Object_Class *part, float radius, float unused, float umbra, float penumbra);

    void Apply_Light(_D3DTLVERTEX *vertices, SHORT_VECTOR_3D *normals, unsigned short *index, unsigned short mask,
                     SPHERE bounds, int count, bool perVertex) override;
    using CSpherical_Light::Apply_Light;

    void SetUmbra(float c);
    void SetPenumbra(float c);
    float GetUmbra() const { return Umbra; }
    float GetPenumbra() const { return Penumbra; }
    void ComputeFallofFactor() { Falloff_Factor = 1.0 / (double(Penumbra) - double(Umbra)); }

    float Umbra;
    float Penumbra;
    double Falloff_Factor;

protected:
    double Cone(double d) override;
    bool Has_Cone() const override { return true; }
};
