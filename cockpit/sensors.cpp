// The sensors of a unit's radar: the plain gathering sensor, visual
// contact, the three proximity sensors, the units' detection words, and the
// ECM with the world's list of jamming emitters.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "aisystem/brain/brain.h"
#include "cockpit/input_binding.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "render/fog.h"
#include "render/object_flags.h"
#include "render/light.h"
#include "terrain/terrain.h"

float DecreasePersistance = 0;
const int EcmTable[8] = {0, 150, 250, 350, 450, 550, 650, 750};

namespace {

constexpr float MIN_RANGE2 = 0.00001f;
constexpr int GATHERED_MAX = RADAR_TARGET_COUNT - 1;
constexpr float PERSISTENCE_TICK = 1.0f;
constexpr double SIGNATURE_SCALE = 0.0001;
// Distance weight of the visual and radar tests, and the part of it the
// visual test keeps.
constexpr double DISTANCE_WEIGHT = 6.25e-6, VISUAL_DISTANCE_SHARE = 0.75;
constexpr double VISUAL_MARGIN = 0.1;
constexpr double DARK_FOG_WEIGHT = 2.5, HEAT_FOG_WEIGHT = 1.5;
constexpr double FIELD_OF_VIEW_COS = 0.707;
constexpr double DETECTION_REACH = 90000;
constexpr double DEFAULT_FAR_PLANE = 800;
// Perk bits: heat masking, ECM level, counter-ECM level.
constexpr int HEAT_MASK_SHIFT = 18;
constexpr uint32_t HEAT_MASK = 0xF;
constexpr int ECM_SHIFT = 10, COUNTER_ECM_SHIFT = 13;
constexpr uint32_t LEVEL_MASK = 7;
constexpr double ECM_CHARGE_FULL = 30, ECM_RECHARGE_RATE = 0.5;
constexpr float PASSIVE_PLAYER_SHARE = 0.5f;

bool Valid_Side(int side)
{
    return side >= 0 && side < DETECTION_SIDE_COUNT;
}

bool Is_Player(Entity_Class *unit)
{
    return unit && unit->IsUserControlled();
}

}   // namespace

// --- Detection words ---------------------------------------------------------

int Detection_Counter(Entity_Class *unit, int side)
{
    if (!unit || !Valid_Side(side))
        return 0;
    return static_cast<int>((unit->Render_Flags >> (DETECTION_COUNTER_BITS * side)) & DETECTION_COUNTER_MASK);
}

void Set_Detection_Counter(Entity_Class *unit, int side, int value)
{
    if (!unit || !Valid_Side(side))
        return;
    const int shift = DETECTION_COUNTER_BITS * side;
    const uint32_t v = static_cast<uint32_t>(std::clamp(value, 0, DETECTION_COUNTER_FULL));
    unit->Render_Flags = (unit->Render_Flags & ~(DETECTION_COUNTER_MASK << shift)) | v << shift;
}

bool Detected_By(Entity_Class *unit, int side)
{
    return unit && Valid_Side(side) && (unit->Render_Flags >> (DETECTION_MARK_SHIFT + side) & 1u) != 0;
}

void Set_Detected_By(Entity_Class *unit, int side, bool on)
{
    if (!unit || !Valid_Side(side))
        return;
    const uint32_t bit = 1u << (DETECTION_MARK_SHIFT + side);
    unit->Render_Flags = on ? unit->Render_Flags | bit : unit->Render_Flags & ~bit;
}

bool Active_Radar_On(Entity_Class *unit)
{
    return unit && (unit->Game_Flags & UNIT_FLAG_ACTIVE_RADAR) != 0;
}

void Set_Active_Radar(Entity_Class *unit, bool on)
{
    if (unit)
        unit->Game_Flags = on ? unit->Game_Flags | UNIT_FLAG_ACTIVE_RADAR : unit->Game_Flags & ~UNIT_FLAG_ACTIVE_RADAR;
}

bool ECM_On(Entity_Class *unit)
{
    return unit && (unit->Render_Flags & DETECTION_ECM_ON) != 0;
}

static void Set_ECM_On(Entity_Class *unit, bool on)
{
    if (unit)
        unit->Render_Flags = on ? unit->Render_Flags | DETECTION_ECM_ON : unit->Render_Flags & ~DETECTION_ECM_ON;
}

int ECM_Level(Entity_Class *unit)
{
    return unit ? static_cast<int>(unit->GetPerks()[0] >> ECM_SHIFT & LEVEL_MASK) : 0;
}

int Counter_ECM_Level(Entity_Class *unit)
{
    return unit ? static_cast<int>(unit->GetPerks()[0] >> COUNTER_ECM_SHIFT & LEVEL_MASK) : 0;
}

