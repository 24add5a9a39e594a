/*
 * Breaks a unit's model into parts that fly, bounce, smoke and finally sink or stay. The
 * constructor collects the parts, and SetInitialStates gives each solid one a body and a starting
 * velocity. Simulate then steps the bodies for FLIGHT_TIME seconds. An attached body means a part
 * is still flying: releasing it is the signal for Land to run on the next step. After the flight,
 * OldChunkSimulate ends the object by sinking and death or by Freeze. The arrays parts, partStates
 * and lastVelocity share one index per part.
 */
#include "gameobjs/entity/debris.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "dynamics/particles.h"
#include "dynamics/rigid_body.h"
#include "effects/shockwave.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/moving_entity.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world.h"
#include "host/mt7_assert.h"
#include "math3d/plane.h"
#include "render/mesh.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/terrain.h"
#include "terrain/water.h"

// Indexed by the ST_ values, so the order here must follow that enum. The constructor asserts that
// both kinds lie within the table.
const char *const chunkstr[ST_TOTAL] = {"BLOOD", "SMOKEE", "SMOKER", "SIMMER", ""};

namespace {

const double HALF_PI = 1.5707963;
// A landing part's shock ring: its height above the part, its reach and its
// first speed.
const double CHUNK_SHOCK_RAISE = 0.02;
const double CHUNK_SHOCK_RADIUS = 25.0;
const double CHUNK_SHOCK_SPEED = 30.0;
const int MIN_BODY_VERTICES = 4;

// Both ends are possible: rand() can return 0 or RAND_MAX, so the result runs from 0 to 1
// inclusive.
double Random_Unit()
{
    return static_cast<double>(rand()) / RAND_MAX;
}

double Length(const Vector_3D_Class &v)
{
    return std::sqrt(v.Dot_Product(v));
}

// Without a terrain this answers false, so the parts then get gravity and floor tests as on the
// ground.
bool Is_Space()
{
    return Terrain && Terrain->Is_Space();
}

bool Outside_Zone(const Vector_3D_Class &p)
{
    return Terrain && Terrain->OutsideWorld(p.x, p.z);
}

// Gives 0 for a null or empty name, and callers treat a handle of 0 as nothing to stop. The name
// is copied into a local buffer and cut at 31 characters.
int Debris_Start_Effect(const char *name, const Vector_3D_Class &where, float scale, Hierarchy_Object_Class *parent)
{
    if (!name || !name[0])
        return 0;
    char effect[32];
    snprintf(effect, sizeof effect, "%s", name);
    Matrix_3D_Class identity;
    return psCreateParticleEffect(effect, where, scale, parent, identity, 1, psPARTICLE_WHITE);
}

// Climbs the parent links, starting with the part itself, so an ancestor counts as inside itself.
bool Inside(Hierarchy_Object_Class *part, Hierarchy_Object_Class *ancestor)
{
    for (; part; part = part->Get_Parent())
        if (part == ancestor)
            return true;
    return false;
}

// The centre and the size of a part's mesh, in the part's own frame.
void Mesh_Box(Hierarchy_Object_Class *part, Vector_3D_Class &centre, Vector_3D_Class &extents)
{
    Vector_3D_Class low, high;
    part->GetGeometryBoundingBox(low, high);
    centre = 0.5 * (low + high);
    extents = high - low;
}

Vector_3D_Class World_Point(const Matrix_3D_Class &m, const Vector_3D_Class &local)
{
    Vector_3D_Class out;
    m.Vector_Transform(&out, &local, 1);
    return out;
}

}   // namespace

// ---------------------------------------------------------------------------
// Free_Falling_Chunk

Free_Falling_Chunk::Free_Falling_Chunk(Hierarchy_Object_Class *, float drag, double mass, Vector_3D_Class &centre_,
                                       Vector_3D_Class &extents_)
    : Principal_Axes_Inertial_Body_Class(mass, centre_,
                                         Vector_3D_Class(std::sqrt(std::fabs(extents_.x)) + 1e-3,
                                                         std::sqrt(std::fabs(extents_.y)) + 1e-3,
                                                         std::sqrt(std::fabs(extents_.z)) + 1e-3)),
      dragFactor(drag), centre(centre_), extents(extents_)
{
    // Heavy parts bounce less. A mass of 1 gives 0.2, a mass of 10 gives 0.02 and is raised to
    // 0.05, and a mass of 0.01 gives 20 and is cut to 0.3. The mass must not be zero.
    const double r = 0.2 / mass;
    restitution = r < 0.05 ? 0.05 : (r > 0.3 ? 0.3 : r);
}

