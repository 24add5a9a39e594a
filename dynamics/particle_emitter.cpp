/*
 * Turns an emitter's rate table into particles, and gives each one its place, speed and direction.
 * The record, the particle data and a parent, if there is one, go in before the first psUpdate,
 * which ages the emitter, moves it and then calls psRelease. That integrates the rates since
 * lastRelease and spreads the particles between previousPosition and position. A parent is held by
 * reference count, and handles tell whether a remembered particle is still the same one.
 */
#include "dynamics/particle_emitter.h"

#include <cmath>
#include <cstdlib>

#include "host/mt7_assert.h"
#include "models/hierobj.h"
#include "render/camera.h"
#include "util/sim_random.h"

namespace {

const double PSE_DEGREES = 3.14159265358979323846 / 180.0;
const double PSE_AGE_SCALE = 1.0 / 4294967296.0;
const double PSE_SPEED_CENTRE = 1073741823.0;
const double PSE_TWO_TO_MINUS_30 = 1.0 / 1073741824.0;
const float PSE_NARROW_CONE = 5.0f;          // degrees: at or below, straight up
const double PSE_TRAIL_REST = 0.1;           // squared movement of a resting trail
const double PSE_MUZZLE_RADIUS = 2.0;
const double PSE_GRAVITY_ACCEL = 9.8;
const double PSE_VELOCITY_SMOOTHING = 0.9;
const double PSE_DIRECTION_MIN = 0.00001;

}   // namespace

void psEMITTER::psSetEmitterData(tagpsEMITTER_DATA *record, float s)
{
    MT7_ASSERT_MSG(record != nullptr, "particle_emitter", "_EmitterData");
    scale = s;
    _EmitterData = record;
    lastParticle = nullptr;
    lastParticleHandle = 0;
    _NumParticles = 0;
    // No Release happens here, so a parent still held has to be given up through
    // psRemoveParentObject first, or its reference is lost.
    parent = nullptr;
    colour = 0xFFFFFFFFu;
    coneCosine = static_cast<float>(std::cos(record->coneAngle * PSE_DEGREES));
    coneSine = static_cast<float>(std::sin(record->coneAngle * PSE_DEGREES));
    lastRelease = 0;
    psRESET_MUZZLE_HACK_STUFF();
}

void psEMITTER::psSetParentObject(Hierarchy_Object_Class *p)
{
    if (p)
        p->Add_Ref();
    parent = p;
}

void psEMITTER::psRemoveParentObject()
{
    if (parent)
        parent->Release();
    parent = nullptr;
}

// Releasing resumes from now: the time spent stopped brings no burst.
void psEMITTER::psStart()
{
    emitting = 1;
    lastRelease = age;
    previousPosition = renderPosition = position;
}

void psEMITTER::psSetPosition(const Vector_3D_Class &p)
{
    previousPosition = position;
    position = p;
}

// Carried by the parent for this step; false when the parent has died.
bool psEMITTER::psFollowParent()
{
    const bool alive = parent->IsAlive();
    if (_ParticleData->renderKind == PS_RENDER_MUZZLE_FLASH) {
        // A muzzle flash stays at the origin with only baseMatrix, because psPARTICLE::psRender
        // applies the parent's matrix when it draws.
        psRESET_MUZZLE_HACK_STUFF();
        attitude = baseMatrix;
        psSetPosition(Vector_3D_Class(0, 0, 0));
        return alive;
    }
    Matrix_3D_Class p;
    parent->GetParticlesParentMatrix(p);
    attitude = baseMatrix * p;
    Vector_3D_Class at = baseMatrix.Position();
    Vector_3D_Class moved;
    p.Vector_Transform(&moved, &at, 1);
    psSetPosition(moved);
    return alive;
}

void psEMITTER::psFly(float step)
{
    Vector_3D_Class acceleration(0, 0, 0);
    if (_EmitterData->flags & PS_EMITTER_DRAG)
        acceleration = -_EmitterData->drag * velocity;
    if (_EmitterData->flags & PS_EMITTER_GRAVITY)
        acceleration.y -= PSE_GRAVITY_ACCEL;
    velocity += static_cast<double>(step) * acceleration;
    psSetPosition(position + static_cast<double>(step) * velocity);
}

