#include "gameobjs/entity/fence.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/mt7_assert.h"
#include "effects/effect_material.h"
#include "render/camera.h"
#include "render/face_material.h"

uint32_t globaltimeslot[FENCE_TIME_SLOTS] = {};

float ELECFENCE_MAX_AXIS_DEVIATION = 0.0f;
float ELECFENCE_SPACING = 0.5f;
float ELECFENCE_RENDER_RADIUS = 1.0f;
float ELECFENCE_SUB_VARIATION = 0.2f;
int32_t ELECFENCE_SUBDIVISIONS = 3;
float ELECFENCE_LIFETIME = 2.0f;
float ELECFENCE_LIFEVARIATION = 0.5f;
float ELECFENCE_JAGGIES = 0.05f;
float ELECFENCE_HEIGHT = 5.0f;
float ELECFENCE_TIME_CYCLE = 8.0f;

namespace {

// Every fence set-up writes this rhythm: all rows on the even slots of the
// first half, then on every slot but the last.
const uint32_t DEFAULT_RHYTHM[FENCE_TIME_SLOTS] = {0xff, 0,    0xff, 0,    0xff, 0,    0xff, 0,
                                                   0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0};

float Read_Tunable(const char *text)
{
    float value = 0;
    if (!text || sscanf(text, " %f", &value) != 1)
        value = 0;
    return value + 0.000001f;
}

// Mask of the slots [from, to).
uint32_t Slot_Range_Mask(const uint32_t *slots, int from, int to)
{
    uint32_t mask = 0;
    for (int s = from; s < to && s < FENCE_TIME_SLOTS; ++s)
        if (s >= 0)
            mask |= slots[s];
    return mask;
}

}   // namespace

void ElecFenc_MAX_AXIS_DEVIATION(int, char *text)
{
    ELECFENCE_MAX_AXIS_DEVIATION = Read_Tunable(text);
}
void ElecFenc_SPACING(int, char *text)
{
    ELECFENCE_SPACING = Read_Tunable(text);
}
void ElecFenc_RENDER_RADIUS(int, char *text)
{
    ELECFENCE_RENDER_RADIUS = Read_Tunable(text);
}
void ElecFenc_SUB_VARIATION(int, char *text)
{
    ELECFENCE_SUB_VARIATION = Read_Tunable(text);
}
void ElecFenc_SUBDIVISIONS(int, char *text)
{
    ELECFENCE_SUBDIVISIONS = static_cast<int32_t>(Read_Tunable(text));
}
void ElecFenc_LIFETIME(int, char *text)
{
    ELECFENCE_LIFETIME = Read_Tunable(text);
}
void ElecFenc_LIFEVARIATION(int, char *text)
{
    ELECFENCE_LIFEVARIATION = Read_Tunable(text);
}
void ElecFenc_JAGGIES(int, char *text)
{
    ELECFENCE_JAGGIES = Read_Tunable(text);
}
void ElecFenc_HEIGHT(int, char *text)
{
    ELECFENCE_HEIGHT = Read_Tunable(text);
}
void ElecFenc_TIME_CYCLE(int, char *text)
{
    ELECFENCE_TIME_CYCLE = Read_Tunable(text);
}

void ElecFence_TimeSlot(int, char *text)
{
    int slot = -1;
    unsigned int mask = 0;
    if (!text || sscanf(text, "%d %u", &slot, &mask) != 2)
        return;
    if (slot >= 0 && slot < FENCE_TIME_SLOTS)
        globaltimeslot[slot] = mask;
}

// ---------------------------------------------------------------------------
// CFence

CFence::CFence(char *name, bool userControlled, char *buffer, char **buffers)
    : Entity_Class(name, userControlled, buffer, buffers), postA(0, 0, 0), postB(0, 0, 0), fenceHeight(0),
      rowCount(ELECFENCE_ROWS), slotMasks{}, lastMask(0), m_TimeCycle(0), m_CurrentCycle(0)
{
    Mark_Running();
}

CFence::CFence()
    : Entity_Class(false), postA(0, 0, 0), postB(0, 0, 0), fenceHeight(0), rowCount(ELECFENCE_ROWS), slotMasks{},
      lastMask(0), m_TimeCycle(0), m_CurrentCycle(0)
{
    Mark_Running();
}

void CFence::Mark_Running()
{
    SetMobil(true);
    // The rhythm advances in PostSimulate and the bolts age in Simulate:
    // the world runs the fence every frame, as it runs a moving unit.
    SetMovingUnit(true);
}

CFence::~CFence() = default;

float CFence::FenceVector(Vector_3D_Class &dir)
{
    dir = postB - postA;
    const double distance = std::sqrt(dir.Dot_Product(dir));
    if (distance <= 0.01)
        dir = Vector_3D_Class(0, 0, 0);
    else
        dir = (1.0 / distance) * dir;
    return static_cast<float>(distance);
}

