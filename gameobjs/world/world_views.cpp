// Which camera and view show the mission, whether the player steers the
// user unit, and the mode keys read once per frame (pause, tactical map,
// console, chat, the external view).
#include "gameobjs/world/world.h"

#include "aisystem/brain/brain.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/input_binding.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "host/mt7_log.h"
#include "render/camera.h"
#include "render/opengl_device.h"
#include "render/video_device.h"
#include "render/views.h"
#include "sound/jukebox.h"
#include "util/timers.h"

// Follows OutsideView only when the external-view key flips it in UpdateControl. Change_View
// leaves it alone, so a path or death view does not overwrite the side last picked with the key.
bool OldOutSideView = false;

namespace {

// The current view permits the tactical map.
bool ViewAllowsTactical = true;

// The brain's order flag of orders under way.
const unsigned char BRAIN_ORDERS_UNDER_WAY_FLAG = 0x20;
// A held key of the toggles read against half way.
const float TOGGLE_THRESHOLD = 0.5f;

// The death view's distance and angle of the chase camera.
const double DEATH_VIEW_ZOOM = 20.0;
const double DEATH_VIEW_PITCH = 0.78539805;
// Cap of about 0.067 given to Timer while a cinematic runs, against 1.0 in play. The cockpit and
// outside views and SetCinematicControl(false) put the normal cap back.
const double CINEMATIC_MAX_STEP = 1.0 / 15.0;
const double NORMAL_MAX_STEP = 1.0;

// A missing binding reads as 0, which fails the key tests in UpdateControl, so an unbound key
// counts as not pressed.
float Value(CInputBinding *binding)
{
    return binding ? binding->getValue() : 0.0f;
}

void Play(C3DNoise *sound)
{
    if (sound && JukeBox)
        JukeBox->PlaySound(sound);
}

void Unmute_User()
{
    if (JukeBox)
        JukeBox->UnMuteUser();
}

} // namespace

// Releases what an earlier call left before filling the slots, so each must hold null or a live
// view on entry. Change_View indexes them by type - VIEW_PATH_FIRST, which fixes their order.
void CWorld::Create_Path_Views()
{
    for (View_Class *&view : PathViews)
        if (view)
            view->Release();
    // By view type 2 to 5: the cut scenes' camera rows pick the view by
    // type, 4 to look at a unit and 5 along a second path.
    PathViews[0] = new Follow_Path_Constant_View_Vector_Class;
    PathViews[1] = new Follow_Path_With_Orientation_Class;
    PathViews[2] = new Follow_Path_Target_Object_Class;
    PathViews[3] = new Follow_Path_Target_Path_Class;
    ViewAllowsTactical = true;
}

void CWorld::Release_Path_Views()
{
    for (View_Class *&view : PathViews) {
        if (view)
            view->Release();
        // A cleared slot keeps a later Release_Path_Views or Create_Path_Views from releasing the
        // same view twice.
        view = nullptr;
    }
}

void CWorld::Signal_Brain(unsigned long signal, bool flag)
{
    if (Brains)
        Brains->TriggerState(signal, flag);
}

bool CWorld::IsTacticalEnabled() const
{
    return TacticalAllowed && ViewAllowsTactical && !Cinematic && !Ending && UserEntity && !UserEntity->IsDead() &&
           UserEntity->IsAlive();
}

void CWorld::Close_Tactical_View()
{
    MainLoopMode = MAINLOOP_GAME;
    // The fog goes back while Global_Camera is still the one the map used; Change_View below may
    // switch to MainCamera, and the map's fog would then stay on SecondCamera.
    if (Global_Camera)
        Global_Camera->SetFog(&Fog);
    GlobalTacticalView = false;
    TacticalView = false;
    if (TacticalMap)
        TacticalMap->shown = false;
    // During a cinematic the view is left to the cut scene, as Change_View would also clear
    // Cinematic.
    if (!Cinematic)
        Change_View(OutsideView ? VIEW_OUTSIDE : VIEW_COCKPIT);
}

