// A unit's sensor control: builds the radar, sensors and ECM its sensor
// level allows, keeps the two contact heaps, switches the active radar and
// takes damage for its components.
#include <cmath>
#include <cstdlib>

#include "cockpit/font.h"
#include "cockpit/input_binding.h"
#include "cockpit/instruments.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "render/camera.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"

namespace {

constexpr double LIST_SENTINEL = 1e13;
constexpr int LEVEL_MIN = -4, LEVEL_MAX = 5;
constexpr float EFFICIENCY_STEP = 0.05f;
constexpr float RADAR_PERIOD = 0.2f;
const char RADAR_MESH[] = "hrdr0005.m";
const char RADAR_ON_SOUND[] = "misrada1.wav", RADAR_OFF_SOUND[] = "misradd1.wav";
constexpr double CONTROL_MODEL_SCALE = 70.0;
// One flag serves every control in the program, so the scaling in Submit_Geometry runs once per
// run, on the first activated control that is drawn.
bool GeometryScaled = false;
// Perk bits of an ECM, and the radar variant in the flaws word (bits 47-48
// of the two words).
constexpr uint32_t ECM_PERK_BITS = 7u << 10;
// Counted within the second perk word: bit 47 of the pair is bit 15 there, so a word of 0x8000
// gives variant 1 and 0x18000 gives variant 3.
constexpr int RADAR_VARIANT_SHIFT = 47 - 32;
constexpr uint32_t RADAR_VARIANT_MASK = 3;
// Damage draws: k = round((rand() mod 7000) / 1000), 0 draws again.
constexpr int DAMAGE_DRAW_RANGE = 7000;
constexpr double DAMAGE_DRAW_SCALE = 0.001;
enum { SOUND_ON = 0, SOUND_OFF = 1 };
// Component order of the saved damage states.
enum { COMPONENT_COUNT = 7 };

// The extra reference belongs to the member pointer that stores the result, and the destructor
// releases it. Without it that pointer would lean on the manager's hold alone.
template <class T> T *Added(CInstrumentManager &manager, T *instrument)
{
    instrument->Add_Ref();
    manager.AddInstrument(instrument);
    return instrument;
}

}   // namespace

// The radar receives pointers to this object's target array and both heaps, so they share one set
// of contacts. Sensors are built first, because the radar's constructor needs the capability bits
// and its efficiency comes out of Build_Sensors. A level outside -4 to 5 builds no sensors there,
// though the radar is still made.
CSensorControl::CSensorControl(Entity_Class *owner_, int level_, const char *name, CFont *font_)
    : CInstrumentManager(name, font_ ? (font_->Add_Ref(), font_) : nullptr),
      friendlyList(RADAR_TARGET_COUNT, LIST_SENTINEL), enemyList(RADAR_TARGET_COUNT, LIST_SENTINEL), level(level_),
      owner(owner_)
{
    Set_Label("SENSORS");
    for (RADAR_TARGET &t : targets)
        t = RADAR_TARGET{nullptr, 0, 0};
    Camera_Class *camera = World ? World->GetMainCamera() : nullptr;
    const int w = camera ? camera->Get_Width() : 640;
    const int h = camera ? static_cast<int>(camera->Vp_y1 - camera->Vp_y0) : 480;
    SetScreenPos(static_cast<short>(w / 2 - 50), static_cast<short>(h - 24));
    labelPos[0] = w / 2 - 40;
    labelPos[1] = h - 81;
    instrumentColor[3] = 255;
    // Only a user-controlled unit reserves the switching sounds; UpdateControl tests each pointer
    // before playing it.
    if (owner && owner->IsUserControlled() && JukeBox) {
        sounds[SOUND_ON] = JukeBox->ReserveSound(RADAR_ON_SOUND, false);
        sounds[SOUND_OFF] = JukeBox->ReserveSound(RADAR_OFF_SOUND, false);
    }
    float radarEfficiency = 0;
    Build_Sensors(radarEfficiency);
    const unsigned variant = owner ? (owner->GetPerks()[1] >> RADAR_VARIANT_SHIFT) & RADAR_VARIANT_MASK : 0;
    capabilities[0] |= 1;
    radar = Added(*this, new CRadar(RADAR_PERIOD, owner, targets, &friendlyList, &enemyList, RADAR_MESH, nullptr,
                                    (capabilities[1] & 2) != 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                    variant));
    if (capabilities[0] & 0x10)
        radar->SetControlFlag(false);
    radar->SetOperatingEfficiency(radarEfficiency);
    if (level >= LEVEL_MIN)
        plainSensor = Added(*this, new CSensor(nullptr));
    // The plain sensor leads the list: its PostSimulate writes the gathered targets and the null
    // terminator that the other sensors walk to.
    for (CSensor *sensor : {plainSensor, static_cast<CSensor *>(lineOfSight), static_cast<CSensor *>(ultraSonic),
                            static_cast<CSensor *>(motion), static_cast<CSensor *>(magnetic)})
        radar->AddSensor(sensor);
    radar->AddEcm(ecm);
}