// The far clipping plane of the main view, which bounds what can be seen.
// The sensors see as far as the player's view reaches, not to the
// configuration's "Far_Clipping_Plane": that setting (3, its default and
// the shipped file's) sets no distance the view uses, and read as metres it
// would blind every sensor past 3 m.
double Sensor_Far_Plane()
{
    Camera_Class *camera = World ? World->GetMainCamera() : nullptr;
    if (camera && camera->Get_Max_Depth() != 0)
        return std::fabs(camera->Get_Max_Depth());
    return DEFAULT_FAR_PLANE;
}

// --- The plain sensor --------------------------------------------------------

CSensor::CSensor(const char *meshName) : CInstrument(meshName, 640, 480, nullptr) {}

void CSensor::PostSimulate(Matrix_3D_Class &m, double dt, RADAR_TARGET *targets, float range, Entity_Class *owner,
                           bool jammed)
{
    CInstrument::PostSimulate(m, dt);
    if (damaged || !targets || !owner || (jammed && Is_Player(owner)))
        return;
    DecreasePersistance += static_cast<float>(dt);
    const bool tick = DecreasePersistance > PERSISTENCE_TICK;
    const int side = owner->GetSide();
    const Vector_3D_Class at = owner->Transform.Position();
    const double range2 = static_cast<double>(range) * range;
    int filled = 0;
    for (Entity_Class **node = Global_AI_Radar_List.Begin(); node; node = Global_AI_Radar_List.Next()) {
        Entity_Class *u = *node;
        if (!u || u == owner)
            continue;
        if (u->IsAlive()) {
            const Vector_3D_Class d = u->Transform.Position() - at;
            const float d2 = std::max(static_cast<float>(d.x * d.x + d.y * d.y + d.z * d.z), MIN_RANGE2);
            if (d2 <= range2 && filled < GATHERED_MAX)
                targets[filled++] = RADAR_TARGET{u, 0, d2};
        }
        if (!tick)
            continue;
        if (Detection_Counter(u, 0) == 0 && Detection_Counter(u, 1) == 0 && Detection_Counter(u, 2) == 0)
            Set_Detected_By(u, side, false);
        else if (Detected_By(u, side) && Is_Player(owner))
            Set_Detection_Counter(u, side, Detection_Counter(u, side) - 1);
    }
    targets[filled] = RADAR_TARGET{nullptr, 0, 0};
    if (tick)
        DecreasePersistance = 0;
}

// --- Visual contact ----------------------------------------------------------

CLineOfSightSensor::CLineOfSightSensor(const char *meshName, bool darkChannel_, bool irvChannel_, bool heatChannel_)
    : CSensor(meshName), darkChannel(darkChannel_), irvChannel(irvChannel_), heatChannel(heatChannel_)
{}

void CLineOfSightSensor::SetLighting(CDirectional_Light *light_, FOG *fog_)
{
    light = light_;
    fog = fog_;
}

void CLineOfSightSensor::Compute_Effective_Efficiency()
{
    const double far = Sensor_Far_Plane();
    maxRange2 = static_cast<float>(far * far);
    if (fog) {
        fogFactor = static_cast<float>(std::max(0.0, (far - fog->Fog_Max) / far));
        fogStart2 = fog->Fog_Min * fog->Fog_Min;
        const double span = fog->Fog_Max - fog->Fog_Min;
        fogInvSpan2 = span != 0 ? static_cast<float>(1.0 / (span * span)) : 0.0f;
    } else {
        fogFactor = fogInvSpan2 = 0;
    }
    darkness = light ? static_cast<float>(std::max(0.0, (1.0 - (light->GetAmbiant() + light->GetDiffuse())) * 0.5))
                     : 0.0f;
}

void CLineOfSightSensor::PostSimulate(Matrix_3D_Class &m, double dt, RADAR_TARGET *targets, float, Entity_Class *owner,
                                      bool jammed)
{
    CInstrument::PostSimulate(m, dt);
    if (damaged || !targets || !owner || (jammed && Is_Player(owner)))
        return;
    Matrix_3D_Class eye = owner->GetEyePoint();
    for (RADAR_TARGET *t = targets; t->unit; ++t)
        Compute_Detection_Flags(t, true, owner, &eye);
}