// Picks camera, view and modes by type, then signals the brain about the view that was replaced.
// It returns 1 even for a refused map or an unknown type, so the result does not tell whether
// anything changed.
int CWorld::Change_View(unsigned type)
{
    View_Class *previous = CurrentView;
    ViewAllowsTactical = true;
    bool changed = true;
    switch (type) {
    case VIEW_COCKPIT:
        Global_Camera = MainCamera;
        if (UserEntity) {
            UserEntity->SetLODPointer(2);
            UserEntity->EnableInstrument();
        }
        CurrentView = OnBoardView;
        OutsideView = false;
        DeathView = false;
        Cinematic = false;
        Timer.Set_Max_Step(NORMAL_MAX_STEP);
        Unmute_User();
        MainLoopMode = MAINLOOP_GAME;
        break;
    case VIEW_OUTSIDE:
    case VIEW_DEATH:
        if (type == VIEW_DEATH)
            ViewAllowsTactical = false;
        Global_Camera = SecondCamera;
        if (UserEntity) {
            UserEntity->SetLODPointer(1);
            UserEntity->DisableInstrument();
        }
        CurrentView = ChaseView;
        OutsideView = true;
        MainLoopMode = MAINLOOP_GAME;
        // Of these two, the outside view ends a cinematic and restores the time step and the
        // user's sound; the death view leaves all three as they are.
        if (type == VIEW_OUTSIDE) {
            Cinematic = false;
            Timer.Set_Max_Step(NORMAL_MAX_STEP);
            Unmute_User();
            DeathView = false;
        } else {
            DeathView = true;
            if (ChaseView) {
                // Zoom and pitch have to be saved before the death values overwrite them.
                ChaseView->SaveZoom();
                ChaseView->SavePitch();
                ChaseView->SetZoom(DEATH_VIEW_ZOOM);
                ChaseView->SetPitch(DEATH_VIEW_PITCH);
            }
        }
        break;
    case VIEW_PATH_FIRST:
    case VIEW_PATH_FIRST + 1:
    case VIEW_PATH_FIRST + 2:
    case VIEW_PATH_FIRST + 3:
        ViewAllowsTactical = false;
        if (Global_Camera) {
            Global_Camera->Set_Zoom(1.0f);
            float x0, y0, x1, y1;
            Global_Camera->Get_Viewport(x0, y0, x1, y1);
            Global_Camera->Set_Viewport(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                                        static_cast<int>(y1));
        }
        CurrentView = PathViews[type - VIEW_PATH_FIRST];
        if (UserEntity) {
            UserEntity->SetLODPointer(1);
            UserEntity->DisableInstrument();
        }
        OutsideView = true;
        MainLoopMode = MAINLOOP_GAME;
        break;
    case VIEW_TACTICAL:
        // ViewAllowsTactical was set to true above, so this tests the remaining conditions:
        // permission, no cinematic or ending, and a living user unit. A refusal leaves camera and
        // view untouched.
        if (!IsTacticalEnabled()) {
            ViewAllowsTactical = false;
            changed = false;
            break;
        }
        // CurrentView and the loop mode stay as they are here: UpdateControl sets
        // MAINLOOP_TACTICAL before the call and installs the map's own view after it.
        GlobalTacticalView = true;
        TacticalView = true;
        if (UserEntity) {
            UserEntity->SetLODPointer(1);
            UserEntity->DisableInstrument();
        }
        Global_Camera = SecondCamera;
        if (Global_Camera)
            Global_Camera->SetFog(&WorkingFog);
        if (TacticalMap)
            TacticalMap->ToggleOn();
        break;
    default:
        MainLoopMode = MAINLOOP_GAME;
        ViewAllowsTactical = false;
        changed = false;
        break;
    }
    // A view that ran to its end reports its completion state, one cut short its abortion state,
    // and a negative state sends nothing. Going from death to outside keeps ChaseView, so no
    // signal is sent.
    if (changed && previous && previous != CurrentView) {
        const int signal =
            previous->Operation_Complete() ? previous->Get_Completion_State() : previous->Get_Abortion_State();
        if (signal >= 0)
            Signal_Brain(static_cast<unsigned long>(signal), false);
        previous->Clear_States();
    }
    return 1;
}

void CWorld::SetUserControl(bool on)
{
    UserControl = on;
    // Taking the controls back cancels what the unit was ordered to do.
    if (!on || !UserEntity)
        return;
    UserEntity->PurgeOrders();
    // Clears bit 0x20 alone: the mask is 0xDF, so the other seven flags survive.
    if (CBrainContext *brain = UserEntity->GetBrain())
        brain->flags &= static_cast<unsigned char>(~BRAIN_ORDERS_UNDER_WAY_FLAG);
}

void CWorld::SetCinematicControl(bool on)
{
    Cinematic = on;
    if (on) {
        Timer.Set_Max_Step(CINEMATIC_MAX_STEP);
        if (JukeBox)
            JukeBox->MuteUser();
        if (MainCamera)
            MainCamera->SetNightVision(false);
        // The map itself closes in the next UpdateControl, where IsTacticalEnabled fails because
        // Cinematic is set.
        if (TacticalView)
            MainLoopMode = MAINLOOP_GAME;
    } else {
        Timer.Set_Max_Step(NORMAL_MAX_STEP);
        Unmute_User();
    }
}