// dragFactor acts as an acceleration, not as air resistance: multiplied by the mass it makes light
// and heavy parts fall alike. The moment is zero, so no outside torque changes the spin.
void Free_Falling_Chunk::Apply_Forces_And_Moments(Vector_3D_Class &force, Vector_3D_Class &moment,
                                                  Matrix_3D_Class &rotation, double *)
{
    moment = Vector_3D_Class(0, 0, 0);
    force = rotation.Rotate_Vector(Vector_3D_Class(0, -dragFactor * mass, 0));
}

// ---------------------------------------------------------------------------
// CChunkObject

CChunkObject::CChunkObject(Entity_Class *unit, float force, float streamScale_, int lifetime_, bool duplicate,
                           int smokeType_, int streamType_, unsigned int)
    : Hierarchy_Object_Class("Chunk"), streamsRunning(true), partCount(0), partStates(nullptr), centre(0, 0, 0),
      radius(0), sinkSpeed(0), elapsed(0), exploded(false), smokeType(smokeType_), streamType(streamType_),
      fireSoundStarted(false), lifetime(lifetime_), streamScale(streamScale_), fireSound(nullptr)
{
    MT7_ASSERT_MSG(lifetime >= 0, "debris", "lifetime >= 0");
    MT7_ASSERT_MSG(smokeType >= 0 && smokeType < ST_TOTAL, "debris", "SmokeType >= 0 && SmokeType < ST_TOTAL");
    MT7_ASSERT_MSG(streamType >= 0 && streamType < ST_TOTAL, "debris", "StreamType >= 0 && StreamType < ST_TOTAL");
    const SPHERE sphere = unit->Get_bSphere();
    // The bounding sphere is in the unit's frame. The throw needs its centre in the world, where
    // the parts' transforms are.
    centre = World_Point(*unit->Get_Transform(), Vector_3D_Class(sphere.x, sphere.y, sphere.z));
    radius = sphere.radius;
    // A radius of 10 sinks at 0.8 per second, so the SINK_TIME of 5 seconds takes the parts down
    // by 4.
    sinkSpeed = radius * 0.08;
    Vector_3D_Class velocity = unit->Get_Instant_Velocity();

    // The first weapon of the rack does not break with the unit.
    PREMATRIX table[CHUNK_MAX_PARTS];
    const int count = unit->SetPreMatrixTable(table, Identity_Matrix, true, CHUNK_MAX_PARTS);
    CWeapon *kept = unit->GetWeapon(0);
    for (int i = 0; i < count; ++i) {
        Hierarchy_Object_Class *source = table[i].Object;
        // Skips the kept weapon together with everything below it in the hierarchy.
        if (!source || (kept && Inside(source, kept)))
            continue;
        Hierarchy_Object_Class *part;
        if (duplicate) {
            part = new Hierarchy_Object_Class("chunk");
            part->Duplicate(source);
        } else {
            part = source;
            // The destructor releases each part once. A copy already has the reference from its
            // creation, but a part borrowed from the unit needs one added here.
            part->Add_Ref();
            *part->Get_Transform() = table[i].Matrix;
        }
        parts[partCount].Object = part;
        parts[partCount].Matrix = table[i].Matrix;
        ++partCount;
    }
    partStates = new Part_State[partCount > 0 ? partCount : 1];
    for (Vector_3D_Class &v : lastVelocity)
        v = Vector_3D_Class(0, 0, 0);
    // The parts carry world transforms of their own, so the object's own transform stays at
    // identity.
    Transform = Matrix_3D_Class();

    int streams = 0;
    for (int i = 0; i < partCount && streams < CHUNK_MAX_STREAMS; ++i) {
        Hierarchy_Object_Class *part = parts[i].Object;
        if (!Has_Body_Geometry(part))
            continue;
        const double part_radius = part->Get_bSphere().radius;
        // A part larger than 80% of the unit's radius gets a trail whenever a slot is left; a
        // smaller one has about one chance in five. With a unit radius of 10, a part of radius 9
        // passes at once and one of radius 3 depends on the draw.
        if (part_radius <= 0.8 * radius && Random_Unit() <= 0.8)
            continue;
        const int handle = Debris_Start_Effect(chunkstr[streamType], part->Get_Transform()->Position(),
                                               static_cast<float>(1 + streamScale * part_radius), part);
        ++streams;
        partStates[i].stream = handle;
        // Set even when the handle is 0. Land goes by this flag, not the handle, when it decides
        // whether the part smokes on the ground.
        partStates[i].streaming = true;
    }

    for (Object_List *list : {Global_Display_List, Global_Dynamic_List})
        if (list) {
            // One reference for each list that holds the object. The creator's own reference is
            // separate and Throw_Chunks gives it up.
            Add_Ref();
            list->Append(this);
        }
    Plane_Class plane;
    // The centre drops to just above the floor before any part is thrown, so that parts above it
    // are pushed upwards as well as outwards. SetInitialStates reads it, so this must come first.
    centre.y = FindFloor_Ex(centre.x, centre.y, centre.z, plane) + 0.1;
    for (int i = 0; i < partCount; ++i)
        SetInitialStates(parts[i].Object, velocity, force);
    elapsed = 0;
}

