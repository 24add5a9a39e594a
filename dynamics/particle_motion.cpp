// psPARTICLE: motion (one update routine per particle, chosen from a table
// by its record's drag, gravity and wind) and drawing by render kind.
#include <cmath>

#include "dynamics/particle_emitter.h"
#include "gameobjs/world/configuration.h"
#include "math3d/plane.h"
#include "models/hierobj.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "terrain/terrain.h"
#include "terrain/water.h"

namespace {

const double PSM_RESTING_SPEED = 0.01;
const uint32_t PSM_SPECULAR = 0xFF000000u;
const uint32_t PSM_ALPHA_BITS = 0xFF000000u;
const double PSM_WIND_GROUND = 5.0;        // below this height the wind follows the ground
const double PSM_WIND_DEFLECTION = -3.0;
const double PSM_GUST_HALF = 128.0;
const double PSM_AGE_FRACTION = 1.0 / 4294967296.0;
const float PSM_TRAIL_MIN_SIZE = 0.01f;
const float PSM_WATER_SKIN = 0.1f;
// A trail piece longer than the screen needs no more squares than this.
const int PSM_TRAIL_MAX_SEGMENTS = 256;
const int PSM_INDEX_WIND = 4;   // drag 1 and gravity 2 are the record's flag bits

bool psValidRenderKind(int kind)
{
    return kind >= PS_RENDER_SQUARE && kind <= PS_RENDER_ANIMATED && kind != 7;
}

// The four texture corners of a frame: (u, v+dv), (u, v), (u+du, v), (u+du, v+dv).
void psFrameCorners(const tagpsPARTICLE_DATA *data, int frame, tagpsUV corners[4])
{
    const tagpsUV &f = data->frames[frame];
    // The order matches the vertices of psRenderSingleBitmap and psRenderFlat, so all three have
    // to change together.
    corners[0] = tagpsUV{f.u, f.v + data->dv};
    corners[1] = tagpsUV{f.u, f.v};
    corners[2] = tagpsUV{f.u + data->du, f.v};
    corners[3] = tagpsUV{f.u + data->du, f.v + data->dv};
}

void psSetVertex(_D3DTLVERTEX &v, double x, double y, double z, unsigned int colour, const tagpsUV &uv)
{
    v.sx = static_cast<float>(x);
    v.sy = static_cast<float>(y);
    v.sz = static_cast<float>(z);
    v.color = colour;
    v.specular = PSM_SPECULAR;
    v.tu = uv.u;
    v.tv = uv.v;
}

}   // namespace

psPARTICLE::UpdateFunc psPARTICLE::pUpdate[psPARTICLE::UPDATE_ROUTINES];

void psPARTICLE::InitUpdateFuncs()
{
    // The index adds 1 for drag, 2 for gravity and 4 for wind. Slots 4 and 6 have wind without
    // drag and leave the particle where it is. Detail 0 or 2 picks the routines that skip the look
    // at the ground, and a missing configuration counts as 1. Particles copy their routine from
    // this table, so a later call reaches only those set up afterwards.
    const int detail = Global_Config ? Global_Config->GetParticleDetail() : 1;
    const bool low = detail == 0 || detail == 2;
    pUpdate[0] = &psPARTICLE::_psUpdateNoDragNoGravity;
    pUpdate[1] = &psPARTICLE::_psUpdateHasDragNoGravityNoWind;
    pUpdate[2] = &psPARTICLE::_psUpdateNoDragHasGravity;
    pUpdate[3] = &psPARTICLE::_psUpdateHasDragHasGravityNoWind;
    pUpdate[4] = &psPARTICLE::_psUpdateDoNothing;
    pUpdate[5] = low ? &psPARTICLE::_psUpdateHasDragNoGravityHasWind_LOW : &psPARTICLE::_psUpdateHasDragNoGravityHasWind;
    pUpdate[6] = &psPARTICLE::_psUpdateDoNothing;
    pUpdate[7] = low ? &psPARTICLE::_psUpdateHasDragHasGravityHasWind_LOW : &psPARTICLE::_psUpdateHasDragHasGravityHasWind;
    pUpdate[8] = &psPARTICLE::_psUpdateDoNothing;
}

