// Object_Class: the base of every scene object (lights, part trees and
// through them every entity, projectiles, effects). It carries the
// object's transform and movement, its local and world bounding spheres,
// the flag words the terrain and collision code read, up to three geometry
// levels with one current geometry, an optional integrator, an override
// material and the fine collision test against its mesh. The object holds
// one reference to each mesh, material and integrator it keeps. Main thread.
#pragma once

#include "math3d/math3d.h"
#include "math3d/runge_kutta.h"
#include "render/bounds.h"
#include "render/object_flags.h"
#include "util/metaclass.h"

#include <cstdint>

class Camera_Class;
class CBullet;
class FACE_MATERIAL;
class Graphic_Buffer_Class;
class SINGLE_MESH_GEOMETRY;
struct COLLISION_INFO;
struct COLLISION_PARAM;
struct FACE;
struct TEXTURE_RECORD;
// The damage kinds of the weapons; defined there with this underlying type.
enum DAMAGE_TYPE : int;

constexpr int MAX_ADDED_MATERIALS = 7;
constexpr int MAX_GEOMETRY_LEVELS = 3;

// The damage coefficient of each index of Game_Flags bits 2-4.
extern float CoefTable[4];

class Object_Class : public CMetaClass {
public:
    // `levels` announces geometry levels; every caller passes 0 and the
    // table is made by the first Attach_Geometry.
    Object_Class(const char *name, unsigned char levels);
    ~Object_Class() override;

    virtual void Sleep(bool) {}
    virtual bool IsSleeping() { return false; }
    virtual bool IsOrganic() { return false; }
    virtual Matrix_3D_Class *Get_Transform() { return &Transform; }
    virtual Matrix_3D_Class *Get_Movement() { return &Movement; }
    virtual Vector_3D_Class &Get_AngularVelocity();
    virtual Vector_3D_Class &Get_VelocityVector();
    virtual Vector_3D_Class &Get_RollThruster();
    virtual Vector_3D_Class &Get_Thruster();
    virtual void Set_Transform(Matrix_3D_Class m) { Transform = m; }
    virtual void Set_Movement(Matrix_3D_Class m) { Movement = m; }
    virtual void Set_AngularVelocity(Vector_3D_Class) {}
    virtual void Set_VelocityVector(Vector_3D_Class) {}
    virtual void Set_RollThruster(Vector_3D_Class) {}
    virtual void Set_Thruster(Vector_3D_Class) {}
    virtual void InitializeParticleEffects(bool) {}
    virtual void Set_bSphere() {}
    virtual void Set_bSphere(float x, float y, float z, float radius);
    virtual void Scale_Geometry(double factor);
    virtual void Show_Info(Graphic_Buffer_Class &) {}
    virtual void Release_Geometry();
    virtual void Attach_Geometry(SINGLE_MESH_GEOMETRY *geometry, unsigned char level);
    virtual SINGLE_MESH_GEOMETRY *Get_Geometry() { return Geometry; }
    virtual SINGLE_MESH_GEOMETRY *Get_BaseGeometry() { return LOD_Table ? LOD_Table[0] : nullptr; }
    virtual void Simulate(double) {}
    virtual void PostSimulate(double) {}
    virtual void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera);
    virtual bool IsColliding(COLLISION_PARAM &p, double &t);
    virtual void Collided(Object_Class *) { Collided_Flag = 1; }
    virtual void TakeHit(DAMAGE_TYPE, int, bool, CBullet *) {}
    virtual void ApplyImpactForce(Vector_3D_Class) {}
    virtual double Get_Obj_Mass() { return 1e10; }
    virtual double Get_Obj_InvMass() { return 0.0; }
    virtual void AddMaterial(FACE_MATERIAL *material, bool own_layer);
    virtual void AddDetailledTexture(FACE_MATERIAL *material);
    virtual void RemoveMaterial(FACE_MATERIAL *material);
    // The texture a damaged part is drawn with (a counted reference; null
    // removes it). A part that has one has a damaged texture.
    void SetDamageMaterial(FACE_MATERIAL *material);
    FACE_MATERIAL *GetDamageMaterial() const { return Damage_Material; }
    // Where the object stands in the world: its own transform here; a part
    // of a part tree adds its parents' (a light that follows a part reads
    // this every frame).
    virtual Matrix_3D_Class Get_World_Transform() { return Transform; }

    void Initialize(const char *name);
    void AllocLODTable(unsigned char levels);
    void SetLODPointer(unsigned char level);
    Runge_Kutta_Class *Get_Dynamics() { return Dynamics; }
    void Attach_Dynamics(Runge_Kutta_Class *dynamics);
    void Release_Dynamics();
    void ApplyLight(bool lit);
    void SetFrameCounter(int value);
    int GetFrameCounter() const { return Frame_Counter & FRAME_COUNTER_MASK; }
    uint32_t *GetGameFlags() { return &Game_Flags; }
    int GetDamageMask() const { return static_cast<int>((Game_Flags & OBJ_DAMAGE_MASK) >> OBJ_DAMAGE_SHIFT); }
    float GetDamageCoef() const;
    int GetLODLevel() const { return static_cast<int>((Game_Flags & OBJ_LEVELS_MASK) >> OBJ_LEVELS_SHIFT); }
    bool IsNetworkingObject() const { return (Game_Flags & OBJ_FLAG_NETWORK) != 0; }
    void SetNetworkObject() { Game_Flags |= OBJ_FLAG_NETWORK; }
    SPHERE Get_bSphere() const { return bSphere; }
    SPHERE *GetWorldSphere() { return &World_Sphere; }
    void SetWorldSphere(float x, float y, float z, float radius);
    void SetWorldSphere(SPHERE s) { World_Sphere = s; }
    void GetGeometryBoundingBox(Vector_3D_Class &min, Vector_3D_Class &max);
    void Scale_Vertex_Geometry(Matrix_3D_Class &m);
    // The first face of the list hit by the segment start -> end (mesh
    // coordinates); faces whose plane's |b| is above `limit` are skipped.
    bool Ray_Collision(Vector_3D_Class &start, Vector_3D_Class &end, double limit, FACE *faces,
                       SHORT_VECTOR_3D *vertices, double &t, COLLISION_INFO *info, double unused);

    static constexpr uint16_t FRAME_COUNTER_MASK = 0x3FFF;

    uint32_t Game_Flags;
    uint32_t Render_Flags;
    uint16_t Frame_Counter;
    Matrix_3D_Class Transform;
    SPHERE bSphere;
    SPHERE World_Sphere;
    Matrix_3D_Class Movement;
    SINGLE_MESH_GEOMETRY *Geometry = nullptr;
    SINGLE_MESH_GEOMETRY **LOD_Table = nullptr;
    Runge_Kutta_Class *Dynamics = nullptr;
    FACE_MATERIAL *Override_Material = nullptr;
    FACE_MATERIAL *Damage_Material = nullptr;
    int Collided_Flag;   // set by Collided() when something struck this object

private:
    void Set_Current_Level(int level);
    FACE_MATERIAL *First_Material();
    // Whether the pass chain (from the first face's material) already
    // draws a pass of this texture and state.
    bool Has_Pass(const TEXTURE_RECORD *texture, uint32_t state);
};

// The zero vector the base answers for velocities and thrusters.
extern Vector_3D_Class Vector_Null;