void CLineOfSightSensor::Compute_Detection_Flags(RADAR_TARGET *t, bool, Entity_Class *owner, Matrix_3D_Class *eye)
{
    Entity_Class *u = t->unit;
    const int s = owner->GetSide();
    const double d2 = t->range2;
    const double S = u->GetStealthRating();
    if (Is_Player(owner) && Detected_By(u, s) && Detection_Counter(u, s) != 0) {
        t->flags |= RADAR_FLAG_VISUAL;
        return;
    }
    if (d2 > maxRange2) {
        t->flags &= ~RADAR_FLAG_VISUAL;
        return;
    }
    const double B = d2 * DISTANCE_WEIGHT * VISUAL_DISTANCE_SHARE;
    const double v = (d2 - fogStart2) * fogInvSpan2 * fogFactor;
    const bool fogged = d2 > fogStart2;
    double w = S + VISUAL_MARGIN + (fogged ? v : 0.0);
    bool seen = 1.0 - (B + darkness) >= w;
    if (darkChannel && !seen) {
        w = S + (fogged ? DARK_FOG_WEIGHT * v : 0.0);
        seen = 1.0 - B - VISUAL_MARGIN >= w;
    }
    if (irvChannel && !seen) {
        w = S;
        seen = S <= (1.0 - B) - (1.0 - u->GetIrUv() * SIGNATURE_SCALE);
    }
    const bool masked = (u->GetPerks()[0] >> HEAT_MASK_SHIFT & HEAT_MASK) != 0;
    if (heatChannel && !seen && !masked) {
        w = S + (fogged ? HEAT_FOG_WEIGHT * v : 0.0);
        seen = 1.0 - B - (1.0 - u->GetHeat() * SIGNATURE_SCALE) >= w;
    }
    if (!seen)
        return;
    // Sight covers a cone of some 45 degrees about where the pilot looks,
    // up and down as well as aside. A unit outside it (beside or behind
    // him, or a gunship hovering well above or below him) is found only by
    // the short-range sensors: motion while it moves, and, with his radar
    // passive, sound and magnetism only while its own active radar is on
    // and its sensors rate as well as his. So an enemy 14 m off, standing
    // or hovering still out of that cone, his radar and the pilot's
    // passive, is no contact, and "Nearest Enemy" finds no target until he
    // turns to it or goes active.
    Vector_3D_Class n = owner->Transform.Position() - u->Transform.Position();
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length <= 0)
        return;
    const Vector_3D_Class back = eye->Row(2);
    if ((n.x * back.x + n.y * back.y + n.z * back.z) / length <= FIELD_OF_VIEW_COS)
        return;
    if (!owner->Line_Of_Sight(u, Terrain))
        return;
    Set_Detection_Counter(u, s, DETECTION_COUNTER_FULL);
    if (u->GetSide() == s)
        return;
    const double X = 1.0 - (B + darkness);
    if (u->GetStealthPos() < X)
        u->SetStealthPos(static_cast<float>(X));
    if (S < u->GetStealthPos() && (1.0 - w) * DETECTION_REACH > d2)
        Set_Detected_By(u, s, true);
}

// --- Motion, ultrasonic and magnetic sensors -----------------------------------

struct Proximity_Sensor_Row {
    const char *name;
    float range2;              // records nearer than this are tested
    double weight;             // distance weight k
    int signature;             // Entity_Class::GetSignature index
    uint8_t flag;
    bool needsMotion;          // the contact must be moving and not yet flagged
    bool feedsAlways;          // the filter is fed whatever the active flag
    bool needsActiveContact;   // in passive mode only active, better-rated contacts
    int offsetX, offsetY;      // indicator from the viewport's centre x and bottom
};

namespace {

enum { SIGNATURE_ULTRASONIC = 3, SIGNATURE_MOTION = 4, SIGNATURE_MAGNETIC = 5 };
const Proximity_Sensor_Row MOTION_ROW{"MOTION", 2500, 0.0004, SIGNATURE_MOTION, RADAR_FLAG_MOTION, true, false,
                                      false, 60, -45};
const Proximity_Sensor_Row ULTRASONIC_ROW{"ULTRASONIC", 10000, 0.0001, SIGNATURE_ULTRASONIC, RADAR_FLAG_ULTRASONIC,
                                          false, true, true, 60, -63};
const Proximity_Sensor_Row MAGNETIC_ROW{"MAGNETIC", 90000, 0.0000111111, SIGNATURE_MAGNETIC, RADAR_FLAG_MAGNETIC,
                                        false, false, true, -40, -45};
constexpr double STILL_SPEED = 0.00001;

// The indicator place on the main view: centre x and bottom of its viewport.
void Viewport_Anchor(int &centreX, int &bottom)
{
    Camera_Class *camera = World ? World->GetMainCamera() : nullptr;
    centreX = camera ? static_cast<int>(camera->Vp_x1 - camera->Vp_x0 + 1) / 2 : 320;
    bottom = camera ? static_cast<int>(camera->Vp_y1 - camera->Vp_y0) : 480;
}

}   // namespace