namespace {
int psTableIndex(const tagpsPARTICLE_DATA *data)
{
    int index = static_cast<int>(data->flags & (PS_PARTICLE_DRAG | PS_PARTICLE_GRAVITY));
    if (data->fieldMask & PS_MASK_WIND)
        index |= PSM_INDEX_WIND;
    return index;
}
}   // namespace

// Wipes the links, wind and colour a reused record may carry, so psSetEmitter,
// psSetPreviousParticle and psSetVelocity have to come afterwards. Null data leaves no routine,
// and psUpdate asserts on that.
void psPARTICLE::psSetParticleData(tagpsPARTICLE_DATA *data)
{
    _ParticleData = data;
    previousParticle = nullptr;
    previousHandle = 0;
    emitter = nullptr;
    emitterHandle = 0;
    windVelocity = Vector_3D_Class(0, 0, 0);
    baseColor = 0;
    // The table is static and starts as null, so its first slot tells whether it has been filled.
    if (!pUpdate[0])
        InitUpdateFuncs();
    updateIndex = data ? psTableIndex(data) : -1;
    pUpdateFunc = data ? pUpdate[updateIndex] : nullptr;
}

int psPARTICLE::psUpdate(float step)
{
    if (psAdvanceAge(step))
        return -1;
    MT7_ASSERT_MSG(pUpdateFunc != nullptr, "particle_motion", "pUpdateFunc");
    psRunUpdate(step);
    return 0;
}

void psPARTICLE::psSetVelocity(const Vector_3D_Class &v)
{
    velocity = v;
    // Only index 0 can rest, since drag, gravity or wind could set a still particle moving. The
    // change is one way: a later, faster velocity leaves updateIndex at UPDATE_RESTING, and the
    // particle stays put until psSetParticleData.
    if (updateIndex == 0 && velocity.Mag() < PSM_RESTING_SPEED) {
        updateIndex = UPDATE_RESTING;
        pUpdateFunc = pUpdate[UPDATE_RESTING];
    }
}

float psPARTICLE::psGetSize(unsigned char index) const
{
    MT7_ASSERT_MSG(_ParticleData != nullptr, "particle_motion", "_ParticleData");
    return scale * _ParticleData->size[index];
}

unsigned int psPARTICLE::psGetColor(unsigned char index) const
{
    return _ParticleData->colour[index];
}

uintptr_t psPARTICLE::psBatchKey() const
{
    FACE_MATERIAL *material = owner ? owner->psMaterial(_ParticleData->material) : nullptr;
    uintptr_t texture = material ? reinterpret_cast<uintptr_t>(material->Get_Texture()) : 0;
    // The additive flag is added to the texture's address, so particles with one texture but
    // different blending get different keys.
    return (_ParticleData->flags & PS_PARTICLE_ADDITIVE) + texture;
}

bool psPARTICLE::IsSameTexture(uintptr_t &key) const
{
    uintptr_t k = psBatchKey();
    if (k == key)
        return true;
    key = k;
    return false;
}

void psPARTICLE::psSetPreviousParticle(psPARTICLE *previous)
{
    previousParticle = previous;
    previousHandle = previous ? previous->handle : 0;
}

void psPARTICLE::psSetEmitter(psEMITTER *e)
{
    emitter = e;
    emitterHandle = e ? e->handle : 0;
}

void psPARTICLE::psNotifyDeath()
{
    // The emitter's record may serve another emitter by now; the handle check keeps that one's
    // count from being lowered.
    if (emitter && emitter->handle == emitterHandle)
        emitter->psNotifyParticleDeath();
}

// Motion. Every routine ends with p += dt * v with the new velocity.

void psPARTICLE::_psUpdateNoDragNoGravity(float dt)
{
    position += static_cast<double>(dt) * velocity;
}

void psPARTICLE::_psUpdateHasDragNoGravityNoWind(float dt)
{
    // Moves the velocity a fraction dt * drag of the way to the wind: 0.1 * 2 takes a still
    // particle to 2 in a wind of 10. A fraction above 1 would overshoot.
    velocity += static_cast<double>(dt * _ParticleData->drag) * (windVelocity - velocity);
    // Fields add their flow afresh every step, so wind left here would pile up.
    windVelocity = Vector_3D_Class(0, 0, 0);
    position += static_cast<double>(dt) * velocity;
}

