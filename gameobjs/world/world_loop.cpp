// The frame: the mode keys, time, the end countdown and fade, and one frame
// of the current main-loop mode. The order of the passes in Game_Loop is
// what every subsystem relies on.
#include "gameobjs/world/world.h"

#include <cstdlib>
#include <initializer_list>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/input_system.h"
#include "cockpit/instruments.h"
#include "dynamics/particles.h"
#include "effects/effects.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/frame_rate.h"
#include "gameobjs/world/sim_main.h"
#include "gameobjs/world/spawner.h"
#include "gameobjs/weapons/weapon.h"
#include "host/data_transfer.h"
#include "host/mt7_assert.h"
#include "host/mt7_log.h"
#include "math3d/env_vibration.h"
#include "render/camera.h"
#include "render/object.h"
#include "render/video_device.h"
#include "render/views.h"
#include "simnet/network.h"
#include "sound/jukebox.h"
#include "terrain/debug_draw.h"
#include "terrain/terrain.h"
#include "util/processor.h"
#include "util/timers.h"

namespace {

const float FADE_FULL = 255.0f;
const int WORLD_LOOP_ROUND_DOWN = 0x700;

// The rotation shakes feed the offsets the camera applies to its view; the
// position shakes move the camera for the next frame.
void Shake_Camera(Camera_Class &camera, double dt)
{
    for (CEnvVibration *shake : {camera.Shake_Yaw, camera.Shake_Pitch, camera.Shake_Roll})
        if (shake)
            shake->Simulate(dt);
    camera.ApplyCameraVibration();
    for (CEnvVibration *shake : {camera.Shake_X, camera.Shake_Y, camera.Shake_Z})
        if (shake)
            shake->Simulate(dt);
}

} // namespace

template <class Action>
void CWorld::Pass(Object_List &list, Action action)
{
    for (Object_Class **slot = list.Begin(); slot; slot = list.Next()) {
        Object_Class *object = *slot;
        if (!object || !object->IsAlive()) {
            // The cursor goes back to the predecessor, so the walk
            // skips nothing.
            list.ExtractCurrent();
            if (object)
                object->Release();
            continue;
        }
        action(object);
    }
}

int CWorld::Game_Main_Loop()
{
    // A network game's handlers and its loading thread touch the units on
    // other threads: they wait for the end of the frame.
    Network_Units_Lock networkUnits(Global_Network);
    Set_Rounding(WORLD_LOOP_ROUND_DOWN);
    UpdateControl();
    const double dt = Timer.Time_Step();
    if (Stats)
        Stats->elapsedSeconds = Timer.Elapsed_Time();
    GlobalTimeStep = dt;
    if (Config && Config->IsInstantAction() && Terrain)
        UpdateInstantAction(*Terrain, dt);

    if (Ending) {
        if (TacticalView) {
            MainLoopMode = MAINLOOP_GAME;
            if (Global_Camera)
                Global_Camera->SetFog(&Fog);
            GlobalTacticalView = false;
            TacticalView = false;
            if (TacticalMap)
                TacticalMap->shown = false;
            Change_View(OutsideView ? VIEW_OUTSIDE : VIEW_COCKPIT);
        }
        EndCountdown -= static_cast<float>(dt);
        // A network game ends once every player's tallies of the end are
        // in (or their wait is over): all machines then show the same.
        if (EndCountdown < 0 && (!Global_Network || Global_Network->FinalTalliesIn())) {
            EndCountdown = -1.0f;
            if (!EndFadeStarted) {
                Fading = true;
                FadeDone = false;
                FadeIn = false;
                FadeLevel = 0;
                FadeRate = FADE_FULL / END_FADE_SECONDS;
                FadeState = -1;
                if (FadeScript)
                    FadeScript->Release();
                FadeScript = nullptr;
                EndFadeStarted = true;
            }
            if (FadeDone) {
                TerminateSimulation();
                ComputeFinalPilotStatus();
            }
        }
    }

    switch (MainLoopMode) {
    case MAINLOOP_GAME:
        Game_Loop();
        break;
    case MAINLOOP_TACTICAL:
        Update_Network(dt);
        Camera_Class::AutorizeOcclusionUsage(false);
        if (TacticalMap)
            TacticalMap->GameLoop();
        Camera_Class::AutorizeOcclusionUsage(true);
        break;
    case MAINLOOP_OPTIONS:
        Update_Network(dt);
        Options_Loop();
        break;
    case MAINLOOP_PAUSE:
        if (Config && Config->IsMultiPlayer())
            Game_Loop();
        if (UserControl && !Cinematic)
            UserControl = false;
        if (PauseMode)
            PauseMode->GameLoop(ViewEntity);
        break;
    default:
        MT7_ASSERT_MSG(false, "world", "\"World Loop\"==\"Invalid Mainloop\"");
        return 0;
    }
    return 1;
}

