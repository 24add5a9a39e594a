#include "gameobjs/world/world.h"
#include "gameobjs/weapons/weapon.h"
#include "gameobjs/world/world_binary.h"

#include <cstring>
#include <initializer_list>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "aisystem/squad/squad.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/font.h"
#include "cockpit/instruments.h"
#include "dynamics/particles.h"
#include "effects/effects.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/netobject.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/frame_rate.h"
#include "gameobjs/world/shell_transfer.h"
#include "gameobjs/world/spawner.h"
#include "gameobjs/world/userpath.h"
#include "models/texture.h"
#include "render/camera.h"
#include "render/object.h"
#include "render/video_device.h"
#include "render/views.h"
#include "simnet/network.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/timers.h"
#include "util/vesk_config.h"

CWorld *World = nullptr;
double GlobalTimeStep = 0;
bool ShowFrameDebugging = false;
bool ApplyCameraVibration = true;
Camera_Class *Global_Camera = nullptr;
Score_Display_Class *Global_Score_Display = nullptr;

Object_List *Global_Entity_List = nullptr;
Object_List *Global_Dynamic_List = nullptr;
Object_List *Global_Display_List = nullptr;
Object_List *Global_Mobil_List = nullptr;
Object_List *Global_Spawn_List = nullptr;
Object_List *Global_Weapon_List = nullptr;
Object_List *Global_Full_Weapon_List = nullptr;
Object_List *Global_Flag_List = nullptr;
Object_List *Global_Light_List = nullptr;
Object_List *BeamWeapon = nullptr;
Single_List_Class<UserPath *> *Global_Paths_List = nullptr;
Entity_Class *Global_User_Entity = nullptr;
DataTransfer *Global_Transfer = nullptr;
int Entity_Amount = 0;
bool BinaryWorldLoaded = false;
int SpaceMission = 0;
bool Global_Vededera_Mission = false;
dt_Stats *Global_Stats = nullptr;
unsigned char Allow_Cinematic_Combat = 0;
World_Array_List *Global_ECM_List = nullptr;
World_Array_List *Global_LaserTargetList = nullptr;
constexpr int WORLD_ECM_CAPACITY = 1024;
constexpr int WORLD_LASER_TARGET_CAPACITY = 32;