// Does nothing unless the game is paused. UserControl, which pausing clears outside a cinematic,
// is not set again here.
void CWorld::EndPauseMode()
{
    if (MainLoopMode != MAINLOOP_PAUSE)
        return;
    MainLoopMode = SavedMode;
    if (JukeBox)
        JukeBox->UnMute();
    WaitForFireRelease = true;
    if (OpenGLDevice *device = dynamic_cast<OpenGLDevice *>(Device))
        device->grabKeyboardAndMouse(true);
}

// Order matters: a finished view is signalled first, then the map or pause state is settled, and
// the player's keys come after. A pause begun outside a cinematic clears UserControl and so shuts
// those keys out in the same frame.
void CWorld::UpdateControl()
{
    if (CurrentView && CurrentView->Operation_Complete() && CurrentView->Get_Completion_State() >= 0) {
        Signal_Brain(static_cast<unsigned long>(CurrentView->Get_Completion_State()), false);
        CurrentView->Clear_States();
    }
    // With the map open the abort key is not read here; this branch closes the map when its
    // conditions fail, for instance when the unit dies.
    if (TacticalView) {
        if (!IsTacticalEnabled()) {
            ViewAllowsTactical = false;
            Close_Tactical_View();
        }
    } else if (Value(gamectrlAbort) != 0) {
        if (MainLoopMode != MAINLOOP_PAUSE && Global_Hud_Tactical_Active) {
            // Escape closes the squad's command menu first (the menu takes
            // the press as the player's controls run): the pause menu
            // opened over it, and closed again, left it open.
        } else if (MainLoopMode != MAINLOOP_PAUSE) {
            SavedMode = MainLoopMode;
            MainLoopMode = MAINLOOP_PAUSE;
            if (!Cinematic)
                UserControl = false;
            if (JukeBox)
                JukeBox->Mute();
            if (OpenGLDevice *device = dynamic_cast<OpenGLDevice *>(Device))
                device->grabKeyboardAndMouse(false);
            mt7_log(MT7_LOG_INFO, "world: the mission is paused");
        } else {
            EndPauseMode();
        }
    }
    if (UserControl) {
        if (Config && Config->IsMultiPlayer() && Value(gamectrlStatsOnOff) > TOGGLE_THRESHOLD) {
            StatsShown = !StatsShown;
            if (ScoreDisplay)
                ScoreDisplay->Toggle();
        }
        if (Value(gamectrlGoals) > TOGGLE_THRESHOLD && Console)
            Console->objectivesDisplay = !Console->objectivesDisplay;
        if (Value(gameTacticalMap) != 0) {
            if (TacticalView) {
                Close_Tactical_View();
                Play(TacticalCloseSound);
                if (JukeBox)
                    JukeBox->UnMute3D();
            } else {
                if (IsTacticalEnabled()) {
                    MainLoopMode = MAINLOOP_TACTICAL;
                    Change_View(VIEW_TACTICAL);
                    if (JukeBox)
                        JukeBox->Mute3D();
                }
                // The key's sound, also when the map could not open.
                Play(TacticalOpenSound);
            }
        }
        if (TacticalView) {
            // Installed again each frame while the map is open and the player has control. The
            // return then skips the console, save, chat, imaging and external-view keys.
            if (TacticalMap && TacticalMap->view)
                CurrentView = TacticalMap->view;
            return;
        }
        if (Value(gamectrlConsoleOnOff) != 0 && Console)
            Console->Toggle();
        if (Value(gamectrlSave) != 0) {
            char name[] = "test.ann";
            if (!SaveANNFile(name) && Console)
                Console->SetMessageText("%s", MISSION_NOT_SAVED);
        }
        if (Value(gamectrlGeneralChat) != 0 && Console) {
            Console->OneLineActivate("chat");
            Console->lineBinding = gamectrlGeneralChat;
        }
        if (Value(gamectrlTeamChat) != 0 && Console) {
            Console->OneLineActivate("friendchat");
            Console->lineBinding = gamectrlTeamChat;
        }
        // The imaging system shows through the cockpit only.
        if (Value(gamectrlImagingSelect) != 0 && !OutsideView && MainCamera)
            MainCamera->SetNightVision(!MainCamera->IsItNightVision());
    }
    // Read without UserControl too. Path and death views set OutsideView, so a press there flips
    // it to false and goes to the cockpit, which also ends a cinematic.
    if (Value(gamectrlExternalTrack) != 0) {
        OutsideView = !OutsideView;
        OldOutSideView = OutsideView;
        Change_View(OutsideView ? VIEW_OUTSIDE : VIEW_COCKPIT);
    }
}
