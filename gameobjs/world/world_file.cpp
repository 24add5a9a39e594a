// The scene: set-up from the text world file and tear-down at shutdown.
#include "gameobjs/world/world.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "aisystem/squad/squad.h"
#include "cockpit/console.h"
#include "cockpit/instruments.h"
#include "dynamics/particles.h"
#include "effects/effects.h"
#include "effects/fog_fx.h"
#include "effects/sky.h"
#include "gameobjs/weapons/bullet.h"
#include "gameobjs/world/capture_flag.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/ghost.h"
#include "gameobjs/world/special_effects.h"
#include "gameobjs/world/spawner.h"
#include "gameobjs/entity/tree_object.h"
#include "gameobjs/world/userpath.h"
#include "host/mt7_log.h"
#include "host/win32.h"
#include "render/camera.h"
#include "render/face_material.h"
#include "render/object.h"
#include "render/opengl_camera.h"
#include "render/opengl_device.h"
#include "render/shadows.h"
#include "render/video_device.h"
#include "render/views.h"
#include "simnet/network.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "util/fileio.h"
#include "util/state_keywords.h"
#include "util/syscache.h"

namespace {

enum {
    TOKEN_WORLD_STATUS = 28,
    TOKEN_FOG_MIN = 29,
    TOKEN_FOG_MAX = 30,
    TOKEN_FOG_INTENSITY = 31,
    TOKEN_FOG_RED = 32,
    TOKEN_FOG_GREEN = 33,
    TOKEN_FOG_BLUE = 34,
    TOKEN_FOG_ALPHA = 35,
    WORLD_FILE_TOKEN_CLIPPING = 36,
    TOKEN_LIGHT_AMBIENT = 37,
    TOKEN_LIGHT_DIFFUSE = 38,
    TOKEN_LIGHT_X = 39,
    TOKEN_LIGHT_Y = 40,
    TOKEN_LIGHT_Z = 41,
    TOKEN_LIGHT_RED = 42,
    TOKEN_LIGHT_GREEN = 43,
    TOKEN_LIGHT_BLUE = 44,
    TOKEN_WATER_LEVEL = 45,
    TOKEN_WATER_ALPHA = 46,
    TOKEN_WATER_TIDAL_RATE = 47,
    TOKEN_WATER_ANIM_RATE = 48,
    TOKEN_WATER_FILE = 49,
    TOKEN_SKY_FILE = 50,
    TOKEN_TERRAIN_FILE = 51,
    TOKEN_SCRIPTING = 54,
    TOKEN_REDBOOK_TRACK = 57,
    TOKEN_USER_HEADER = 58,
    TOKEN_OBJECT_HEADER = 59,
    TOKEN_TEXTURE = 68,
    TOKEN_GEOMETRY = 69,
    WORLD_FILE_TOKEN_PATH = 203,
    TOKEN_SURFACES = 210,
    TOKEN_TEAM_CONFIG = 223,
    TOKEN_FOUNTAIN_SYSTEM = 298,
    TOKEN_USER_MESSAGE_FILE = 343,
};

// Camera construction values of the world's two cameras.
const float MAIN_CAMERA_NEAR = 0.1f;
const float SECOND_CAMERA_NEAR = 1.0f;
const float CAMERA_FOV = 1.5707961f;
const int CAMERA_LIGHTS = 512;
// The chase view's limits.
const double CHASE_VIEW[7] = {-0.5235987, 1.3962632, 0.043633225, 628.31844, 0.043633225, 8.0, 0.25};
// A sky's far distance is this much inside the clipping distance.
const float SKY_INSIDE_CLIPPING = 100.0f;
const int WORLD_FILE_NAME_SIZE = 128;

typedef Lexical_Class<STATE_FILE_TOKEN> World_Lexer;

float Read_Float(FILE *file)
{
    float value = 0;
    if (fscanf(file, "%f;", &value) != 1)
        return 0;
    return value;
}

// An integer in C's notation: "010" is octal 8, "0x10" is 16.
int World_File_Read_Int(FILE *file)
{
    int value = 0;
    if (fscanf(file, "%i;", &value) != 1)
        return 0;
    return value;
}

// A decimal integer: "080" is 80 (the light colours and the water's alpha
// are written with leading zeros).
int World_File_Read_Decimal(FILE *file)
{
    int value = 0;
    if (fscanf(file, "%d;", &value) != 1)
        return 0;
    return value;
}

// A block whose content this reader does not take: its opening token, then
// everything to the matching "}" (or the end of the file).
void Skip_Block(World_Lexer &lexer, FILE *file)
{
    lexer.Get_Token(file);
    for (int depth = 1; depth > 0;) {
        int token = lexer.Get_Token(file);
        if (token == STATE_FILE_END)
            return;
        if (token == STATE_FILE_OPEN_BRACE)
            ++depth;
        else if (token == STATE_FILE_CLOSE_BRACE)
            --depth;
    }
}

} // namespace