void psPARTICLE::_psUpdateNoDragHasGravity(float dt)
{
    velocity.y += dt * _ParticleData->gravity;
    position += static_cast<double>(dt) * velocity;
}

void psPARTICLE::_psUpdateHasDragHasGravityNoWind(float dt)
{
    const double d = _ParticleData->drag;
    velocity.x += dt * d * (windVelocity.x - velocity.x);
    velocity.y += dt * (_ParticleData->gravity + d * (windVelocity.y - velocity.y));
    velocity.z += dt * d * (windVelocity.z - velocity.z);
    windVelocity = Vector_3D_Class(0, 0, 0);
    position += static_cast<double>(dt) * velocity;
}

void psPARTICLE::_psUpdateDoNothing(float) {}

// The gusting wind at the particle; near the ground it turns away from it.
Vector_3D_Class psPARTICLE::psGustWind(bool nearGround, float dt) const
{
    // The whole part of the dot product modulo 256 (far points keep a phase).
    const double along = std::fmod(std::trunc(psGlobalWindVector.Dot_Product(position)), 256.0);
    // The position along the wind and WIND_counter give a phase of 0 to 255, so gusts travel
    // through space. The mask also folds a negative sum: -3 becomes 253.
    const int phase = ((std::isfinite(along) ? static_cast<int>(along) : 0) + WIND_counter) & 255;
    // Gusting 1, turbulence 0.5 and phase 64 give w = 0.5 * -64 / 128 = -0.25, so the wind blows
    // 1.25 times as hard; phase 128 leaves it unchanged.
    const double w = WIND_gustingCurrently * psGlobalTurbulenceMagnitude * (phase - PSM_GUST_HALF) / PSM_GUST_HALF;
    Vector_3D_Class wind = (1.0 - w) * psGlobalWindVector;
    if (!nearGround || position.y - GetElevation(position.x, 0, position.z) >= PSM_WIND_GROUND)
        return wind;
    // The floor is taken where the wind would carry the particle in two steps, so the wind turns
    // before the particle gets there.
    const Vector_3D_Class ahead = position + 2.0 * dt * wind;
    Plane_Class floor;
    FindFloor_Ex(ahead.x, ahead.y, ahead.z, floor);
    Vector_3D_Class n = floor.Normal;
    const double against = n.Dot_Product(wind);
    if (against < 0) {
        n.Normalize();
        // The factor -3 does more than cancel the part blowing into the ground: with a unit normal
        // straight up, a downward wind of -2 gains 6 and ends at 4 upward.
        wind += (PSM_WIND_DEFLECTION * n.Dot_Product(wind)) * n;
    }
    return wind;
}

void psPARTICLE::psApplyWindDrag(float dt, bool full, bool gravity)
{
    // psGustWind prepares the wind for the next step, while this step uses the saved one, which
    // holds the last gust and what fields have added since. Without the copy the fields' share
    // would be overwritten before it acted.
    const Vector_3D_Class oldWind = windVelocity;
    windVelocity = psGustWind(full, dt);
    velocity += static_cast<double>(dt * _ParticleData->drag) * (oldWind - velocity);
    if (gravity)
        velocity.y += dt * _ParticleData->gravity;
    position += static_cast<double>(dt) * velocity;
}

void psPARTICLE::_psUpdateHasDragNoGravityHasWind(float dt)
{
    psApplyWindDrag(dt, true, false);
}

void psPARTICLE::_psUpdateHasDragNoGravityHasWind_LOW(float dt)
{
    psApplyWindDrag(dt, false, false);
}

void psPARTICLE::_psUpdateHasDragHasGravityHasWind(float dt)
{
    psApplyWindDrag(dt, true, true);
}

void psPARTICLE::_psUpdateHasDragHasGravityHasWind_LOW(float dt)
{
    psApplyWindDrag(dt, false, true);
}

// Drawing.

float CalcScreenSpace(Camera_Class &camera, float a, float b)
{
    float xc, xs, yc, ys;
    camera.Get_Camera_to_Screen_Constants(xc, xs, yc, ys);
    return xs != 0 ? a * b / xs : 0.0f;
}