// Entering at the unit's level and running down through every lower step:
// each step fits its sensor and capability and raises the efficiency.
void CSensorControl::Build_Sensors(float &r)
{
    if (level < LEVEL_MIN || level > LEVEL_MAX)
        return;
    float e = (level + 5) / 10.0f;
    // Grants the capability bit and reports whether the level reaches this step. The steps at 4, 1
    // and 0 fit no sensor, yet their bits still count: 2 in the second byte goes to the radar,
    // 0x40 opens the heat channel.
    auto step = [&](int at, unsigned char bit, int byte) {
        if (level < at)
            return false;
        capabilities[byte] |= bit;
        return true;
    };
    if (step(5, 4, 1)) {
        magnetic = Added(*this, new CMagneticSensor(nullptr));
        magnetic->SetOperatingEfficiency(e);
        e += EFFICIENCY_STEP;
    }
    if (step(4, 2, 1))
        e += EFFICIENCY_STEP;
    if (step(3, 1, 1)) {
        motion = Added(*this, new CMotionDetectionSensor(nullptr));
        motion->SetOperatingEfficiency(e);
        e += EFFICIENCY_STEP;
    }
    if (step(2, 0x80, 0)) {
        ultraSonic = Added(*this, new CUltraSonicSensor(nullptr));
        ultraSonic->SetOperatingEfficiency(e);
        e += EFFICIENCY_STEP;
    }
    if (step(1, 0x40, 0))
        e += EFFICIENCY_STEP;
    if (step(0, 0x20, 0))
        e += EFFICIENCY_STEP;
    if (level >= -1) {
        capabilities[0] |= 0x10;
        r = e;
        e += EFFICIENCY_STEP;
    }
    if (level >= -2) {
        capabilities[0] |= 8;
        e += EFFICIENCY_STEP;
    }
    if (level >= -3) {
        capabilities[0] |= 4;
        e += EFFICIENCY_STEP;
    }
    capabilities[0] |= 2;
    // Built last, since it reads bits set by the steps above and takes the efficiency after every
    // raise. The dark channel needs level -3, the infrared and ultraviolet one -2, heat 1.
    lineOfSight = Added(*this, new CLineOfSightSensor(nullptr, (capabilities[0] & 4) != 0,
                                                      (capabilities[0] & 8) != 0, (capabilities[0] & 0x40) != 0));
    lineOfSight->SetOperatingEfficiency(e);
    if (owner && (owner->GetPerks()[0] & ECM_PERK_BITS))
        ecm = new CECM(nullptr);
}

// Fits an ECM when the perk is present but none was built at construction. Repeated calls do
// nothing once it exists, and a control without a line-of-sight sensor gets none, as in
// Build_Sensors.
void CSensorControl::FitPerkInstruments()
{
    if (ecm || !lineOfSight || !radar || !owner || !(owner->GetPerks()[0] & ECM_PERK_BITS))
        return;
    ecm = new CECM(nullptr);
    radar->AddEcm(ecm);
}

// The ECM never went through Added, so the reference released for it is the one it was created
// with.
CSensorControl::~CSensorControl()
{
    for (CInstrument *component : {static_cast<CInstrument *>(radar), static_cast<CInstrument *>(plainSensor),
                                   static_cast<CInstrument *>(lineOfSight), static_cast<CInstrument *>(ultraSonic),
                                   static_cast<CInstrument *>(motion), static_cast<CInstrument *>(magnetic),
                                   static_cast<CInstrument *>(ecm)})
        if (component)
            component->Release();
}

void CSensorControl::SetRadar(CRadar *r)
{
    // The new radar is referenced before the old one is released, so passing the current radar
    // cannot destroy it midway.
    if (r)
        r->Add_Ref();
    if (radar)
        radar->Release();
    radar = r;
}

// Steps the radar alone, without the base manager's Simulate; the sensors were handed to the radar
// through AddSensor.
void CSensorControl::Simulate(Matrix_3D_Class &m, double dt)
{
    if (radar)
        radar->Simulate(m, dt);
}