bool CWorld::Load()
{
    Start_Load();
    if (Config && Config->GetMissionsPath())
        Set_Path(Config->GetMissionsPath());
    const char *name = Config ? Config->GetWorldFileName() : nullptr;
    if (!name)
        mt7_log(MT7_LOG_FATAL, "no world specified");
    FILE *file = fopen(Make_File_Name(name), "rt");
    if (!file) {
        MessageBox(nullptr, "World File inexistant", nullptr, 1);
        return false;
    }

    World_Lexer lexer(World_State_File_Keywords);
    Sky_Class *sky = nullptr;
    // The units read, put into the world once the whole file is read.
    Object_List registered;
    // The command line's squad file joins the player unless the front end
    // handed the squad over.
    bool squadFilePending = true;
    // The AI's tactics start once, when the world knows whether it is in
    // space: at the first terrain, or at the first unit.
    bool tacticsPending = true;
    auto Start_Tactics = [&tacticsPending]() {
        if (!tacticsPending)
            return;
        tacticsPending = false;
        if (Global_Tactical_Manager) {
            Global_Tactical_Manager->space = SpaceMission != 0;
            Global_Tactical_Manager->Initialize_Tactics();
        }
    };
    for (int token = lexer.Get_Token(file); token != STATE_FILE_END; token = lexer.Get_Token(file)) {
        switch (token) {
        case TOKEN_WORLD_STATUS:
            Read_World_Status(file);
            break;
        case TOKEN_WATER_FILE:
            Read_Water(file);
            break;
        case TOKEN_SKY_FILE:
            if (Read_Sky(file)) {
                if (sky)
                    sky->Release();
                sky = new Sky_Class(SkyGeometry, SkyTexture, ClippingDistance - SKY_INSIDE_CLIPPING);
                sky->Add_Ref();
                Global_Dynamic_List->Append(sky);
            }
            break;
        case TOKEN_TERRAIN_FILE:
            if (Read_Terrain(file))
                Start_Tactics();
            break;
        case TOKEN_USER_HEADER:
        case TOKEN_OBJECT_HEADER: {
            Default_Terrain();
            Start_Tactics();
            const bool player = token == TOKEN_USER_HEADER;
            // The front end's units replace the file's player object; its
            // block still says where the player starts when no spawn point
            // does, and his squadmates start beside him.
            if (player && Load_Shell_Units(&registered)) {
                squadFilePending = false;
                Matrix_3D_Class start;
                if (Read_Object_Placement(file, start))
                    Place_Shell_Squad(start, registered);
                break;
            }
            Register_Loaded_Unit(Load_Object(file, player), player, registered);
            break;
        }
        case WORLD_FILE_TOKEN_PATH: {
            UserPath *path = Load_Path(file);
            path->Add_Ref();
            Global_Paths_List->Append(path);
            path->Release();
            break;
        }
        case TOKEN_TEAM_CONFIG:
            Load_Team_Config(file);
            break;
        case TOKEN_SCRIPTING: Read_Scripting(file); break;
        case TOKEN_SURFACES:
            if (SurfaceTable)
                SurfaceTable->Load(file);
            break;
        case TOKEN_USER_MESSAGE_FILE: {
            char message[WORLD_FILE_NAME_SIZE] = "";
            lexer.Get_Token(file);
            lexer.Get_String(file, message, sizeof message);
            lexer.Get_Token(file);
            LoadUserText(message);
            break;
        }
        case TOKEN_FOUNTAIN_SYSTEM:
            if (Fountains)
                Fountains->Load(file);
            else
                Skip_Block(lexer, file);
            break;
        default:
            break;
        }
    }
    fclose(file);
    return Finish_Load(name, sky, registered, squadFilePending);
}