CChunkObject::~CChunkObject()
{
    if (fireSound) {
        if (JukeBox)
            JukeBox->Stop(fireSound);
        fireSound->Release();
    }
    for (int i = 0; i < partCount; ++i) {
        // Other owners may keep a part alive after the release below, so its falling body is taken
        // off first.
        parts[i].Object->Release_Dynamics();
        parts[i].Object->Release();
    }
    delete[] partStates;
    InstantDeath();
}

// Parts that fail this test stay in the table but get no body, no simulation and no drawing.
bool CChunkObject::Has_Body_Geometry(Hierarchy_Object_Class *part)
{
    SINGLE_MESH_GEOMETRY *g = part ? part->Get_Geometry() : nullptr;
    return g && g->Vertex_Count >= MIN_BODY_VERTICES;
}

int CChunkObject::GetStreamCount() const
{
    int n = 0;
    for (int i = 0; i < partCount; ++i)
        n += partStates[i].streaming ? 1 : 0;
    return n;
}

void CChunkObject::SetInitialStates(Hierarchy_Object_Class *part, Vector_3D_Class &unitVelocity, float force)
{
    if (!Has_Body_Geometry(part))
        return;
    Matrix_3D_Class &m = *part->Get_Transform();
    Vector_3D_Class offset, extents;
    Mesh_Box(part, offset, extents);
    Vector_3D_Class middle = World_Point(m, offset);
    Plane_Class plane;
    const double floor = FindFloor_Ex(middle.x, middle.y, middle.z, plane);
    // A part that starts under the floor is lifted to 0.02 above it. Otherwise the first step of
    // Simulate would find it below ground and release its body at once.
    if (floor >= middle.y) {
        m.p[1] += floor + 0.02 - middle.y;
        middle.y = floor + 0.02;
    }

    double w = extents.x * extents.y * extents.z;
    if (w < 0.01)
        w = 0.001;
    else if (w > 100)
        w = 10;
    const double mass = 10 * w;
    const float drag = Is_Space() ? 0.0f : static_cast<float>(PHYSICS_GRAVITATIONAL_CONSTANT);
    Free_Falling_Chunk *body = new Free_Falling_Chunk(part, drag, mass, offset, extents);
    part->Attach_Dynamics(body);
    body->Release();   // the part holds it

    Vector_3D_Class v;
    if (Is_Space()) {
        // In space the parts drift up to 3 either way sideways and rise at 3 to 3 + 2 * force. A
        // force of 10 gives 3 to 23.
        v = Vector_3D_Class((2 * Random_Unit() - 1) * 3, Random_Unit() * 2 * force + 3, (2 * Random_Unit() - 1) * 3);
    } else {
        Vector_3D_Class d = middle - centre;
        d.y *= 0.4;
        // The speed grows with the distance from the centre and falls with the mass. A force of
        // 100 on a mass of 10 at a distance of 2 sideways gives 100 / 18.5 * 2, about 10.8.
        v = (force / (1.85 * mass)) * d;
        // The test is on the squared speed, so it catches speeds above 100. Those are replaced by
        // a random speed below 50 in the same direction.
        if (v.Dot_Product(v) > 10000)
            v = (0.9999999 * 50 * Random_Unit() / Length(v)) * v;
    }
    // The body's velocity is in its own axes.
    Vector_3D_Class local = m.Unrotate_Vector(v + unitVelocity);
    Vector_3D_Class spin(0, 0, 0);
    // Parts with a blood trail (kind 0) are thrown without spin.
    if (streamType != 0) {
        const double *e[3] = {&extents.x, &extents.y, &extents.z};
        double *s[3] = {&spin.x, &spin.y, &spin.z};
        for (int a = 0; a < 3; ++a) {
            // Long axes turn more slowly. An extent of 2 gives at most 0.785, while an extent of
            // 0.5 could give 3.14 and is capped at HALF_PI. A flat axis with extent 0 takes the
            // cap directly, which avoids the division.
            const double rate = *e[a] > 0 ? Random_Unit() * HALF_PI / *e[a] : HALF_PI;
            *s[a] = rate > HALF_PI ? HALF_PI : rate;
        }
    }
    body->Set_State_Vector(m, local, spin);
}