void psRenderSingleBitmap(Camera_Class &camera, Vector_3D_Class c, float s, unsigned int colour, int clip,
                          tagpsUV *corners, unsigned int turn)
{
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    if (!v)
        return;
    psSetVertex(v[0], c.x - s, c.y + s, c.z, colour, corners[(turn + 0) & 3]);
    psSetVertex(v[1], c.x - s, c.y - s, c.z, colour, corners[(turn + 1) & 3]);
    psSetVertex(v[2], c.x + s, c.y - s, c.z, colour, corners[(turn + 2) & 3]);
    psSetVertex(v[3], c.x + s, c.y + s, c.z, colour, corners[(turn + 3) & 3]);
    camera.Check_In_Polygon(4, clip, 1);
}

// The frame the age shows, or -1 when it falls outside the record's frames.
int psPARTICLE::psAnimationFrame() const
{
    const int frames = _ParticleData->frameCount;
    // With 8 frames and speed 2, 0.3 of life gives 4.8 and shows frame 4, and 0.6 gives 9.6, which
    // wraps to frame 1. The limit of 1e9 keeps the cast within an int, and psRender has already
    // ruled out a count of zero.
    const double cycles = age * PSM_AGE_FRACTION * frames * _ParticleData->animationSpeed;
    if (!std::isfinite(cycles) || std::fabs(cycles) > 1e9)
        return -1;
    const int frame = static_cast<int>(cycles) % frames;
    return frame >= 0 && frame < PS_MAX_FRAMES ? frame : -1;
}

void psPARTICLE::psRenderFacing(Camera_Class &camera, const Vector_3D_Class &at, float halfSize,
                                unsigned int colour, int clip, int frame)
{
    if (frame < 0)
        return;
    tagpsUV corners[4];
    psFrameCorners(_ParticleData, frame, corners);
    psRenderSingleBitmap(camera, at, halfSize, colour, clip, corners, 0);
}

void psPARTICLE::psRenderFlat(Camera_Class &camera, double h, int frame)
{
    if (frame < 0)
        return;
    _D3DTLVERTEX *v = static_cast<_D3DTLVERTEX *>(camera.Reserve_Polygon());
    if (!v)
        return;
    const double s = psGetSize();
    const unsigned int colour = psGetColor(psTimeIndex());
    const Vector_3D_Class world[4] = {Vector_3D_Class(position.x - s, h, position.z + s),
                                      Vector_3D_Class(position.x - s, h, position.z - s),
                                      Vector_3D_Class(position.x + s, h, position.z - s),
                                      Vector_3D_Class(position.x + s, h, position.z + s)};
    Vector_3D_Class seen[4];
    camera.Get_Transform().Vector_Transform(seen, world, 4);
    tagpsUV corners[4];
    psFrameCorners(_ParticleData, frame, corners);
    for (int j = 0; j < 4; ++j)
        psSetVertex(v[j], seen[j].x, seen[j].y, seen[j].z, colour, corners[j]);
    camera.Check_In_Polygon(4, 0, 1);
}

void psPARTICLE::psRenderTrail(Camera_Class &camera)
{
    psPARTICLE *previous = previousParticle;
    // The link counts only while the handle matches. A piece is skipped for visibility only when
    // both ends are negative, so one with a single end out of view is still drawn.
    if (!previous || previous->handle != previousHandle || (visibility < 0 && previous->visibility < 0))
        return;
    const tagpsPARTICLE_DATA *data = _ParticleData;
    unsigned int colour = psGetColor(psTimeIndex());
    // Alpha comes from the record and the rest from baseColor: 0x80FFFFFF with 0x0000FF00 gives
    // 0x8000FF00. The bits are ORed, so a set top byte in baseColor raises the alpha.
    if (data->renderKind == PS_RENDER_TINTED_TRAIL)
        colour = (colour & PSM_ALPHA_BITS) | baseColor;
    const int frame = data->frameCount >= 2 ? psAnimationFrame() : 0;
    if (frame < 0)
        return;
    const Vector_3D_Class a = cameraPosition, b = previous->cameraPosition;
    const float s1 = psGetSize(), s2 = previous->psGetSize();
    const Vector_3D_Class d = b - a;
    int n = 1;
    if (s1 > PSM_TRAIL_MIN_SIZE) {
        const double length = std::sqrt(d.x * d.x + d.y * d.y + (d.z / 4) * (d.z / 4));
        // Squares are spaced by about half of s1 * TRAIL_SCALE: a length of 10 with a product of 2
        // gives 10 pieces and so 11 squares. Comparing before the cast sends a huge or undefined
        // result to the maximum.
        const double pieces = length * 2 / (s1 * TRAIL_SCALE);
        n = pieces < PSM_TRAIL_MAX_SEGMENTS ? static_cast<int>(pieces) + 1 : PSM_TRAIL_MAX_SEGMENTS;
    }
    tagpsUV corners[4];
    psFrameCorners(data, frame, corners);
    for (int k = 0; k < n; ++k) {
        // From 1 to 3 in 4 pieces the half sizes are 1, 1.5, 2 and 2.5; the previous particle's
        // own spot is not drawn here.
        const float half = s1 + k * (s2 - s1) / n;
        psRenderSingleBitmap(camera, a + (static_cast<double>(k) / n) * d, half, colour, 0, corners,
                             static_cast<unsigned int>(k));
    }
}