void CWorld::Start_Load()
{
    LoadSpeed.Reset();
    WaterTexture[0] = '\0';
    SkyGeometry[0] = SkyTexture[0] = '\0';
    // The world's units join the brains of their sides, side 0's first.
    if (Brains) {
        Brains->Reset();
        Brains->New_Brain(0);
    }
}

void CWorld::Apply_Water_Texture()
{
    // The terrain's water keeps its own texture unless the world names one.
    if (WaterMaterial && WaterTexture[0])
        Make_Water_Material(WaterTexture);
}

void CWorld::Register_Loaded_Unit(Entity_Class *unit, bool player, Object_List &registered)
{
    if (!unit)
        return;
    // Units are numbered in the order the file gives them; the player's
    // unit is counted but keeps its number.
    if (player) {
        ++Entity_Amount;
        RegisterUserObject(unit, &registered);
    } else {
        unit->SetIndex(Entity_Amount++);
        RegisterObject(unit, &registered);
    }
    unit->Release();
}

bool CWorld::Finish_Load(const char *name, Sky_Class *sky, Object_List &registered, bool squadFilePending)
{
    if (Global_Vededera_Mission) {
        if (Global_Tactical_Manager) {
            Global_Tactical_Manager->space = false;
            Global_Tactical_Manager->vededera = true;
            Global_Tactical_Manager->Initialize_Tactics();
        }
    }
    // The spawners' units are all built now, so that play never waits for
    // a definition file.
    if (Fountains)
        Fountains->Initialize_Assets();

    // Every world has a sky: a world without one is refused here rather
    // than half built.
    if (!sky) {
        mt7_log(MT7_LOG_ERROR, "%s: the world has no sky", name);
        return false;
    }
    Apply_Water_Texture();
    // The water's texture is first wanted when water comes into view, the
    // sparks' (which the beams and flares share) at the first hit: read and
    // uploaded now, no frame of the fight waits for them.
    for (FACE_MATERIAL *material : {WaterMaterial, SparkMaterial})
        if (material)
            material->Get_Texture();
    // The display list starts with the sky, then the terrain; it takes the
    // load's reference to the sky.
    if (Terrain) {
        Terrain->Add_Ref();
        Global_Display_List->Addtop(Terrain);
    }
    Global_Display_List->Addtop(sky);
    // Each tree model draws all its instances.
    if (PolyMesh_Cache)
        for (Tree_Object_Class *tree = PolyMesh_Cache->Begin(); tree; tree = PolyMesh_Cache->Next()) {
            tree->Add_Ref();
            Global_Display_List->Append(tree);
        }
    for (Camera_Class *camera : {MainCamera, SecondCamera})
        if (camera)
            camera->Set_Directional_Light(LightAmbient, LightDiffuse, LightDirection[0], LightDirection[1],
                                          LightDirection[2], LightColour[0], LightColour[1], LightColour[2]);
    if (squadFilePending)
        Load_User_Squad(UserEntity, &registered);
    Configure_Teams_And_Link_Scripts();
    for (Object_Class **unit = registered.Begin(); unit; unit = registered.Next())
        PutObjectIntoWorld(static_cast<Entity_Class *>(*unit));
    return true;
}