namespace {

CMetaClass *World_Reserve_Surface_Sound(const char *name)
{
    return JukeBox ? JukeBox->ReserveSound(name, false) : nullptr;
}

template <class T>
void Release_Ref(T *&object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// Releases the list's reference on every entry (the nodes stay).
void Release_Entries(Object_List *list)
{
    if (!list)
        return;
    for (Object_Class **slot = list->Begin(); slot; slot = list->Next()) {
        if (*slot)
            (*slot)->Release();
        *slot = nullptr;
    }
}

void Free_List(Object_List *&list)
{
    delete list;
    list = nullptr;
}

} // namespace

CWorld::CWorld(const char *, MT7DRIVERS *drivers, DataTransfer *transfer)
{
    Global_Entity_List = new Object_List;
    Global_Dynamic_List = new Object_List;
    Global_Display_List = new Object_List;
    Global_Mobil_List = new Object_List;
    Global_Spawn_List = new Object_List;
    Global_Weapon_List = new Object_List;
    Global_Full_Weapon_List = new Object_List;
    Global_Flag_List = new Object_List;
    Global_Light_List = new Object_List;
    // The jamming emitters of each frame.
    ECM_List_Create(WORLD_ECM_CAPACITY);
    // The designator's points the artillery strike reads.
    Laser_Target_List_Create(WORLD_LASER_TARGET_CAPACITY);
    BeamWeapon = new Object_List;
    SquadmateSpawnList = new Object_List;
    ExpiredWeaponList = new Object_List;
    Global_Paths_List = new Single_List_Class<UserPath *>;

    Brains = new CBrain_Manager_Class;
    Global_AI_Manager = Brains;
    Fountains = new CFountain_Manager_Class;
    Global_User_Entity = nullptr;
    Terrain = nullptr;
    Entity_Amount = 0;
    // A player killed in the last mission left the camera outside: the next
    // one starts in the cockpit.
    OutsideView = false;

    if (drivers) {
        Device = drivers->Device;
        Input = drivers->Input;
        Config = drivers->Config;
    }
    for (Ref_Class *held : {static_cast<Ref_Class *>(Device), Input, static_cast<Ref_Class *>(Config)})
        if (held)
            held->Add_Ref();
    Global_Config = Config;

    Transfer = transfer;
    Global_Transfer = transfer;
    Stats = Transfer_Stats(transfer);
    Global_Stats = Stats;
    if (Stats)
        memset(Stats, 0, sizeof *Stats);

    // The caches look for their files in the configured folders.
    if (Config) {
        if (Texture_Cache && Config->GetTexturesPath())
            Texture_Cache->SetCachePath(Config->GetTexturesPath());
        if (Mesh_Cache && Config->GetObjectsPath())
            Mesh_Cache->SetCachePath(Config->GetObjectsPath());
        if (Config->GetAsciiPath())
            Set_Path(Config->GetAsciiPath());
        if (Noise_Cache && Config->GetAudioPath())
            Noise_Cache->SetCachePath(Config->GetAudioPath());
    }

    // The configuration reads no sound detail level of its own: the juke
    // box takes the particle detail, which rises with the same setting.
    JukeBox = new EarJukeBox("JukeBox", "sounds.lst", Noise_Cache, 16, 24, 80, Config ? Config->GetMasterVolume() : 0,
                             Config ? Config->GetSecondVolume() : 0, Config ? Config->GetThirdVolume() : 0,
                             Config ? Config->GetParticleDetail() : 0, !vesk_getconfig_bool("nosound"));
    // The surface table's wave sounds come from the juke box.
    Surface_Reserve_Sound = World_Reserve_Surface_Sound;

    char fontName[] = "font.tga";
    Font = new CFont(fontName, 16, 16, 256);
    GlobalFont = Font;
    FrameRate = new Frame_Rate_Class(Device, Font, 2.0f);
    Console = new CConsole_Class(320, 380, Font);
    Global_Console = Console;
    // The players' scores are shown in a network game only.
    if (Config && Config->IsMultiPlayer())
        ScoreDisplay = new Score_Display_Class(320, 320, Font);
    Global_Score_Display = ScoreDisplay;
    if (Config && Config->IsMultiPlayer())
        SetMultiPlayerConsoleCommands(Console);
    else
        SetSinglePlayerConsoleCommands(Console);
    SurfaceTable = new TSurfaceQualityTable("SurfQua");
    SurfaceQualityTable = SurfaceTable;
    // One world per mission: what a previous mission of this process found
    // out about its world does not carry over.
    SpaceMission = 0;
    Global_Vededera_Mission = false;
    // A network game draws no particles and takes over the lobby's connection.
    if (Config && Config->IsMultiPlayer())
        Start_Multiplayer();
    // The map runs the world's brains while it is open; a network game has
    // a layout of its own.
    TacticalMap = new CTacticalMap(Device, Brains, nullptr,
                                   Config && Config->IsMultiPlayer() ? "mptactmap.txt" : "tactmap.txt", 640, 480,
                                   nullptr);
    Global_TacticalMap = TacticalMap;
    GlobalTacticalView = false;
    PauseMode = new CPauseMode(this, Device, nullptr, "pausemode.txt");
    SetCinematicControl(false);
}

CWorld::~CWorld()
{
    Release_Shell_Units();
    delete LoadScreen;
    LoadScreen = nullptr;
    if (JukeBox)
        JukeBox->TurnOff();
    if (Terrain)
        Terrain->Release();
    Terrain = nullptr;
    for (char *&text : UserTexts) {
        delete[] text;
        text = nullptr;
    }
    for (char *&text : IDTexts) {
        delete[] text;
        text = nullptr;
    }
    delete[] GearMasterBuffer;
    delete[] GearDefinitions;
    delete[] GearDefinitionSizes;
    Weapon_Records_Remove(WeaponMasterBuffer, 1);
    delete[] WeaponMasterBuffer;
    delete[] WeaponMasterTable;
    delete Binary;
    for (UserPath **path = Global_Paths_List->Begin(); path; path = Global_Paths_List->Next())
        (*path)->Release();
    delete Global_Paths_List;
    Global_Paths_List = nullptr;
    Release_Entries(Global_Flag_List);
    Release_Entries(SquadmateSpawnList);
    Free_List(SquadmateSpawnList);
    Free_List(ExpiredWeaponList);
    Free_List(Global_Dynamic_List);
    Free_List(Global_Display_List);
    Free_List(Global_Entity_List);
    Free_List(Global_Mobil_List);
    Free_List(Global_Spawn_List);
    Free_List(Global_Weapon_List);
    Free_List(Global_Full_Weapon_List);
    Free_List(Global_Flag_List);
    Free_List(Global_Light_List);
    ECM_List_Destroy();
    Laser_Target_List_Destroy();
    Release_Entries(BeamWeapon);
    Free_List(BeamWeapon);
    Release_Ref(Network);
    Global_Network = nullptr;
    // The network objects' list outlives nothing but its world: a unit of
    // this game left in it would stand for its player's unit in the next
    // game of the run (players keep their ids between games), and that game
    // would take his entry for one it already has.
    Network_Object_List *objects = networkObjects;
    networkObjects = nullptr;
    Release_Ref(objects);
    Release_Ref(FadeScript);
    // The spawners' pooled units go before the brain manager they know.
    Release_Ref(Fountains);
    delete Brains;
    Brains = nullptr;
    Global_AI_Manager = nullptr;

    CurrentView = nullptr;
    Release_Ref(ChaseView);
    Release_Ref(OnBoardView);
    Release_Path_Views();
    if (Global_Camera == MainCamera || Global_Camera == SecondCamera)
        Global_Camera = nullptr;
    Release_Ref(MainCamera);
    Release_Ref(SecondCamera);
    delete TacticalMap;
    TacticalMap = nullptr;
    delete PauseMode;
    PauseMode = nullptr;
    delete Console;
    Console = nullptr;
    Global_Console = nullptr;
    delete ScoreDisplay;
    ScoreDisplay = nullptr;
    Global_Score_Display = nullptr;
    Release_Ref(FrameRate);
    Release_Ref(Font);
    GlobalFont = nullptr;

    delete JukeBox;
    JukeBox = nullptr;
    Surface_Reserve_Sound = nullptr;
    if (SurfaceQualityTable == SurfaceTable)
        SurfaceQualityTable = nullptr;
    Release_Ref(SurfaceTable);
    Release_Ref(Input);
    if (Global_Config == Config)
        Global_Config = nullptr;
    Release_Ref(Config);
    Release_Ref(Device);

    psMT7_ParticleSystem.psKill();
    KillWeather();
    if (Stats)
        Stats->elapsedSeconds = Timer.Elapsed_Time();
    Global_Transfer = nullptr;
    Global_Stats = nullptr;
    Global_User_Entity = nullptr;
}

void CWorld::RegisterObject(Object_Class *object)
{
    if (!object)
        return;
    object->Add_Ref();
    Global_Entity_List->Append(object);
    object->Add_Ref();
    Global_Dynamic_List->Append(object);
    object->Add_Ref();
    Global_Display_List->Append(object);
}

namespace {

// In a network game only the units this machine's brains steer (classes 1
// and 14) can be killed here; the others are copies of remote units.
void Apply_Mortality(Entity_Class *unit)
{
    const bool local = !(Global_Config && Global_Config->IsMultiPlayer()) || !unit->GetBrain() ||
                       unit->GetBrain()->ai_control_class == 1 || unit->GetBrain()->ai_control_class == 14;
    if (local)
        unit->SetLocal();
    else
        unit->SetRemote();
}

void Append_Counted(Object_List *list, Object_Class *object)
{
    object->Add_Ref();
    list->Append(object);
}

} // namespace

void CWorld::RegisterObject(Entity_Class *unit, Object_List *list)
{
    if (!unit)
        return;
    Append_Counted(Global_Entity_List, unit);
    if (unit->IsMovingUnit())
        Append_Counted(Global_Dynamic_List, unit);
    if (unit->IsMobil())
        Append_Counted(Global_Display_List, unit);
    if (Brains) {
        Brains->AddEntity(unit);
        // Mission scripts find the world's units by their object names.
        Brains->AddNamed(unit);
    }
    Apply_Mortality(unit);
    if (list)
        list->Append(unit);
    unit->SetInitializing(false);
}

void CWorld::RegisterUserObject(Entity_Class *unit, Object_List *list)
{
    if (!unit)
        return;
    Append_Counted(Global_Entity_List, unit);
    Append_Counted(Global_Dynamic_List, unit);
    Append_Counted(Global_Display_List, unit);
    if (list)
        list->Append(unit);
    // The cockpit view looks out of the unit's "POV" part; a unit without
    // one leaves the view where it was.
    if (OnBoardView) {
        Hierarchy_Object_Class *pov = unit->FindBodyPart("POV");
        if (!pov)
            pov = unit->FindBodyPart("pov");
        if (pov)
            static_cast<OnBoard_View_Class *>(OnBoardView)->Attach(pov);
    }
    UserEntity = unit;
    ViewEntity = unit;
    Global_User_Entity = unit;
    unit->SetMobil(true);
    unit->SetLODPointer(2);
    if (Config && Config->IsMultiPlayer())
        unit->SetSide(Config->GetTeamNumber());
    if (Brains) {
        Brains->AddEntity(unit);
        Brains->AddNamed(unit);
    }
    Apply_Mortality(unit);
    unit->SetInitializing(false);
}

void CWorld::RegisterRemoteObject(Entity_Class *unit)
{
    if (!unit)
        return;
    Append_Counted(Global_Entity_List, unit);
    Append_Counted(Global_Dynamic_List, unit);
    if (unit->IsMobil())
        Append_Counted(Global_Display_List, unit);
    if (Brains)
        Brains->AddEntity(unit);
    unit->SetRemote();
    PutObjectIntoWorld(unit);
}

void CWorld::PutObjectIntoWorld(Entity_Class *unit)
{
    if (!unit)
        return;
    const bool remote = unit->isRemote();
    unit->SetInWorld(false);
    // Every unit enters switched on: on the AI radar list, its brain active
    // (a gear that died through its pilot was switched off).
    unit->ActivateUnit(1);
    if (!BinaryWorldLoaded)
        unit->ResetEntity();
    // The unit's sensors see by the world's sun and through its fog.
    if (CBrainContext *brain = unit->GetBrain())
        if (CSensorControl *sensors = dynamic_cast<CSensorControl *>(brain->sensor_control)) {
            sensors->SetLighting(MainCamera ? MainCamera->Get_Directional_Light() : nullptr, &Fog);
            sensors->Compute_Effective_Efficiency();
        }
    // A unit that enters again (a respawn) leaves its old collision entry.
    if (Terrain)
        if (Hierarchy_Object_Class *old = Terrain->RemoveFromCollisionList(unit))
            old->Release();
    if (!unit->GetBrain() || !(unit->GetBrain()->flags & 0x10))
        unit->Set_Targeting_ID(LookupIDText(unit->GetTargetingIdIndex()));
    if ((unit->Render_Flags & OBJ_COLLISION_BIT) && Terrain) {
        unit->Add_Ref();
        Terrain->AddToCollisionList(unit, unit->IsMobil(), true, true);
    } else {
        Append_Counted(Global_Display_List, unit);
    }
    if (unit->IsMobil() && !Global_Mobil_List->Find(unit))
        Append_Counted(Global_Mobil_List, unit);
    if (remote)
        unit->SetRemote();
    else
        unit->SetLocal();
    unit->SetInWorld(true);
}

Squad_Class *CWorld::CreateSquad(Entity_Class *leader)
{
    if (!leader || !Brains)
        return nullptr;
    CBrain_Class *brain = Brains->Find_Brain(leader->GetSide());
    if (!brain || !brain->squadManager)
        return nullptr;
    Squad_Class *squad = brain->squadManager->Form_Squad(leader);
    if (!squad)
        return nullptr;
    brain->squadManager->Add_Squad(squad);
    squad->ResetPosition(4);
    squad->ForceFormation();
    return squad;
}

const char *CWorld::LookupText(int n) const
{
    return n >= 0 && n < USER_TEXT_COUNT ? UserTexts[n] : nullptr;
}

const char *CWorld::LookupIDText(int n) const
{
    return n >= 0 && n < ID_TEXT_COUNT ? IDTexts[n] : nullptr;
}

void CWorld::SetText(int n, const char *text)
{
    if (n < 0 || n >= USER_TEXT_COUNT)
        return;
    // Copied before the old text goes: the new one may be the old itself.
    char *copy = CopyString(text);
    delete[] UserTexts[n];
    UserTexts[n] = copy;
}

void CWorld::SetIDText(int n, const char *text)
{
    if (n < 0 || n >= ID_TEXT_COUNT)
        return;
    char *copy = CopyString(text);
    delete[] IDTexts[n];
    IDTexts[n] = copy;
}

UserPath *CWorld::Lookup_Path(const char *name)
{
    if (!name)
        return nullptr;
    for (UserPath **path = Global_Paths_List->Begin(); path; path = Global_Paths_List->Next())
        if ((*path)->Name && strcmp((*path)->Name, name) == 0)
            return *path;
    return nullptr;
}

void CWorld::SetTeamConfiguration(const ai_team_config_struct *config)
{
    if (config && config->team < TEAM_CONFIG_COUNT)
        TeamConfig[config->team] = *config;
}

void CWorld::SetTacticalMap(CTacticalMap *map)
{
    delete TacticalMap;
    TacticalMap = map;
    Global_TacticalMap = map;
}

void CWorld::DrawControl(Camera_Class &camera, Base_Interface_Class *control)
{
    if (TacticalMap && control)
        TacticalMap->DrawControl(camera, control, false);
}

void CWorld::SetPauseMode(CPauseMode *pause)
{
    delete PauseMode;
    PauseMode = pause;
}

void RenderBeamWeapons(Camera_Class *camera)
{
    if (!BeamWeapon)
        return;
    for (Object_Class **slot = BeamWeapon->Begin(); slot; slot = BeamWeapon->Next()) {
        Object_Class *beam = *slot;
        if (!beam)
            continue;
        if (camera) {
            // A beam weapon draws its beam; anything else queued draws itself.
            if (CWeapon *weapon = dynamic_cast<CWeapon *>(beam))
                weapon->DisplayBeam(*camera);
            else
                beam->Submit_Geometry(*beam->Get_Transform(), *camera);
        }
        beam->Release();
    }
    BeamWeapon->Purge();
}