namespace {

// After the pause menu the click that closed it must not fire: control
// comes back once the left mouse button (or a fire binding on a mouse
// button) is up.
bool Fire_Released()
{
    if (!gInputSystem)
        return true;
    if (CInputControl *button = gInputSystem->findControl("0", CONTROL_MOUSE_BUTTON)) {
        button->update();
        return button->getValue() == 0;
    }
    if (gamectrlWeaponFire && gamectrlWeaponFire->getControlType() == CONTROL_MOUSE_BUTTON)
        return gamectrlWeaponFire->getValue() < 0.5f;
    return true;
}

}   // namespace

int CWorld::Game_Loop()
{
    const double dt = Timer.Time_Step();
    ++GameFrames;
    if (WaitForFireRelease && Fire_Released()) {
        WaitForFireRelease = false;
        if (!Cinematic)
            SetUserControl(true);
    }
    if (UserEntity && !UserEntity->IsAlive() && !DeathView)
        Change_View(VIEW_DEATH);
    // The winner of a duel round watches the end of it from behind his unit.
    if (UserEntity && UserEntity->IsDuelistWinner() && CurrentView != ChaseView)
        Change_View(VIEW_OUTSIDE);
    if (Console)
        Console->Simulate(dt);
    if (ScoreDisplay)
        ScoreDisplay->Simulate(dt);
    if (Fountains)
        Fountains->Simulate(dt);
    Update_Network(dt);
    if (Brains && Terrain)
        Brains->Simulate(*Terrain, dt);
    if (UserControl && UserEntity && Global_Camera && Terrain)
        UserEntity->UpdateControls(*Global_Camera, *Terrain, dt);
    // The brains and the player's controls have seen last frame's jamming
    // and designated points (the artillery-strike control takes one);
    // every ECM and the designator register theirs afresh in the passes.
    ECM_List_Clear();
    Laser_Target_List_Clear();

    Pass(*Global_Dynamic_List, [dt](Object_Class *o) { o->Simulate(dt); });
    if (Config && Config->IsMultiPlayer())
        Expire_Weapons(dt);
    SimulateWeather(dt);
    if (Terrain)
        Terrain->CollisionSolver(dt);
    Pass(*Global_Dynamic_List, [dt](Object_Class *o) { o->PostSimulate(dt); });
    psMT7_ParticleSystem.psUpdate(static_cast<float>(dt));

    // Under the pause menu of a network game the world goes on, but the
    // menu owns the screen.
    if (MainLoopMode != MAINLOOP_PAUSE) {
        // The camera in use: the cockpit's or, outside and in the death
        // view, the second one, so the chase camera follows the unit.
        if (Global_Camera && CurrentView && ViewEntity && Terrain) {
            CurrentView->Update_Controls();
            CurrentView->Update_Camera(*Global_Camera, View_Target(), *ViewEntity, *Terrain);
        }
        if (Global_Camera && !OutsideView && ApplyCameraVibration)
            Shake_Camera(*Global_Camera, dt);
        if (Global_Camera)
            Draw_Scene(*Global_Camera, dt);
    }
    Move_Listener();
    return 1;
}