void CWorld::Read_World_Status(FILE *file)
{
    World_Lexer lexer(World_State_File_Keywords);
    lexer.Get_Token(file);
    for (int key = lexer.Get_Token(file); key != STATE_FILE_CLOSE_BRACE && key != STATE_FILE_END;
         key = lexer.Get_Token(file)) {
        switch (key) {
        case TOKEN_FOG_MIN: Fog.Fog_Min = Read_Float(file); break;
        case TOKEN_FOG_MAX: Fog.Fog_Max = Read_Float(file); break;
        case TOKEN_FOG_INTENSITY: {
            float intensity = Read_Float(file);
            Fog.Fog_Intensity = intensity > 1 ? 1 : intensity < 0 ? 0 : intensity;
            break;
        }
        case TOKEN_FOG_RED: Fog.Fog_Red = static_cast<uint8_t>(World_File_Read_Int(file)); break;
        case TOKEN_FOG_GREEN: Fog.Fog_Green = static_cast<uint8_t>(World_File_Read_Int(file)); break;
        case TOKEN_FOG_BLUE: Fog.Fog_Blue = static_cast<uint8_t>(World_File_Read_Int(file)); break;
        case TOKEN_FOG_ALPHA: Fog.Fog_Alpha = static_cast<uint8_t>(World_File_Read_Int(file)); break;
        case WORLD_FILE_TOKEN_CLIPPING: ClippingDistance = World_File_Read_Int(file); break;
        case TOKEN_LIGHT_AMBIENT: LightAmbient = Read_Float(file); break;
        case TOKEN_LIGHT_DIFFUSE: LightDiffuse = Read_Float(file); break;
        case TOKEN_LIGHT_X: LightDirection[0] = Read_Float(file); break;
        case TOKEN_LIGHT_Y: LightDirection[1] = Read_Float(file); break;
        case TOKEN_LIGHT_Z: LightDirection[2] = Read_Float(file); break;
        case TOKEN_LIGHT_RED: LightColour[0] = static_cast<uint8_t>(World_File_Read_Decimal(file)); break;
        case TOKEN_LIGHT_GREEN: LightColour[1] = static_cast<uint8_t>(World_File_Read_Decimal(file)); break;
        case TOKEN_LIGHT_BLUE: LightColour[2] = static_cast<uint8_t>(World_File_Read_Decimal(file)); break;
        case TOKEN_REDBOOK_TRACK: MusicTrack = World_File_Read_Int(file); break;
        default: break;
        }
    }
    WorkingFog = Fog;
    WorkingFog.Fog_Min = Fog.Fog_Max - 1.0f;
    Create_Cameras();
}

void CWorld::Create_Cameras()
{
    // The views exist without a window too: headless runs switch them.
    if (ChaseView)
        ChaseView->Release();
    if (OnBoardView)
        OnBoardView->Release();
    ChaseView = new Chase_View_Class(CHASE_VIEW[0], CHASE_VIEW[1], CHASE_VIEW[2], CHASE_VIEW[3], CHASE_VIEW[4],
                                     CHASE_VIEW[5], CHASE_VIEW[6]);
    OnBoardView = new OnBoard_View_Class(nullptr);
    CurrentView = OnBoardView;
    Create_Path_Views();

    if (!Device)
        return;
    Graphic_Buffer_Class *buffer = Device->Lock_Buffer();
    Device->Unlock_Buffer();
    const bool lighting = Config && Config->DetailledLighting();
    const float nears[2] = {MAIN_CAMERA_NEAR, SECOND_CAMERA_NEAR};
    Camera_Class **cameras[2] = {&MainCamera, &SecondCamera};
    for (int i = 0; i < 2; ++i) {
        if (*cameras[i])
            (*cameras[i])->Release();
        Camera_Class *camera = Create_Camera(buffer, nears[i], static_cast<float>(ClippingDistance), CAMERA_FOV, 1.0f,
                                             1.0f, CAMERA_LIGHTS, lighting);
        if (OpenGLDevice *gl = dynamic_cast<OpenGLDevice *>(Device))
            static_cast<OpenGLCamera *>(camera)->registerDevice(gl);
        else
            camera->registerDevice(Device);
        camera->Set_Primitive_Mode(0);
        *cameras[i] = camera;
    }
    Global_Camera = MainCamera;
    Camera_Class::AutorizeSpecularUsage(Config && Config->GetSpecularOption() == 1);
}