void psPARTICLE::psRender(Camera_Class &camera)
{
    const tagpsPARTICLE_DATA *data = _ParticleData;
    // The frame count is bounded here because the drawing code divides by it and picks from frames
    // with the result.
    if (!data || data->frameCount < 1 || data->frameCount > PS_MAX_FRAMES || !psValidRenderKind(data->renderKind))
        return;
    const unsigned char index = psTimeIndex();
    const unsigned int colour = psGetColor(index);
    const int clip = (visibility - 1) & 2;
    const int animated = data->frameCount > 1 ? psAnimationFrame() : 0;
    switch (data->renderKind) {
    case PS_RENDER_SQUARE: psRenderFacing(camera, cameraPosition, psGetSize(), colour, clip, 0); break;
    case PS_RENDER_ANIMATED: psRenderFacing(camera, cameraPosition, psGetSize(), colour, clip, psAnimationFrame()); break;
    case PS_RENDER_TINTED:
        psRenderFacing(camera, cameraPosition, psGetSize(), (colour & PSM_ALPHA_BITS) | baseColor, clip, animated);
        break;
    case PS_RENDER_GROWING: {
        const float kept = scale;
        const float depth = static_cast<float>(-cameraPosition.z);
        // psGetSize multiplies by the scale member, so that is replaced for one call and then put
        // back. The size counts twice: depth 100, scale 1, size 2 and a screen constant of 400
        // give a scale of 0.5 and a half size of 1.
        scale = CalcScreenSpace(camera, depth * kept, data->size[index]);
        psRenderFacing(camera, cameraPosition, psGetSize(index), colour, clip, 0);
        scale = kept;
        break;
    }
    case PS_RENDER_FLAT: psRenderFlat(camera, position.y, animated); break;
    case PS_RENDER_ON_WATER: psRenderFlat(camera, WATER_LEVEL + PSM_WATER_SKIN, animated); break;
    case PS_RENDER_BUBBLE:
        // With water at 0 and size 0.5, a bubble at -2 is drawn facing the camera, and one at -0.5
        // lies flat just above the surface.
        if (WATER_LEVEL > position.y + 2 * psGetSize())
            psRenderFacing(camera, cameraPosition, psGetSize(), colour, clip, 0);
        else
            psRenderFlat(camera, WATER_LEVEL + PSM_WATER_SKIN, animated);
        break;
    case PS_RENDER_ABOVE_WATER:
        if (position.y > WATER_LEVEL)
            psRenderFacing(camera, cameraPosition, psGetSize(), colour, clip, 0);
        else
            psRenderFlat(camera, WATER_LEVEL + PSM_WATER_SKIN, animated);
        break;
    case PS_RENDER_MUZZLE_FLASH: {
        if (!emitter || emitter->handle != emitterHandle || !emitter->psGetParentObject())
            return;
        // position is in the muzzle's own frame, so it passes through the muzzle's matrix first
        // and the camera's second.
        const Matrix_3D_Class m = emitter->psGET_MUZZLE_HACK_MATRIX() * camera.Get_Transform();
        Vector_3D_Class at;
        m.Vector_Transform(&at, &position, 1);
        psRenderFacing(camera, at, psGetSize(), colour, clip, psAnimationFrame());
        break;
    }
    case PS_RENDER_TRAIL:
    case PS_RENDER_TINTED_TRAIL: psRenderTrail(camera); break;
    default: break;
    }
}
