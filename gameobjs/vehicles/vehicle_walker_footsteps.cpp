// The walking gear's footsteps and effects: its velocity node, the dust and
// the splashes of its steps, the dust of a landing, the splash of a fall
// into water and the bubbles of a head under water.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dynamics/particles.h"
#include "effects/effects.h"
#include "gameobjs/vehicles/biped_velocity_helper.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "math3d/env_vibration.h"
#include "render/camera.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"
#include "terrain/water.h"

namespace {

// Only gears larger than this raise dust.
constexpr double FOOT_PUFF_MIN_RADIUS = 2.0;
// Surface tables give dust indices 0 to 2; 0 and 1 raise dust.
constexpr unsigned char FOOT_DUST_KINDS = 2;
const char *const FOOT_DUST_EFFECTS[FOOT_DUST_KINDS] = {"FOOT_DUST0", "FOOT_DUST1"};
const char FOOT_RAIN_EFFECT[] = "FOOT_RAIN";
const char FOOT_SNOW_EFFECT[] = "FOOT_SNOW";
// Splashes: a shallow step splashes at the foot; a deeper one, with the
// surface less than this above the gear, splashes around the gear.
constexpr double SHALLOW_SPLASH_DEPTH = 1.5;
constexpr double DEEP_SPLASH_DEPTH = 5.0;
constexpr double SPLASH_FOOT_OFFSET = 0.2;   // of the radius, to the foot's side
constexpr double SPLASH_SIZE_SHARE = 0.2;    // of the radius

// Starts a named effect of the particle data; an effect that does not start
// (the data lacks it, or the engine is off) is logged once a name.
int Start_Step_Effect(const char *name, const Vector_3D_Class &at, float size, Hierarchy_Object_Class *parent,
                      unsigned int colour, const Matrix_3D_Class &orientation = Matrix_3D_Class())
{
    char text[32];
    snprintf(text, sizeof text, "%s", name);
    const int id = psCreateParticleEffect(text, at, size, parent, orientation, 1, colour);
    static std::vector<std::string> missing;
    if (id == 0 && std::find(missing.begin(), missing.end(), name) == missing.end()) {
        missing.emplace_back(name);
        mt7_log(MT7_LOG_INFO, "walker: no particle effect \"%s\"; its steps go without it", name);
    }
    return id;
}

bool Step_Visible(Biped_Gear_Class &gear, Vector_3D_Class at)
{
    if (!Global_Camera)
        return false;
    SPHERE sphere = gear.Get_bSphere();
    return IsEffectVisible(b_PARTICLES_VISIBLE != 0, sphere, at, *Global_Camera, PARTICLE_DIST_THRESHOLD);
}

// A landing raises dust only for gears larger than this, this far above
// the water.
constexpr double LANDING_DUST_MIN_RADIUS = 2.0;
constexpr double LANDING_DUST_WATER_CLEARANCE = 0.15;
constexpr float LANDING_DUST_SIZE = 0.9f;
const char *const LANDING_DUST_EFFECTS[FOOT_DUST_KINDS] = {"FOOT_LANDDUST0", "FOOT_LANDDUST1"};
// The amplitude of the camera's vertical shake when the user's gear lands.
constexpr double LANDING_SHAKE_AMPLITUDE = 0.01;
// A fall into water splashes at a size of the radius over this.
constexpr double WATER_ENTRY_SIZE_DIVISOR = 3.5;
// Bubbles rise from the head: turned 0.52 rad, 1.5 m up and 0.5 m ahead.
constexpr double BUBBLE_PITCH = 0.5233333333333333;

}   // namespace

void Biped_Gear_Class::CreateLandingEffect()
{
    if (fallSound && JukeBox)
        JukeBox->PlaySound(fallSound);
    Raise_Landing_Dust();
    if (!userControlled || !ApplyCameraVibration || !Global_Camera || !Global_Camera->Shake_Y)
        return;
    // The pilot feels the landing: a short vertical shake of the view.
    CVibration *shake = Global_Camera->Shake_Y->Vibration;
    if (!shake)
        return;
    shake->SetAmplitude(LANDING_SHAKE_AMPLITUDE);
    shake->Reset();
    shake->Start();
}

void Biped_Gear_Class::Raise_Landing_Dust()
{
    const double r = Vehicle_Body_Radius(*this);
    Vector_3D_Class at = Transform.Position();
    if (r <= LANDING_DUST_MIN_RADIUS || at.y <= GetWaterLevel() + LANDING_DUST_WATER_CLEARANCE)
        return;
    if ((Global_Config ? Global_Config->GetWeatherState() : WEATHER_NONE) != WEATHER_NONE || !surfaceInfo ||
        surfaceInfo->dustIndex >= FOOT_DUST_KINDS || !Step_Visible(*this, at))
        return;
    Start_Step_Effect(LANDING_DUST_EFFECTS[surfaceInfo->dustIndex], at, LANDING_DUST_SIZE, nullptr,
                      surfaceInfo->dustColorWord);
}