void CChunkObject::CreateExplosion(Hierarchy_Object_Class *part, double)
{
    // One ring for the whole object, however many parts land hard.
    if (exploded)
        return;
    exploded = true;
    // A ring of the default kind, smaller and quicker to fade, runs along
    // the ground from where the part landed.
    Vector_3D_Class at = part->Get_Transform()->Position();
    at.y += CHUNK_SHOCK_RAISE;
    // Works on a copy, so the figures changed below leave the shared default alone.
    tag_ring_specs ring = DefaultShockWave;
    ring.maxRadius = CHUNK_SHOCK_RADIUS;
    ring.startSpeed = ring.speed = CHUNK_SHOCK_SPEED;
    char name[] = "shock";
    CShockwave *shock = new CShockwave(name, Matrix_3D_Class(0, 0, 0, at), 1, &ring);
    for (Object_List *list : {Global_Display_List, Global_Dynamic_List})
        if (list) {
            shock->Add_Ref();
            list->Append(shock);
        }
    // Gives up the creation reference; the lists' own references keep the ring going.
    shock->Release();
}

void CChunkObject::Stop_Streams()
{
    for (int i = 0; i < partCount; ++i)
        if (partStates[i].streaming) {
            if (partStates[i].stream)
                psStopParticleEffect(partStates[i].stream);
            partStates[i].stream = 0;
            partStates[i].streaming = false;
        }
    streamsRunning = false;
}