// A unit a player steers is seen from its point of view while it lives;
// any other one (and a dead one) as a whole.
Hierarchy_Object_Class &CWorld::View_Target() const
{
    if (!ViewEntity->IsUserControlled())
        return *ViewEntity;
    const bool alive = (UserEntity && UserEntity->IsAlive()) || MainLoopMode == MAINLOOP_PAUSE;
    if (alive)
        if (Hierarchy_Object_Class *pov = ViewEntity->GetPOV())
            return *pov;
    return *ViewEntity;
}

// The player hears from the eye of the user unit in the cockpit, and from
// the camera outside.
void CWorld::Move_Listener()
{
    if (!JukeBox)
        return;
    if (OutsideView && Global_Camera) {
        Matrix_3D_Class listener = Global_Camera->Get_Transform().Inverse();
        JukeBox->Simulate(listener);
    } else if (Global_User_Entity) {
        Matrix_3D_Class listener = User_Eye();
        JukeBox->Simulate(listener);
    }
}

Matrix_3D_Class CWorld::User_Eye() const
{
    return Global_User_Entity->GetEyePoint();
}

void CWorld::Draw_Scene(Camera_Class &camera, double dt)
{
    if (Device) {
        Device->Blit();
        if (Config && Config->NeedBlitFill())
            Device->BlitFill(0, 0, 0);
    }
    camera.Begin_Scene();
    Camera_Class::SetStoreBuffers(true);
    if (Brains)
        Brains->Submit_Geometry(&camera);
    Pass(*Global_Display_List, [&camera](Object_Class *o) { o->Submit_Geometry(*o->Get_Transform(), camera); });
    RenderBeamWeapons(&camera);
    const int polygons = camera.Get_Poly_Count();
    if (FrameRate && ShowFrameDebugging)
        FrameRate->Show(&camera, polygons);
    camera.Flush_Translucent();
    Camera_Class::SetStoreBuffers(false);
    // The particles take the timer's step afresh.
    psMT7_ParticleSystem.psRender(camera, static_cast<float>(Timer.Time_Step()));
    camera.Flush_Translucent();
    // The cockpit's displays, seen from the pilot's eye.
    if (Global_User_Entity && Global_User_Entity->GetBrain()) {
        Matrix_3D_Class eye = User_Eye();
        Global_User_Entity->GetBrain()->Submit_Geometry(eye, camera);
        camera.Flush_Translucent();
    }
    CheckAndRenderScreenColorOverlay();
    if (Console)
        Console->Submit_Geometry(&camera);
    if (ScoreDisplay)
        ScoreDisplay->Submit_Geometry(&camera);
    if (Fading)
        Fade_Scene(camera, dt);
    camera.End_Scene();
}

// Nothing moves under the options, but the view still follows its unit and
// the scene is drawn with its particles and the frame-rate display.
int CWorld::Options_Loop()
{
    if (!Global_Camera)
        return 1;
    Camera_Class &camera = *Global_Camera;
    if (CurrentView && ViewEntity && Terrain) {
        CurrentView->Update_Controls();
        CurrentView->Update_Camera(camera, *ViewEntity, *ViewEntity, *Terrain);
    }
    if (Device) {
        Device->Blit();
        if (Config && Config->NeedBlitFill())
            Device->BlitFill(0, 0, 0);
    }
    camera.Begin_Scene();
    Pass(*Global_Display_List, [&camera](Object_Class *o) { o->Submit_Geometry(*o->Get_Transform(), camera); });
    const int polygons = camera.Get_Poly_Count();
    if (FrameRate && ShowFrameDebugging)
        FrameRate->Show(&camera, polygons);
    psMT7_ParticleSystem.psRender(camera, static_cast<float>(Timer.Time_Step()));
    if (Console)
        Console->Submit_Geometry(&camera);
    camera.End_Scene();
    return 1;
}