void Biped_Gear_Class::Emit_Water_Entry_Effect()
{
    Vector_3D_Class at = Transform.Position();
    if (Step_Visible(*this, at))
        Start_Step_Effect("WS_LAND", Vector_3D_Class(0.0, 0.0, 0.0),
                          static_cast<float>(Vehicle_Body_Radius(*this) / WATER_ENTRY_SIZE_DIVISOR), this,
                          psPARTICLE_WHITE);
}

void Biped_Gear_Class::Update_Bubbles(bool underWater)
{
    if (!underWater) {
        Stop_Bubbles();
        return;
    }
    if (bubbleEffect == 0)
        bubbleEffect = Start_Step_Effect("WATER_BUBBLE", Vector_3D_Class(0.0, 0.0, 0.0), 1.0f, this, psPARTICLE_WHITE,
                                         Matrix_3D_Class(0.0, BUBBLE_PITCH, 0.0, Vector_3D_Class(0.0, 1.5, -0.5)));
}

void Biped_Gear_Class::Stop_Bubbles()
{
    if (bubbleEffect != 0)
        psStopParticleEffect(bubbleEffect);
    bubbleEffect = 0;
}

void Biped_Gear_Class::Drop_Lost_Velocity_Node()
{
    if (!velocityNode)
        return;
    for (Hierarchy_Object_Class *p = Get_Child(); p; p = p->Get_Sibling())
        if (p == velocityNode)
            return;
    // A model loaded over the gear's parts took the node's place without
    // letting go of it: its reference and ours go.
    velocityNode->Release();
    velocityNode->Release();
    velocityNode = nullptr;
}

void Biped_Gear_Class::Build_Velocity_Node()
{
    // A gear built again keeps the node it has among its parts.
    Drop_Lost_Velocity_Node();
    if (!velocityNode) {
        velocityNode = new Biped_Velocity_Helper_Class(this);   // the tree's reference
        velocityNode->Add_Ref();                                // the gear's own
    }
    velocityNode->SetFootStepFrames(leftFootSound, rightFootSound);
}

void Biped_Gear_Class::Play_Step_Sound(C3DNoise *sound, const Vector_3D_Class &offset)
{
    if (!sound)
        return;
    sound->SetPosition(offset);
    sound->AttachObject(nullptr, true);
    sound->AttachObject(this, false);
    if (sound != lastStepSound) {
        sound->Add_Ref();
        Release_Step_Sound();
        lastStepSound = sound;
    }
    if (JukeBox)
        JukeBox->PlaySound(sound);
}

void Biped_Gear_Class::Release_Step_Sound()
{
    if (lastStepSound) {
        // Another gear may have stepped with it since: then it is theirs.
        if (lastStepSound->GetRefObj() == this)
            lastStepSound->Leave_Object();
        lastStepSound->Release();
        lastStepSound = nullptr;
    }
    if (JukeBox)
        JukeBox->Leave_Object(this);
}

void Biped_Gear_Class::Emit_Foot_Puff_Effect(unsigned int colour, unsigned char dustIndex)
{
    if (Vehicle_Body_Radius(*this) <= FOOT_PUFF_MIN_RADIUS || sliding || !stepping || !groundContact)
        return;
    Vector_3D_Class at = Transform.Position();
    if (!Step_Visible(*this, at))
        return;
    const float size = static_cast<float>(Vehicle_Body_Radius(*this));
    switch (Global_Config ? Global_Config->GetWeatherState() : WEATHER_NONE) {
    case WEATHER_NONE:
        if (dustIndex < FOOT_DUST_KINDS)
            Start_Step_Effect(FOOT_DUST_EFFECTS[dustIndex], at, size, nullptr, colour);
        break;
    case WEATHER_RAIN: Start_Step_Effect(FOOT_RAIN_EFFECT, at, size, nullptr, psPARTICLE_WHITE); break;
    case WEATHER_SNOW: Start_Step_Effect(FOOT_SNOW_EFFECT, at, size, nullptr, SNOW_COLOR); break;
    default: break;
    }
}

void Biped_Gear_Class::Emit_Foot_Splash_Effect(int foot)
{
    const bool side = foot > 0;
    if (side == lastSplashSide)
        return;
    lastSplashSide = side;
    const double water = GetWaterLevel();
    const Vector_3D_Class here = Transform.Position();
    if (!Step_Visible(*this, Vector_3D_Class(here.x, water, here.z)))
        return;
    const double r = Vehicle_Body_Radius(*this);
    const float size = static_cast<float>(r * SPLASH_SIZE_SHARE);
    const double depth = water - here.y;
    if (depth < SHALLOW_SPLASH_DEPTH) {
        Start_Step_Effect("WATER_SPLASH_EFFECT1", Vector_3D_Class(foot * r * SPLASH_FOOT_OFFSET, depth, 0.0), size,
                          this, psPARTICLE_WHITE);
    } else if (depth < DEEP_SPLASH_DEPTH) {
        Start_Step_Effect("WATER_SPLASH_EFFECT2", here, size, this, psPARTICLE_WHITE);
        Start_Step_Effect("WATER_SPLASH_EFFECT", here, size, nullptr, psPARTICLE_WHITE);
    }
}
