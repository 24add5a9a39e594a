// Debris: when a unit is destroyed its model breaks into chunks. A
// CChunkObject takes every part of the unit's model, gives each its own
// small rigid body (Free_Falling_Chunk), throws the parts outwards from the
// unit's centre, lets them fly, bounce on the ground and splash into water,
// trails smoke, fire or blood from the larger ones, and after a while either
// sinks them into the ground and dies or leaves them as permanent obstacles
// in the terrain's collision lists. Main thread.
#pragma once

#include <cstdint>

#include "dynamics/principal_axes.h"
#include "models/hierobj.h"

class C3DNoise;
class Entity_Class;
struct Entity_Debris;

// Effect kinds of the chunks' trails and smokes.
enum {
    ST_BLOOD,
    ST_SMOKEE,
    ST_SMOKER,
    ST_SIMMER,
    ST_NONE,
    ST_TOTAL
};
extern const char *const chunkstr[ST_TOTAL];

constexpr int CHUNK_MAX_PARTS = 64;
constexpr int CHUNK_MAX_STREAMS = 4;

class Free_Falling_Chunk : public Principal_Axes_Inertial_Body_Class {
public:
    // A body of `mass` whose inertia uses the square roots of the extents.
    Free_Falling_Chunk(Hierarchy_Object_Class *part, float dragFactor, double mass, Vector_3D_Class &centre,
                       Vector_3D_Class &extents);
    // The pull of the ground: dragFactor x mass downwards (none in space).
    void Apply_Forces_And_Moments(Vector_3D_Class &force, Vector_3D_Class &moment, Matrix_3D_Class &rotation,
                                  double *state) override;
    double Get_Restitution() const { return restitution; }
    const Vector_3D_Class &Get_Centre() const { return centre; }

private:
    float dragFactor;
    double restitution;
    Vector_3D_Class centre;
    Vector_3D_Class extents;
};

class CChunkObject : public Hierarchy_Object_Class {
public:
    struct Part_State {
        int32_t stream = 0;
        bool streaming = false;
        bool landed = false;
        bool water = false;
    };

    CChunkObject(Entity_Class *unit, float force, float streamScale = 0.75f, int lifetime = 20, bool duplicate = true,
                 int smokeType = ST_NONE, int streamType = ST_NONE, unsigned int = 1);
    ~CChunkObject() override;

    void Simulate(double dt) override;
    void Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera) override;
    using Hierarchy_Object_Class::Submit_Geometry;
    bool CollisionAllowed(Object_Class *, double &, bool) override { return true; }

    void SetInitialStates(Hierarchy_Object_Class *part, Vector_3D_Class &unitVelocity, float force);
    void CreateExplosion(Hierarchy_Object_Class *part, double dt);
    void OldChunkSimulate(double dt);

    int GetPartCount() const { return partCount; }
    Hierarchy_Object_Class *GetPart(int i) { return i >= 0 && i < partCount ? parts[i].Object : nullptr; }
    const Part_State &GetPartState(int i) const { return partStates[i]; }
    int GetStreamCount() const;
    double GetElapsed() const { return elapsed; }
    const Vector_3D_Class &GetCentre() const { return centre; }
    bool IsFrozen() const { return frozen; }

    // The streams end after this many seconds, the flight after the next.
    static constexpr double STREAM_TIME = 5.0;
    static constexpr double FLIGHT_TIME = 20.0;
    static constexpr double SINK_TIME = 5.0;

private:
    static bool Has_Body_Geometry(Hierarchy_Object_Class *part);
    void Land(int i, double dt);
    void Stop_Streams();
    void Freeze();

    bool streamsRunning;
    int32_t partCount;
    PREMATRIX parts[CHUNK_MAX_PARTS];
    Part_State *partStates;
    Vector_3D_Class centre;
    double radius;
    double sinkSpeed;
    double elapsed;
    bool exploded;
    int32_t smokeType;
    int32_t streamType;
    bool fireSoundStarted;
    int32_t lifetime;
    float streamScale;
    C3DNoise *fireSound;
    bool frozen = false;
    Vector_3D_Class lastVelocity[CHUNK_MAX_PARTS];
};

// What an exploding unit throws: one chunk object of its parts with the
// explosion's figures (force, stream scale, lifetime, smoke and trail
// kinds); the world's lists keep it.
void Throw_Chunks(Entity_Class *unit, const Entity_Debris &debris);