int psEMITTER::psUpdate(float step)
{
    if (psAdvanceAge(step)) {
        if (!(_EmitterData->flags & PS_EMITTER_LOOP))
            return -1;
        // The age has wrapped to the start of life; a lastRelease left at 0.97 of life would lie
        // ahead of it and hold back all release until the age passed it.
        lastRelease = 0;
    }
    // A dead parent sets -1 but does not return at once, so this last step can still release
    // particles.
    int result = 0;
    if (parent) {
        if (!psFollowParent())
            result = -1;
    } else if (_EmitterData->flags2 & PS_EMITTER_FREE_FLIGHT) {
        psFly(step);
    }
    if (emitting && _NumParticles < static_cast<int64_t>(_EmitterData->maxParticles))
        psRelease();
    return result;
}

void psEMITTER::psRelease()
{
    // Only whole particles count: at a rate of 100 per life and steps of 0.004, the sums are 0.4,
    // 0.8 and 1.2, so the third step releases one. lastRelease stays put until then, which is what
    // lets the fractions add up.
    int64_t due = psCalculateNumberParticlesToRelease(static_cast<float>(lastRelease * PSE_AGE_SCALE),
                                                      static_cast<float>(age * PSE_AGE_SCALE));
    if (due <= 0)
        return;
    const int64_t room = static_cast<int64_t>(_EmitterData->maxParticles) - _NumParticles;
    if (due >= room)
        due = room;
    if (due <= 0)
        return;
    Vector_3D_Class path = position - previousPosition;
    if (parent && (_ParticleData->renderKind == PS_RENDER_TRAIL) && path.Dot_Product(path) < PSE_TRAIL_REST)
        return;
    // Four particles over a path of 8 stand at 0, 2, 4 and 6; the end is left for the next step,
    // which starts there.
    path.Scale(1.0 / static_cast<double>(due));
    const float particleScale = _EmitterData->sizeScale[psTimeIndex()] * scale;
    _psReserveThisManyParticles(due < INT32_MAX ? static_cast<int>(due) : INT32_MAX);
    // The reservation may hold fewer (the pool is nearly used up).
    for (int64_t k = 0; k < due && reserved; ++k)
        _psEmitParticle(_psGetNextParticle(), previousPosition + static_cast<double>(k) * path, particleScale);
    reserved = nullptr;
    // Set even when the pool gave too few, so missing particles are not made up later.
    lastRelease = age;
}

int psEMITTER::psCalculateNumberParticlesToRelease(float t1, float t2) const
{
    // Outside [0, 1) or backwards (a restarted cycle): nothing is due.
    if (!(t1 >= 0.0f && t2 >= 0.0f && t1 < 1.0f && t2 < 1.0f && t1 <= t2))
        return 0;
    const float *r = _EmitterData->release;
    const int s = static_cast<int>(t1 * 256);
    const int e = static_cast<int>(t2 * 256);
    double n;
    // The table has 256 slots of rate per life. From 1/512 to 5/512 with each rate at 512, half of
    // slot 0 gives 1, slot 1 gives 2 and half of slot 2 gives 1, so 4 in all.
    if (s == e) {
        n = r[e] * (t2 - t1);
    } else {
        n = ((s + 1) / 256.0 - t1) * r[s];
        for (int i = s + 1; i < e; ++i)
            n += r[i] / 256.0;
        n += (t2 - e / 256.0) * r[e];
    }
    // A table of absurd rates asks for no more than an int holds.
    if (!(n > 0))
        return 0;
    return n < INT32_MAX ? static_cast<int>(n) : INT32_MAX;
}

void psEMITTER::_psReserveThisManyParticles(int n)
{
    reserved = owner->psReserveParticles(n);
}

psPARTICLE *psEMITTER::_psGetNextParticle()
{
    if (!reserved)
        return nullptr;
    psPARTICLE *particle = static_cast<psPARTICLE *>(reserved->data);
    reserved = reserved->next;
    owner->psAddParticle(particle, _ParticleData);
    return particle;
}