CProximitySensor::CProximitySensor(const char *meshName, const Proximity_Sensor_Row &row_)
    : CSensor(meshName), row(row_)
{
    Set_Label(row.name);
    int centreX = 0, bottom = 0;
    Viewport_Anchor(centreX, bottom);
    labelPos[0] = centreX + row.offsetX;
    labelPos[1] = bottom + row.offsetY;
}

void CProximitySensor::PostSimulate(Matrix_3D_Class &m, double dt, RADAR_TARGET *targets, float, Entity_Class *owner,
                                    bool jammed)
{
    CInstrument::PostSimulate(m, dt);
    if (damaged || jammed || !targets || !owner)
        return;
    const bool active = Active_Radar_On(owner);
    for (RADAR_TARGET *t = targets; t->unit; ++t) {
        if (t->range2 >= row.range2)
            continue;
        if (row.needsMotion && ((t->flags & row.flag) || t->unit->GetGroundSpeed() <= STILL_SPEED))
            continue;
        Compute_Detection_Flags(t, active, owner);
    }
}

void CProximitySensor::Compute_Detection_Flags(RADAR_TARGET *t, bool active, Entity_Class *owner)
{
    Entity_Class *u = t->unit;
    const int s = owner->GetSide();
    if (row.needsActiveContact && !active && !(Active_Radar_On(u) && u->GetSensors() >= owner->GetSensors()))
        return;
    const double E = static_cast<double>(operatingEfficiency) * effectiveEfficiency;
    double m = (1.0 - row.weight * t->range2) * E - (1.0 - u->GetSignature(row.signature) * SIGNATURE_SCALE);
    if (!active && Is_Player(owner))
        m *= PASSIVE_PLAYER_SHARE;
    m = std::min(m, 1.0);
    const double v = std::max(static_cast<double>(u->GetStealthRating()), 0.0);
    if (u->GetSide() != s && m > u->GetStealthPos() && (row.feedsAlways || active))
        u->SetStealthPos(static_cast<float>(m));
    if (Is_Player(u))
        m = u->GetStealthPos();
    if (m >= v) {
        t->flags |= row.flag;
        Set_Detection_Counter(u, s, DETECTION_COUNTER_FULL);
        Set_Detected_By(u, s, true);
    }
}

CUltraSonicSensor::CUltraSonicSensor(const char *meshName) : CProximitySensor(meshName, ULTRASONIC_ROW) {}
CMotionDetectionSensor::CMotionDetectionSensor(const char *meshName) : CProximitySensor(meshName, MOTION_ROW) {}
CMagneticSensor::CMagneticSensor(const char *meshName) : CProximitySensor(meshName, MAGNETIC_ROW) {}

// --- ECM -------------------------------------------------------------------------

CECM::CECM(const char *meshName) : CSensor(meshName)
{
    activated = false;
}

void CECM::UpdateControl()
{
    if (gamectrlECM && gamectrlECM->getValue() != 0)
        Toggle();
}

void CECM::Simulate(Matrix_3D_Class &, double dt, RADAR_TARGET *, float, Entity_Class *owner, bool)
{
    if (charge == 0)
        DeActivate();
    if (!activated) {
        charge = std::min(charge + ECM_RECHARGE_RATE * dt, ECM_CHARGE_FULL);
        Set_ECM_On(owner, false);
        return;
    }
    Set_ECM_On(owner, true);
    charge = std::max(charge - dt, 0.0);
    const int level = ECM_Level(owner);
    if (damaged || level == 0 || !owner) {
        Set_ECM_On(owner, false);
        return;
    }
    const Vector_3D_Class at = owner->Transform.Position();
    emitter[0] = at.x;
    emitter[1] = at.y;
    emitter[2] = at.z;
    emitter[3] = EcmTable[level];
    World_Array_List *list = Global_ECM_List;
    if (!list || !list->storage || list->capacity <= 0)
        return;
    static_cast<const double **>(list->storage)[list->end] = emitter;
    if (++list->end >= list->capacity) {
        list->end = 0;
        list->count = 0;
    }
    ++list->count;
}

void ECM_List_Create(int capacity)
{
    ECM_List_Destroy();
    if (capacity <= 0)
        return;
    Global_ECM_List = new World_Array_List{0, 0, capacity, true, 0, new const double *[capacity]()};
}

void ECM_List_Clear()
{
    if (Global_ECM_List) {
        Global_ECM_List->start = Global_ECM_List->end = 0;
        Global_ECM_List->count = 0;
    }
}

void ECM_List_Destroy()
{
    if (!Global_ECM_List)
        return;
    if (Global_ECM_List->ownsStorage)
        delete[] static_cast<const double **>(Global_ECM_List->storage);
    delete Global_ECM_List;
    Global_ECM_List = nullptr;
}