void CSensorControl::PostSimulate(Matrix_3D_Class &m, double dt)
{
    if (radar)
        radar->PostSimulate(m, dt);
}

void CSensorControl::UpdateControl()
{
    CInstrumentManager::UpdateControl();
    if (owner && gamectrlActiveRadarSystem && gamectrlActiveRadarSystem->getValue() != 0) {
        // The new state is the opposite of the owner's flag, read before it is written, and it
        // also picks the sound. Each call with a non-zero control value flips it again.
        const bool on = !Active_Radar_On(owner);
        Set_Active_Radar(owner, on);
        if (C3DNoise *sound = sounds[on ? SOUND_ON : SOUND_OFF])
            if (JukeBox)
                JukeBox->PlaySound(sound);
    }
    // The ECM is not among the manager's instruments, so the base call above does not reach it.
    if (ecm)
        ecm->UpdateControl();
}

void CSensorControl::Activate()
{
    CInstrumentManager::Activate();
    activated = true;
}

void CSensorControl::DeActivate()
{
    CInstrumentManager::DeActivate();
    activated = false;
}

void CSensorControl::Compute_Effective_Efficiency()
{
    for (CInstrument *component : {static_cast<CInstrument *>(radar), static_cast<CInstrument *>(plainSensor),
                                   static_cast<CInstrument *>(lineOfSight), static_cast<CInstrument *>(ultraSonic),
                                   static_cast<CInstrument *>(motion), static_cast<CInstrument *>(magnetic)})
        if (component)
            component->Compute_Effective_Efficiency();
}

// The line-of-sight sensor only stores these pointers; its fog and darkness terms change at the
// next Compute_Effective_Efficiency.
void CSensorControl::SetLighting(CDirectional_Light *light, FOG *fog)
{
    if (lineOfSight)
        lineOfSight->SetLighting(light, fog);
    if (radar)
        radar->SetLighting(fog);
}

// Draws from 500 to 1499 give 1, and so on; 7 comes only from 6500 to 6999, so the radar is hit
// about half as often as each other listed component. Draws of 4 and 5, or of a component not
// fitted, harm no component but still mark the control damaged.
void CSensorControl::Damaged()
{
    int k = 0;
    while (k == 0)
        k = static_cast<int>(std::lround((rand() % DAMAGE_DRAW_RANGE) * DAMAGE_DRAW_SCALE));
    CInstrument *hit = nullptr;
    switch (k) {
    case 1: hit = lineOfSight; break;
    case 2: hit = ultraSonic; break;
    case 3: hit = motion; break;
    case 6: hit = magnetic; break;
    case 7: hit = radar; break;
    default: break;
    }
    if (hit && !hit->IsDamaged())
        hit->Damaged(true);
    damaged = true;
}

CInstrument *CSensorControl::Component(int index)
{
    CInstrument *order[COMPONENT_COUNT] = {radar, plainSensor, lineOfSight, ultraSonic, motion, magnetic, ecm};
    return index >= 0 && index < COMPONENT_COUNT ? order[index] : nullptr;
}

// Writes one word per fitted component, with no gaps, so the array needs room for seven. With just
// radar, plain sensor and line of sight it writes three.
int CSensorControl::GetStateInArray(int *words)
{
    int n = 0;
    for (int i = 0; i < COMPONENT_COUNT; ++i)
        if (CInstrument *c = Component(i))
            words[n++] = c->IsDamaged() ? 1 : 0;
    return n;
}

// Words match components by position among those fitted, so the same set must exist as when
// saving. The ECM comes last, so fitting one later shifts no earlier word. Components past count
// keep their state, and any word other than 1 clears the damage.
void CSensorControl::RestoreStateFromArray(int *words, int count)
{
    int n = 0;
    for (int i = 0; i < COMPONENT_COUNT && n < count; ++i)
        if (CInstrument *c = Component(i))
            c->Damaged(words[n++] == 1);
}

void CSensorControl::Submit_Geometry(Matrix_3D_Class &m, Camera_Class &camera)
{
    if (!activated)
        return;
    if (!GeometryScaled) {
        GeometryScaled = true;
        Scale_Geometry(CONTROL_MODEL_SCALE);
    }
    CInstrumentManager::Submit_Geometry(m, camera);
}

// A control with no radar counts as jammed.
bool CSensorControl::IsRadarJammed()
{
    return !radar || radar->IsJammed();
}

void CSensorControl::SetStealthPos(float v)
{
    if (radar)
        radar->SetStealthPos(v);
}

void CSensorControl::SetStealthNeg(float v)
{
    if (radar)
        radar->SetStealthNeg(v);
}