Vector_3D_Class psEMITTER::psEmissionDirection()
{
    const LONG_VECTOR_3D &r = psRandomVectorTable[Effect_Random() & PS_RANDOM_VECTOR_MASK];
    Vector_3D_Class d(r);
    switch (_EmitterData->shape) {
    case PS_SHAPE_CONE:
        if (_EmitterData->coneAngle > PSE_NARROW_CONE) {
            // Below 90 degrees the sideways parts shrink by the sine and the length is restored:
            // at 30 degrees (0.6, 0.8, 0) becomes (0.3, 0.8, 0), then about (0.35, 0.94, 0). This
            // squeezes directions towards the axis and sets no sharp edge.
            if (coneCosine > 0) {
                d.x *= coneSine;
                d.z *= coneSine;
                d.y = std::fabs(d.y);
                double length = d.Mag();
                if (length > PSE_DIRECTION_MIN)
                    d.Scale(1.0 / length);
            } else if (d.y < 0) {
                // Past 90 degrees only the downward part is shortened; the length is not restored,
                // so such particles also start slower.
                d.y *= -coneCosine;
            }
        } else {
            d = Vector_3D_Class(0, 1, 0);
        }
        return attitude.Rotate_Vector(d);
    case PS_SHAPE_HEMISPHERE:
        d.y = std::fabs(d.y) * coneCosine;
        if (d.Mag() > PSE_DIRECTION_MIN)
            d.Normalize();
        else
            d = Vector_3D_Class(0, 1, 0);
        return attitude.Rotate_Vector(d);
    default: return d;
    }
}

void psEMITTER::_psEmitParticle(psPARTICLE *particle, const Vector_3D_Class &at, float particleScale)
{
    if (!particle)
        return;
    particle->psSetScale(particleScale);
    particle->psSetBaseColor(colour);
    particle->effectIdentifier = effectIdentifier;
    // The speed draw comes before the direction draw, and swapping them would change what each
    // gets from the random sequence.
    const double w = (Effect_Random() - PSE_SPEED_CENTRE) * PSE_TWO_TO_MINUS_30;
    const double speed = (_EmitterData->speedBase + w * _EmitterData->speedRandom) * particleScale;
    Vector_3D_Class d = psEmissionDirection();
    const bool placed = _EmitterData->shape == PS_SHAPE_CONE || _EmitterData->shape == PS_SHAPE_HEMISPHERE;
    particle->position = placed ? at + static_cast<double>(particleScale * _EmitterData->radius) * d : at;
    Vector_3D_Class v = speed * d;
    if (_EmitterData->flags & PS_EMITTER_INHERIT)
        v += velocity;
    particle->psSetVelocity(v);
    ++_NumParticles;
    particle->psSetEmitter(this);
    // The handle check keeps a trail from joining a record that has since passed to another
    // particle.
    if (lastParticle && lastParticle->handle == lastParticleHandle)
        particle->psSetPreviousParticle(lastParticle);
    else
        particle->psSetPreviousParticle(nullptr);
    lastParticle = particle;
    lastParticleHandle = particle->handle;
}

void psEMITTER::psRender(Camera_Class &, float frameTime)
{
    if (!parent || !parent->IsAlive() || frameTime <= 0)
        return;
    // A move of 2 in 0.1 gives 18, not 20. PS_EMITTER_INHERIT adds this velocity to new particles.
    velocity = PSE_VELOCITY_SMOOTHING / frameTime * (position - renderPosition);
    renderPosition = position;
}

int psEMITTER::psCOMPUTE_MUZZLE_HACK_STUFF(Camera_Class &camera, float &depth)
{
    if (parent && !muzzleComputed) {
        parent->GetParticlesParentMatrix(muzzleMatrix);
        Vector_3D_Class at = muzzleMatrix.Position();
        Vector_3D_Class inCamera(0, 0, 0);
        muzzleVisibility = camera.Sphere_Test2(at, PSE_MUZZLE_RADIUS, inCamera);
        muzzleDepth = static_cast<float>(-inCamera.z);
        muzzleComputed = 1;
    }
    depth = muzzleDepth;
    return muzzleVisibility;
}

void psEMITTER::psRESET_MUZZLE_HACK_STUFF()
{
    muzzleComputed = 0;
    muzzleVisibility = 0;
    muzzleDepth = 0;
    muzzleMatrix = Matrix_3D_Class();
}

Matrix_3D_Class &psEMITTER::psGET_MUZZLE_HACK_MATRIX()
{
    if (parent)
        parent->GetParticlesParentMatrix(muzzleMatrix);
    return muzzleMatrix;
}