void CFence::PostSimulate(double dt)
{
    if (!IsAlive() || m_TimeCycle <= 0)
        return;
    if (m_CurrentCycle < 0)
        m_CurrentCycle = 0.00001f;
    MT7_ASSERT_MSG(m_CurrentCycle >= 0 && m_CurrentCycle < m_TimeCycle, "fence",
                   "m_CurrentCycle>=0 && (m_CurrentCycle < m_TimeCycle)");
    // A frame longer than half a cycle would fire rows out of rhythm: the
    // cycle waits for the next one.
    if (dt > m_TimeCycle * 0.5)
        return;
    double t = m_CurrentCycle + dt;
    const int s0 = static_cast<int>(std::floor(m_CurrentCycle * FENCE_TIME_SLOTS / m_TimeCycle));
    uint32_t mask;
    if (t < m_TimeCycle) {
        mask = Slot_Range_Mask(slotMasks, s0, static_cast<int>(std::floor(t * FENCE_TIME_SLOTS / m_TimeCycle)));
    } else {
        mask = Slot_Range_Mask(slotMasks, s0, FENCE_TIME_SLOTS);
        t -= m_TimeCycle;
        mask |= Slot_Range_Mask(slotMasks, 0, static_cast<int>(std::floor(t * FENCE_TIME_SLOTS / m_TimeCycle)));
    }
    const uint32_t fire = mask & ~lastMask;
    for (int row = 0; row < static_cast<int>(rowCount) && row < 32; ++row)
        if (fire & (1u << row))
            InitializeRow(row);
    lastMask = mask;
    m_CurrentCycle = static_cast<float>(t);
    // Rounding may land exactly on the cycle's end.
    if (m_CurrentCycle >= m_TimeCycle)
        m_CurrentCycle = 0;
}

// ---------------------------------------------------------------------------
// ElectricFence

ElectricFence::ElectricFence(char *name, bool userControlled, char *buffer, char **buffers)
    : CFence(name, userControlled, buffer, buffers), boltMaterial(nullptr), boltsSubmitted(false)
{
    ElectricInitialize();
    Make_Material();
}

ElectricFence::ElectricFence() : CFence(), boltMaterial(nullptr), boltsSubmitted(false)
{
    ElectricInitialize();
    Make_Material();
}

ElectricFence::~ElectricFence()
{
    if (boltMaterial)
        boltMaterial->Release();
}

void ElectricFence::Make_Material()
{
    boltMaterial = Make_Effect_Material(EFFECT_TEXTURE);
}

void ElectricFence::ElectricInitialize()
{
    memcpy(globaltimeslot, DEFAULT_RHYTHM, sizeof globaltimeslot);
    postA = postB = Vector_3D_Class(0, 0, 0);
    fenceHeight = 0;
    for (char n = '1'; n <= '3'; ++n) {
        char part_name[8];
        snprintf(part_name, sizeof part_name, "hp%c", n);
        Hierarchy_Object_Class *part = FindBodyPart(part_name);
        if (!part)
            continue;
        const Vector_3D_Class at = Find_Parent_Transform(part, this).Position();
        if (n == '1')
            postA = at;
        else if (n == '2')
            postB = at;
        else
            fenceHeight = static_cast<float>(std::sqrt((at - postB).Dot_Product(at - postB)));
    }
    rowCount = ELECFENCE_ROWS;
    memcpy(slotMasks, globaltimeslot, sizeof slotMasks);
    lastMask = 0;
    m_TimeCycle = ELECFENCE_TIME_CYCLE;
    BOLT::RandomizeBoltData(boltOffsets, ELECFENCE_JAGGIES);
}

void ElectricFence::InitializeRow(int row)
{
    if (row < 0 || row >= ELECFENCE_ROWS)
        return;
    const double h = (1.0 - row / rowCount) * fenceHeight;
    const Vector_3D_Class start(postA.x, postA.y + h, postA.z);
    const Vector_3D_Class end(postB.x, postA.y + h, postB.z);
    const Vector_3D_Class across = Electric_calcOrthoVec(start, end, Transform);
    bolts[row].GenerateLinearBolt(start, end, across, ELECFENCE_MAX_AXIS_DEVIATION, ELECFENCE_SPACING,
                                  ELECFENCE_RENDER_RADIUS, ELECFENCE_SUB_VARIATION, ELECFENCE_SUBDIVISIONS,
                                  ELECFENCE_LIFETIME, ELECFENCE_LIFEVARIATION);
}

void ElectricFence::Simulate(double dt)
{
    if (!IsAlive())
        return;
    for (BOLT &bolt : bolts)
        if (bolt.alive)
            bolt.Simulate(dt);
}

// The fence's own part: its mesh, then the bolts.
bool ElectricFence::Submit_Display_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    Hierarchy_Object_Class::Submit_Display_Geometry(m, camera);
    Submit_Bolts(camera);
    return true;
}

// The whole fence as any unit is drawn, part by part (the posts); the bolts
// come with the fence's own part, or after the parts when that part has no
// mesh and so was not drawn.
void ElectricFence::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    boltsSubmitted = false;
    CFence::Submit_Geometry(m, camera);
    if (!boltsSubmitted && IsAlive())
        Submit_Bolts(camera);
}

void ElectricFence::Submit_Bolts(Camera_Class &camera)
{
    boltsSubmitted = true;
    BOLT::SetRenderProperties(boltOffsets, boltMaterial, 0.75f, 0, 0.25f, 0.03f);
    // The bolts are in the fence's own frame; they are handed to the camera
    // in its space. The world passes the fence's transform as m: combining
    // it with Transform again would place the bolts twice as far out.
    Matrix_3D_Class toCamera = Transform * camera.Get_Transform();
    for (BOLT &bolt : bolts)
        if (bolt.alive)
            bolt.Submit_Geometry(toCamera, camera);
}