int CWorld::NetworkUpdateLoop()
{
    const double dt = Timer.Time_Step();
    if (Stats)
        Stats->elapsedSeconds = Timer.Elapsed_Time();
    GlobalTimeStep = dt;
    Update_Network(dt);
    return 1;
}

void CWorld::Update_Network(double dt)
{
    if (Config && Config->IsMultiPlayer() && Global_Network && Terrain)
        Global_Network->Update(*Terrain, dt);
}

// In a network game a dropped weapon lies for its lifetime, then leaves the
// world for the expired list.
void CWorld::Expire_Weapons(double dt)
{
    for (Object_Class **slot = Global_Weapon_List->Begin(); slot; slot = Global_Weapon_List->Next()) {
        CWeapon *weapon = dynamic_cast<CWeapon *>(*slot);
        if (!weapon)
            continue;
        weapon->lifetime -= dt;
        if (weapon->lifetime >= 0)
            continue;
        if (Global_Display_List->Find(weapon)) {
            Global_Display_List->Extract(weapon);
            weapon->Release();
        }
        weapon->Add_Ref();
        ExpiredWeaponList->Append(weapon);
        Global_Weapon_List->ExtractCurrent();
        weapon->Release();
    }
}

void CWorld::Begin_Fade(bool fadeIn, float seconds, Script_Class *script, int state)
{
    Fading = true;
    FadeDone = false;
    FadeIn = fadeIn;
    FadeRate = FADE_FULL / (seconds > MIN_FADE_SECONDS ? seconds : MIN_FADE_SECONDS);
    if (fadeIn) {
        FadeLevel = FADE_FULL;
        FadeRate = -FadeRate;
    } else {
        FadeLevel = 0;
    }
    FadeState = -1;
    if (FadeScript)
        FadeScript->Release();
    FadeScript = nullptr;
    if (script) {
        script->Add_Ref();
        FadeScript = script;
        FadeState = state;
    }
}

void CWorld::Fade_CallBack()
{
    if (FadeDone)
        return;
    FadeDone = true;
    if (FadeScript) {
        // A state the script cannot define is never started.
        if (FadeState >= 0 && FadeState < SCRIPT_STATE_COUNT)
            FadeScript->TriggerState(FadeState);
        FadeScript->Release();
        FadeScript = nullptr;
    }
}

void CWorld::Fade_User_Instruments(int alpha)
{
    if (!UserEntity)
        return;
    if (CFireControl *fire = UserEntity->GetFireControlPanel())
        fire->FadeWithScene(alpha);
    if (CSensorControl *sensors = UserEntity->GetSensorControlPanel())
        sensors->FadeWithScene(alpha);
}

void CWorld::Fade_Scene(Camera_Class &camera, double dt)
{
    if (!Fading)
        return;
    if (FadeIn) {
        if (FadeLevel <= 0) {
            Fade_CallBack();
            FadeLevel = 0;
            Fading = false;
            // The instruments come back in the colours they had before the
            // scene went dark (each its own: one colour for all would take
            // the reticle's and the weapon rows' away).
            Fade_User_Instruments(-1);
        }
    } else if (FadeLevel >= FADE_FULL) {
        Fade_CallBack();
        FadeLevel = FADE_FULL;
    }
    const float level = FadeLevel;
    if (!FadeIn) {
        // The instruments go dark with the scene.
        Fade_User_Instruments(static_cast<int>(level) & 255);
        if (UserEntity)
            *UserEntity->GetGameFlags() &= ~UNIT_FLAG_ACTIVE_RADAR;
    }
    FadeLevel += static_cast<float>(dt) * FadeRate;

    float x0, y0, x1, y1;
    camera.Get_Viewport(x0, y0, x1, y1);
    BBOX box{x0, y0, 1.0 / camera.Get_Min_Depth(), x0 + camera.Get_Width(), y0 + camera.Get_Height(), 0};
    const unsigned long alpha = static_cast<unsigned long>(static_cast<int>(level) & 255);
    Draw2DBox(camera, box, alpha << 24);
}