void CWorld::Read_Water(FILE *file)
{
    World_Lexer lexer(World_State_File_Keywords);
    WaterTexture[0] = '\0';
    lexer.Get_Token(file);
    for (int key = lexer.Get_Token(file); key != STATE_FILE_CLOSE_BRACE && key != STATE_FILE_END;
         key = lexer.Get_Token(file)) {
        switch (key) {
        case TOKEN_WATER_LEVEL:
            WaterLevel = Read_Float(file);
            SetWaterLevel(WaterLevel);
            break;
        case TOKEN_WATER_ALPHA: SetWaterAlpha(World_File_Read_Decimal(file)); break;
        case TOKEN_WATER_TIDAL_RATE:
            TidalRate = Read_Float(file);
            SetWaterTidalRate(TidalRate);
            break;
        case TOKEN_WATER_ANIM_RATE:
            WaterAnimRate = Read_Float(file);
            SetWaterAnimRate(WaterAnimRate);
            break;
        case TOKEN_TEXTURE: lexer.Get_String(file, WaterTexture, sizeof WaterTexture); break;
        default: break;
        }
    }
}

bool CWorld::Read_Sky(FILE *file)
{
    World_Lexer lexer(World_State_File_Keywords);
    lexer.Get_Token(file);
    for (int key = lexer.Get_Token(file); key != STATE_FILE_CLOSE_BRACE && key != STATE_FILE_END;
         key = lexer.Get_Token(file)) {
        if (key == TOKEN_TEXTURE)
            lexer.Get_String(file, SkyTexture, sizeof SkyTexture);
        else if (key == TOKEN_GEOMETRY)
            lexer.Get_String(file, SkyGeometry, sizeof SkyGeometry);
    }
    // Only the first four letters count: "none" and "nonesuch" make no sky.
    return SkyGeometry[0] != '\0' && strncmp(SkyGeometry, "none", 4) != 0;
}

bool CWorld::Read_Terrain(FILE *file)
{
    World_Lexer lexer(World_State_File_Keywords);
    char name[WORLD_FILE_NAME_SIZE];
    lexer.Get_Token(file);
    lexer.Get_String(file, name, sizeof name);
    lexer.Get_Token(file);
    if (strcmp(name, "none") == 0)
        return false;
    Remove_Terrain();
    Terrain = new CTerrain;
    Terrain->Set_Name(Make_File_Name(Config ? Config->GetTerrainsPath() : nullptr, name));
    // A terrain that cannot be read stays as an empty ground.
    if (!Terrain->Load())
        mt7_log(MT7_LOG_ERROR, "terrain %s could not be read", Terrain->Name);
    Terrain->Add_Ref();
    Global_Dynamic_List->Append(Terrain);
    return true;
}

void CWorld::Remove_Terrain()
{
    if (!Terrain)
        return;
    for (Object_List *list : {Global_Dynamic_List, Global_Display_List}) {
        if (list->Find(Terrain)) {
            list->Extract(Terrain);
            Terrain->Release();
        }
    }
    Terrain->Release();
    Terrain = nullptr;
}

void CWorld::Default_Terrain()
{
    if (Terrain)
        return;
    Terrain = new CTerrain;
    Terrain->DefaultMap(true);
    SpaceMission = 1;
    shadow_SetShadowVisible(false);
}