void CChunkObject::Simulate(double dt)
{
    if (frozen)
        return;
    elapsed += dt;
    // The streaming flags stay set here, unlike in Stop_Streams, so a part that lands after its
    // trail has ended can still start its ground smoke.
    if (streamsRunning && elapsed > STREAM_TIME) {
        for (int i = 0; i < partCount; ++i)
            if (partStates[i].stream)
                psStopParticleEffect(partStates[i].stream);
        streamsRunning = false;
    }
    // From here on no body is stepped, so a part still in the air stops where it is.
    if (elapsed > FLIGHT_TIME) {
        OldChunkSimulate(dt);
        return;
    }
    for (int i = 0; i < partCount; ++i) {
        Hierarchy_Object_Class *part = parts[i].Object;
        if (!Has_Body_Geometry(part))
            continue;
        Free_Falling_Chunk *body = static_cast<Free_Falling_Chunk *>(part->Get_Dynamics());
        // No body means the part has come down or left the zone. This branch is reached on every
        // later step, and Land ignores the repeats.
        if (!body) {
            Land(i, dt);
            continue;
        }
        Matrix_3D_Class &m = *part->Get_Transform();
        // The path is followed at the mesh centre, not at the part's origin, because a spinning
        // part's origin swings around.
        const Vector_3D_Class a = World_Point(m, body->Get_Centre());
        Matrix_3D_Class before, movement;
        body->Simulate(before, movement, dt);
        m = body->Get_Body_Transform();
        const Vector_3D_Class b = World_Point(m, body->Get_Centre());
        const Vector_3D_Class s = b - a;
        // Kept for Land, which runs a step later, when the body and its velocity are gone. The
        // test on dt avoids a division by zero.
        lastVelocity[i] = (1.0 / (dt > 0 ? dt : 1)) * s;
        if (Outside_Zone(a) || Outside_Zone(b)) {
            part->Release_Dynamics();
            continue;
        }
        if (Is_Space())
            continue;
        Plane_Class plane_a, plane_b;
        if (FindFloor_Ex(a.x, a.y, a.z, plane_a) > a.y) {
            part->Release_Dynamics();
            continue;
        }
        const double floor_b = FindFloor_Ex(b.x, b.y, b.z, plane_b);
        if (b.y < floor_b) {
            const double travel = Length(s);
            // A step shorter than 0.1 ends the flight instead of bouncing: at 0.02 seconds a step
            // that is any speed below 5. A step over 1000 is dropped in the same way.
            if (travel < 0.1 || travel > 1000) {
                part->Release_Dynamics();
                continue;
            }
            // Bounce: the rest of the frame's travel mirrored about the
            // ground, the speed cut by the chunk's restitution.
            Vector_3D_Class n = plane_b.Normal;
            if (n.Dot_Product(n) < 1e-12)
                n = Vector_3D_Class(0, 1, 0);
            else
                n = (1.0 / Length(n)) * n;
            const double depth_a = (a.y - FindFloor_Ex(a.x, a.y, a.z, plane_a)) * n.y;
            const double depth_b = (b.y - floor_b) * n.y;
            // The fraction of the step spent above ground. With heights of 0.3 before and -0.1
            // after, t is 0.3 / 0.4 = 0.75, and the last quarter of the travel is mirrored.
            const double t = depth_a - depth_b > 1e-12 ? depth_a / (depth_a - depth_b) : 0;
            const Vector_3D_Class contact = a + t * s;
            const Vector_3D_Class rest = b - contact;
            const Vector_3D_Class mirrored_rest = rest - (2 * rest.Dot_Product(n)) * n;
            Vector_3D_Class direction = s - (2 * s.Dot_Product(n)) * n;
            direction = (1.0 / Length(direction)) * direction;
            // The speed comes from the distance covered. A travel of 0.4 in 0.02 seconds is 20,
            // and a restitution of 0.05 leaves 1.
            const Vector_3D_Class velocity = (travel / dt * body->Get_Restitution()) * direction;
            const Vector_3D_Class landed_at = contact + mirrored_rest;
            // Only the shift of the centre is added, since the transform's position is the part's
            // origin and not its centre.
            m.p[0] += landed_at.x - b.x;
            m.p[1] += landed_at.y - b.y;
            m.p[2] += landed_at.z - b.z;
            Vector_3D_Class spin;
            body->Get_State_Torque(spin);
            spin = 0.25 * spin;
            // The bounce was worked out in world axes, and the body takes its velocity in its own.
            Vector_3D_Class local = m.Unrotate_Vector(velocity);
            body->Set_State_Vector(m, local, spin);
            lastVelocity[i] = velocity;
        } else if (!Global_Lava_Mission && b.y < GetWaterLevel() && a.y >= GetWaterLevel() && s.y < 0) {
            // A lava mission's liquid takes the parts without a splash.
            const double t = (a.y - GetWaterLevel()) / -s.y;
            // Placed where the path crosses the surface: falling 0.4 from 0.3 above the water puts
            // it at 0.75 of the step. The crossing test needs a start at or above the level and an
            // end below it, so a part sinking further makes no second splash.
            Debris_Start_Effect("WATER_SPLASH_EFFECT1", a + t * s, 1.0f, nullptr);
        }
    }
}