int CWorld::Load_Scene()
{
    char project[32] = "simpack.prj";
    FirstCache(project, "simcache.ini");
    ConfigureSpecialEffects();
    char particles[] = "test name";
    psMT7_ParticleSystem.psInit(particles, 100, 4000, 40);
    EnableTacticalMap(true);
    FadeLevel = 0;
    FadeRate = 0;
    Fading = false;
    EndFadeStarted = false;
    FadeDone = true;
    FadeIn = true;
    FadeState = -1;
    Begin_Fade(true, 1.0f, nullptr, -1);
    UserEntity = nullptr;

    if (!LoadGearMasterList() || !LoadWeaponMasterList())
        return 0;
    char ids[] = "targetid.txt";
    LoadIDText(ids);
    // The water is the simulation's own state, kept while the host runs
    // mission after mission: a world without a water block has the default
    // water, not the last world's.
    Water_Initialize();
    // A world file whose name ends in "ann" is a binary world.
    if (Config && Config->IsBinaryFile()) {
        char name[512];
        snprintf(name, sizeof name, "%s", Config->GetWorldFileName() ? Config->GetWorldFileName() : "");
        if (!LoadANNFile(name, Config->IsSavedGame()))
            return 0;
    } else if (!Load()) {
        return 0;
    }
    if (!Terrain) {
        Terrain = new CTerrain;
        Terrain->DefaultMap(false);
        // A new terrain makes its own water material: the world's texture
        // is given to it again.
        Apply_Water_Texture();
    }
    Terrain->ComputeBBox();
    for (Camera_Class *camera : {MainCamera, SecondCamera})
        if (camera)
            camera->SetFog(&Fog);
    // The scene's fog bursts start from the world fog; the dynamic list
    // keeps the effect's only reference and simulates it.
    FogBlast = new CFog_Fx(&Fog);
    Global_Dynamic_List->Append(FogBlast);
    if (Console && MainCamera)
        Console->SetDimensions(*MainCamera);
    Check_Rendering_Speed(Config ? Config->GetWorldFileName() : nullptr);
    Place_At_Spawn_Points();
    Place_Player_Squad();
    if (SpaceMission || Global_Vededera_Mission)
        EnableTacticalMap(false);
    if (JukeBox) {
        TacticalOpenSound = JukeBox->ReserveSound("mistacu1.wav", true);
        TacticalCloseSound = JukeBox->ReserveSound("mistacd1.wav", true);
    }
    InitMissile();
    if (JukeBox)
        JukeBox->startupHold = 0;
    // Registering the fixed units touched clusters; the first collision
    // pass starts from clean ones.
    Terrain->CleanUpZoneList();
    return 1;
}

void CWorld::Place_Player_Squad()
{
    CBrainContext *brain = UserEntity ? UserEntity->GetBrain() : nullptr;
    Squad_Class *squad = brain ? brain->squad : nullptr;
    if (!squad)
        return;
    squad->ResetPosition(4);
    squad->ForceFormation();
    Single_List_Class<CSpawn_Class *> points;
    for (Object_Class **slot = SquadmateSpawnList->Begin(); slot; slot = SquadmateSpawnList->Next())
        points.Append(static_cast<CSpawn_Class *>(*slot));
    squad->ForceSpawnPoints(&points);
}

int CWorld::Destroy_Scene()
{
    for (C3DNoise **sound : {&TacticalOpenSound, &TacticalCloseSound}) {
        if (*sound)
            (*sound)->Release();
        *sound = nullptr;
    }
    ReleaseMissile();
    psStopAllParticleEffects();
    // Units first drop what their weapons and panels hold of other units,
    // so that two units aiming at each other do not keep each other alive.
    if (Global_Entity_List)
        for (Object_Class **slot = Global_Entity_List->Begin(); slot; slot = Global_Entity_List->Next())
            if (Entity_Class *unit = dynamic_cast<Entity_Class *>(*slot))
                unit->ClearReferences();
    // A carrier and its flag hold each other: the flags are put down first.
    if (Global_Flag_List)
        for (Object_Class **slot = Global_Flag_List->Begin(); slot; slot = Global_Flag_List->Next())
            if (CFlag_Class *flag = static_cast<CFlag_Class *>(*slot))
                if (Entity_Class *carrier = flag->GetOwner())
                    carrier->DropFlag(false);
    for (Object_List *list :
         {Global_Display_List, Global_Dynamic_List, Global_Entity_List, Global_Spawn_List, SquadmateSpawnList,
          Global_Mobil_List, Global_Weapon_List, Global_Full_Weapon_List, Global_Light_List, ExpiredWeaponList}) {
        if (!list)
            continue;
        for (Object_Class **slot = list->Begin(); slot; slot = list->Next()) {
            if (*slot)
                (*slot)->Release();
            *slot = nullptr;
        }
    }
    FogBlast = nullptr;
    UserEntity = nullptr;
    ViewEntity = nullptr;
    Global_User_Entity = nullptr;
    if (hud_text_initialized) {
        for (char *&text : UserHudStrings) {
            free(text);
            text = nullptr;
        }
        hud_text_initialized = false;
    }
    return 1;
}