void CChunkObject::Land(int i, double dt)
{
    Part_State &state = partStates[i];
    if (state.landed)
        return;
    Hierarchy_Object_Class *part = parts[i].Object;
    // Read before the flag is cleared below. A part that had no trail ends here without smoke,
    // sound or ring.
    const bool was_streaming = state.streaming;
    if (state.stream)
        psStopParticleEffect(state.stream);
    state.stream = 0;
    state.streaming = false;
    state.landed = true;
    if (smokeType == 0 || !was_streaming)
        return;
    const Vector_3D_Class &v = lastVelocity[i];
    // A ring needs a last step that went upwards by a velocity worth more than 1 unit in this
    // frame, and then an even chance.
    if (v.y > 0 && Length(v) * dt > 1.0 && Random_Unit() < 0.5 && streamType != 0)
        CreateExplosion(part, dt);
    const Vector_3D_Class at = part->Get_Transform()->Position();
    // A part counts as under water only when it lies at least 1 below the level, and then it gets
    // neither fire sound nor smoke.
    state.water = at.y + 1.0 <= GetWaterLevel();
    if (state.water)
        return;
    if (smokeType == ST_SMOKER && !fireSoundStarted && JukeBox) {
        // Set before the sound is reserved, so a failed reservation is not tried again by the next
        // part.
        fireSoundStarted = true;
        fireSound = JukeBox->ReserveSound("envfirea.wav", false);
        if (fireSound) {
            fireSound->Set_Position(at);
            fireSound->AttachObject(nullptr, true);
            JukeBox->PlaySound(fireSound);
        }
    }
    // A radius of 2 at a stream scale of 0.75 gives 3.5; a radius of 4 gives 5 and is cut to 4.
    const double scale = streamScale * part->Get_bSphere().radius + 2.0;
    Debris_Start_Effect(chunkstr[smokeType], at, static_cast<float>(scale < 4.0 ? scale : 4.0), nullptr);
}

// Runs only once FLIGHT_TIME has passed. With a lifetime of 20 the parts sink from 20 to 25
// seconds and then the object dies. With a lifetime of 10 the sinking span is already over at 15,
// so it dies on the first call. In space there is no sinking.
void CChunkObject::OldChunkSimulate(double dt)
{
    if (fireSound) {
        if (JukeBox)
            JukeBox->Stop(fireSound);
        fireSound->Release();
        // Cleared so that neither the next call nor the destructor releases the sound again.
        fireSound = nullptr;
    }
    // A lifetime of 0 means the parts never expire.
    if (lifetime == 0) {
        Freeze();
        return;
    }
    if (elapsed <= lifetime)
        return;
    if (!Is_Space() && elapsed <= lifetime + SINK_TIME) {
        for (int i = 0; i < partCount; ++i)
            parts[i].Object->Get_Transform()->p[1] -= sinkSpeed * dt;
        return;
    }
    InstantDeath();
}

// The parts stay for good: each one on the ground becomes an obstacle, and
// the chunk object is only drawn from now on.
void CChunkObject::Freeze()
{
    Stop_Streams();
    for (int i = 0; i < partCount; ++i) {
        Hierarchy_Object_Class *part = parts[i].Object;
        part->Release_Dynamics();
        const Vector_3D_Class at = part->Get_Transform()->Position();
        // Parts outside this square are still drawn but do not become obstacles.
        if (Terrain && at.x > 0 && at.x < 4000 && at.z > 0 && at.z < 4000) {
            part->Add_Ref();
            Terrain->AddToCollisionList(part, false, true, true);
        }
    }
    // The world may be walking its simulation list right now: the chunk
    // stays on it and does nothing more there.
    frozen = true;
}

// The matrix passed in is not used, since each part is drawn with its own world transform.
void CChunkObject::Submit_Geometry(Matrix_3D_Class &, Camera_Class &camera)
{
    for (int i = 0; i < partCount; ++i)
        if (Has_Body_Geometry(parts[i].Object))
            parts[i].Object->Submit_Display_Geometry(*parts[i].Object->Get_Transform(), camera);
}

void Throw_Chunks(Entity_Class *unit, const Entity_Debris &debris)
{
    if (!unit)
        return;
    // Asks for copies of the parts, so the throw moves the copies and not the unit's own parts.
    CChunkObject *chunk =
        new CChunkObject(unit, debris.first, debris.second, debris.lifetime, true, debris.type1, debris.type2, 1);
    chunk->Release();   // the world's lists hold it, or nothing does
}
