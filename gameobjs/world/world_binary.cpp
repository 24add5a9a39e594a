// The binary world file (".ann"): the checked main block read whole, its
// definition tables, then its tagged records, each built as the text world
// file builds its block; a loading screen shows the progress. Every count,
// size and offset is checked against the block it lies in: a record cut
// short by the block's end ends the read, a record that fails its own
// checksum is passed over by its length.
#include "gameobjs/world/world_binary.h"
#include "gameobjs/weapons/weapon.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/tactics.h"
#include "aisystem/script/script.h"
#include "cockpit/console.h"
#include "cockpit/displays.h"
#include "cockpit/instruments.h"
#include "effects/sky.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/spawner.h"
#include "gameobjs/entity/tree_object.h"
#include "gameobjs/world/userpath.h"
#include "gameobjs/world/world.h"
#include "host/mt7_log.h"
#include "math3d/math3d.h"
#include "render/camera.h"
#include "render/video_device.h"
#include "terrain/srfcqual.h"
#include "terrain/terrain.h"
#include "terrain/water.h"
#include "util/byte_cursor.h"
#include "util/dp_crc32.h"
#include "util/fileio.h"
#include "util/lexical.h"
#include "util/timers.h"
#include "util/vesk_config.h"

namespace world_binary {

// The fog colour, light direction, light colour, team and mode keys are used as ranges: the
// readers subtract the first key to get an index or value. Each range must stay consecutive and in
// this order.
enum {
    KEY_FOG_MIN = 29,
    KEY_FOG_MAX = 30,
    KEY_FOG_INTENSITY = 31,
    KEY_FOG_RED = 32,
    KEY_FOG_ALPHA = 35,
    KEY_CLIPPING = 36,
    KEY_LIGHT_AMBIENT = 37,
    KEY_LIGHT_DIFFUSE = 38,
    KEY_LIGHT_X = 39,
    KEY_LIGHT_Z = 41,
    KEY_LIGHT_RED = 42,
    KEY_LIGHT_BLUE = 44,
    KEY_WATER_LEVEL = 45,
    KEY_WATER_ALPHA = 46,
    KEY_WATER_TIDAL_RATE = 47,
    KEY_WATER_ANIM_RATE = 48,
    KEY_SCRIPT_PROJECT = 52,
    KEY_SCRIPT_LIBRARY = 53,
    KEY_TEXTURE = 68,
    KEY_GEOMETRY = 69,
    KEY_NO_TEAM = 99,
    KEY_TEAM_8 = 107,
    KEY_SCRIPT_FILE = 161,
    KEY_OFFENSIVE = 224,
    KEY_REACTIVE = 226,
    KEY_AUTO_SQUAD = 227,
};

const double LOAD_SCREEN_INTERVAL = 0.2;   // seconds of frame time between drawings
// Taken off the clipping distance to give the sky its size, so a clipping distance of 5000 makes a
// sky of 4900, inside the far limit.
const float SKY_INSIDE_CLIPPING = 100.0f;
// Longest name read, without its terminator; the buffers that take such names are declared one
// longer.
const size_t NAME_LENGTH = 127;
// Bytes passed over between the mission text and the mission number; a wrong figure would misplace
// the reads after it, as the mission record has no length of its own.
const size_t MISSION_SKIPPED = 65;

// Opens a checksummed record at the cursor (checksum, length counting
// itself, one ignored word): `body` covers what follows the ignored word,
// and the cursor moves past the whole record. False when the record does
// not fit (the cursor then fails) or its checksum does not match.
bool Open_Checked(Byte_Cursor &in, Byte_Cursor &body)
{
    uint32_t checksum = 0, length = 0;
    if (!in.Read_U32(checksum))
        return false;
    // Marked before the length is read, because both the length and the checksum cover the length
    // word itself.
    const uint8_t *counted = in.Here();
    // The test for 8 comes first so that the unsigned subtraction cannot wrap. The length word is
    // already consumed, so a length of 20 needs 16 more bytes in the block.
    if (!in.Read_U32(length) || length < 8 || length - 4 > in.Left()) {
        // A seek beyond the end puts the cursor in its failed state, which ends the caller's
        // record loop: with no usable length the next record cannot be found.
        in.Seek(in.Size() + 1);
        return false;
    }
    // The cursor moves on before the checksum is compared, so a record that fails its check still
    // leaves the cursor at the next tag.
    in.Skip(length - 4);
    if (dp_crc32(counted, static_cast<int>(length)) != checksum) {
        mt7_log(MT7_LOG_ERROR, "a record of the world file fails its check; not applied");
        return false;
    }
    // The body leaves out the length and the ignored word: a length of 20 gives 12 bytes, and a
    // length of 8 gives an empty body.
    body = Byte_Cursor(counted + 8, length - 8);
    return true;
}

}   // namespace world_binary

// The reader's steps, with the world's private parts at hand.
struct Binary_World_Reader {
    // Both arguments are held by reference, so the reader must not outlive the load that makes it.
    Binary_World_Reader(CWorld &world, Binary_World_Data &kept) : w(world), data(kept) {}
    CWorld &w;
    Binary_World_Data &data;
    // The state block of a resumed mission, empty for a new one. It goes away with the reader when
    // the load returns, so pointers from State_At are good only until then.
    std::vector<char> state;
    // Offsets into the state block, taken from the header words; zero means the part is absent.
    uint32_t scriptGlobals = 0, squadState = 0, objectives = 0;
    char playerScript[world_binary::NAME_LENGTH + 1] = "";
    // Seconds gathered since the loading screen was last drawn; the record loop adds to it and
    // Draw_Load_Screen clears it.
    double sinceDrawing = 0;

    // Gives null for offset zero, for an offset at or past the end, and whenever there is no state
    // block. With 100 bytes of state, offset 99 is accepted and 100 is not.
    char *State_At(uint32_t offset) { return offset != 0 && offset < state.size() ? state.data() + offset : nullptr; }

    void World_Status(Byte_Cursor &in);
    void Water(Byte_Cursor &in);
    Sky_Class *Sky(Byte_Cursor &in);
    bool Terrain_Record(Byte_Cursor &in);
    void Scripting(Byte_Cursor &in);
    void Team(Byte_Cursor &in, ai_team_config_struct &config);
    void Draw_Load_Screen(size_t done);
    void Player_Script();
    bool Read_Tables(Byte_Cursor &in);
};

// Gathers the record into local copies and stores them in the world only if the whole body was
// read, so a malformed record leaves no half-changed lighting or fog.
void Binary_World_Reader::World_Status(Byte_Cursor &in)
{
    Byte_Cursor body(nullptr, 0);
    if (world_binary::Open_Checked(in, body)) {
        // The copies start from the world's present values, so a key the record leaves out keeps
        // its setting.
        FOG fog = w.Fog;
        int clipping = w.ClippingDistance;
        float ambient = w.LightAmbient, diffuse = w.LightDiffuse;
        float direction[3] = {w.LightDirection[0], w.LightDirection[1], w.LightDirection[2]};
        uint8_t colour[3] = {w.LightColour[0], w.LightColour[1], w.LightColour[2]};
        // The order must match keys 32 to 35: key 34 minus 32 picks entry 2, the blue byte.
        uint8_t *fogColour[4] = {&fog.Fog_Red, &fog.Fog_Green, &fog.Fog_Blue, &fog.Fog_Alpha};
        uint32_t key = 0;
        // The loop ends at the end key or when the body runs out; the check after it tells the two
        // apart. A key that no branch knows uses up its own word only.
        while (body.Read_U32(key) && key != ANN_KEY_END) {
            float f = 0;
            uint32_t u = 0;
            int32_t i = 0;
            if (key == world_binary::KEY_FOG_MIN && body.Read_F32(f))
                fog.Fog_Min = f;
            else if (key == world_binary::KEY_FOG_MAX && body.Read_F32(f))
                fog.Fog_Max = f;
            else if (key == world_binary::KEY_FOG_INTENSITY && body.Read_F32(f))
                fog.Fog_Intensity = f > 1 ? 1 : f < 0 ? 0 : f;
            else if (key >= world_binary::KEY_FOG_RED && key <= world_binary::KEY_FOG_ALPHA && body.Read_U32(u))
                *fogColour[key - world_binary::KEY_FOG_RED] = static_cast<uint8_t>(u);
            else if (key == world_binary::KEY_CLIPPING && body.Read_I32(i))
                clipping = i;
            else if (key == world_binary::KEY_LIGHT_AMBIENT && body.Read_F32(f))
                ambient = f;
            else if (key == world_binary::KEY_LIGHT_DIFFUSE && body.Read_F32(f))
                diffuse = f;
            else if (key >= world_binary::KEY_LIGHT_X && key <= world_binary::KEY_LIGHT_Z && body.Read_F32(f))
                direction[key - world_binary::KEY_LIGHT_X] = f;
            else if (key >= world_binary::KEY_LIGHT_RED && key <= world_binary::KEY_LIGHT_BLUE && body.Read_U32(u))
                colour[key - world_binary::KEY_LIGHT_RED] = static_cast<uint8_t>(u);
        }
        // A record whose keys run past its end is not applied.
        if (!body.Failed()) {
            // All the values go in together, once the body is known to have held every value its
            // keys called for.
            w.Fog = fog;
            w.ClippingDistance = clipping;
            w.LightAmbient = ambient;
            w.LightDiffuse = diffuse;
            for (int k = 0; k < 3; ++k) {
                w.LightDirection[k] = direction[k];
                w.LightColour[k] = colour[k];
            }
        } else {
            mt7_log(MT7_LOG_ERROR, "the world status record is malformed; not applied");
        }
    }
    // The cameras come with the world status, applied or not.
    w.WorkingFog = w.Fog;
    // Only the working copy has its near edge moved, to one unit short of the far edge: a far edge
    // of 3000 gives 2999. The world's own fog keeps the near edge that was read.
    w.WorkingFog.Fog_Min = w.Fog.Fog_Max - 1.0f;
    w.Create_Cameras();
}

// Unlike the world status, each value takes effect as soon as it is read, so a body that ends
// early keeps the settings that came before the break.
void Binary_World_Reader::Water(Byte_Cursor &in)
{
    Byte_Cursor body(nullptr, 0);
    if (!world_binary::Open_Checked(in, body))
        return;
    // Cleared only once the record has passed its check: a good record without a texture key
    // leaves the name empty, and a bad one leaves the old name.
    w.WaterTexture[0] = '\0';
    uint32_t key = 0;
    while (body.Read_U32(key) && key != ANN_KEY_END) {
        float f = 0;
        int32_t i = 0;
        if (key == world_binary::KEY_WATER_LEVEL && body.Read_F32(f)) {
            w.WaterLevel = f;
            // The world keeps its own copy of the level and the water code gets the same value;
            // the two must be changed together. The tidal and animation rates work the same way.
            SetWaterLevel(f);
        } else if (key == world_binary::KEY_WATER_ALPHA && body.Read_I32(i)) {
            // The alpha is handed to the water code alone; the world keeps no copy here.
            SetWaterAlpha(i);
        } else if (key == world_binary::KEY_WATER_TIDAL_RATE && body.Read_F32(f)) {
            w.TidalRate = f;
            SetWaterTidalRate(f);
        } else if (key == world_binary::KEY_WATER_ANIM_RATE && body.Read_F32(f)) {
            w.WaterAnimRate = f;
            SetWaterAnimRate(f);
        } else if (key == world_binary::KEY_TEXTURE) {
            // One byte less than the buffer is offered, which leaves room for the terminator.
            body.Read_String(w.WaterTexture, sizeof w.WaterTexture - 1);
        }
    }
}

// Returns a new sky for the caller to hold, or null when the record is bad or asks for none. The
// two names are written straight into the world as they are read.
Sky_Class *Binary_World_Reader::Sky(Byte_Cursor &in)
{
    Byte_Cursor body(nullptr, 0);
    if (!world_binary::Open_Checked(in, body))
        return nullptr;
    uint32_t key = 0;
    while (body.Read_U32(key) && key != ANN_KEY_END) {
        if (key == world_binary::KEY_TEXTURE)
            body.Read_String(w.SkyTexture, sizeof w.SkyTexture - 1);
        else if (key == world_binary::KEY_GEOMETRY)
            body.Read_String(w.SkyGeometry, sizeof w.SkyGeometry - 1);
    }
    // Only the first four letters are compared, so any geometry name that starts with "none" means
    // no sky. The name is not cleared beforehand: a record without a geometry key uses the one the
    // world already holds.
    if (body.Failed() || w.SkyGeometry[0] == '\0' || strncmp(w.SkyGeometry, "none", 4) == 0)
        return nullptr;
    // The size uses the clipping distance as it stands now, so a world status record has to come
    // before the sky record to affect it.
    return new Sky_Class(w.SkyGeometry, w.SkyTexture, w.ClippingDistance - world_binary::SKY_INSIDE_CLIPPING);
}

// This record is a bare name with no checksum or length. True means a terrain object was put in
// place, even if its file could not be read; the caller then starts the tactics.
bool Binary_World_Reader::Terrain_Record(Byte_Cursor &in)
{
    char name[world_binary::NAME_LENGTH + 1];
    if (!in.Read_String(name, world_binary::NAME_LENGTH) || strcmp(name, "none") == 0)
        return false;
    // The old terrain goes before the global pointer is overwritten, since afterwards it could not
    // be reached through that pointer.
    w.Remove_Terrain();
    Terrain = new CTerrain;
    Terrain->Set_Name(Make_File_Name(w.Config ? w.Config->GetTerrainsPath() : nullptr, name));
    // A failed load is logged but does not stop the steps below: the terrain object still becomes
    // the current one and joins the dynamic list.
    if (!Terrain->Load())
        mt7_log(MT7_LOG_ERROR, "terrain %s could not be read", Terrain->Name);
    Terrain->Add_Ref();
    Global_Dynamic_List->Append(Terrain);
    return true;
}

// Applies the project and world script in the order the record gives them, then restores the saved
// globals. The project has to come first, because the world script is linked to whichever project
// exists when its key is read.
void Binary_World_Reader::Scripting(Byte_Cursor &in)
{
    Byte_Cursor body(nullptr, 0);
    if (world_binary::Open_Checked(in, body)) {
        uint32_t key = 0;
        char name[LEXICAL_STRING_SIZE];
        while (body.Read_U32(key) && key != ANN_KEY_END) {
            if (key != world_binary::KEY_SCRIPT_PROJECT && key != world_binary::KEY_SCRIPT_LIBRARY &&
                key != world_binary::KEY_SCRIPT_FILE)
                continue;
            // The string is read before the other tests so that the cursor passes it in every
            // case. A library name is read for that reason alone, and without Brains no name is
            // used.
            if (!body.Read_String(name, sizeof name - 1) || !w.Brains || key == world_binary::KEY_SCRIPT_LIBRARY)
                continue;
            if (key == world_binary::KEY_SCRIPT_PROJECT) {
                // A second project key replaces the first, whose reference is given up here.
                if (w.Brains->project)
                    w.Brains->project->Release();
                w.Brains->project = new Base_Project_Class(name);
                w.Brains->project->Load();
                continue;
            }
            // The earlier world script is released before its pointer is replaced, so at most one
            // is held.
            if (w.Brains->worldScript)
                w.Brains->worldScript->Release();
            Script_Class *script = new Script_Class(name);
            w.Brains->worldScript = script;
            script->Load();
            // The link is made after the script is loaded and before its stack is set up;
            // Player_Script keeps the same order between linking and stack.
            if (w.Brains->project)
                w.Brains->project->Add_Master_Reference(script);
            else
                mt7_log(MT7_LOG_ERROR, "%s: a world script before its project is not linked", name);
            script->Initialize_Stack();
        }
    }
    // A resumed mission's script globals, whether or not the record applied.
    // Read no further than the state block's end.
    if (const char *globals = State_At(scriptGlobals))
        if (w.Brains && w.Brains->project)
            w.Brains->project->LoadGlobalDataSegments(globals, static_cast<uint32_t>(state.size() - scriptGlobals));
}

// The team, mode and automatic-squad values carry over from one team
// record to the next; the end key stores that team's configuration.
void Binary_World_Reader::Team(Byte_Cursor &in, ai_team_config_struct &config)
{
    // The record has no checksum or length, so its keys are read straight from the main cursor.
    // Key 103 gives team 4 (103 - 99), and key 225 gives mode 1 (225 - 224).
    uint32_t key = 0;
    in.Read_U32(key);   // ignored
    while (in.Read_U32(key) && key != ANN_KEY_END) {
        if (key >= world_binary::KEY_NO_TEAM && key <= world_binary::KEY_TEAM_8)
            config.team = key - world_binary::KEY_NO_TEAM;
        else if (key >= world_binary::KEY_OFFENSIVE && key <= world_binary::KEY_REACTIVE)
            config.mode = key - world_binary::KEY_OFFENSIVE;
        else if (key == world_binary::KEY_AUTO_SQUAD)
            config.autoSquad = true;
    }
    // A record cut off by the end of the block is not stored, though the values it set stay in the
    // caller's structure.
    if (!in.Failed())
        w.SetTeamConfiguration(&config);
}

void Binary_World_Reader::Draw_Load_Screen(size_t done)
{
    // Progress is the cursor's byte position against the size of the main block, so the header and
    // definition tables already count as done at the first drawing.
    w.Draw_Timed_Load_Screen(static_cast<int>(data.block.size()), static_cast<int>(done));
    sinceDrawing = 0;
}

// The header's player script becomes the script of the player's unit of
// the front end's squads.
void Binary_World_Reader::Player_Script()
{
    // Does nothing without a player's unit or when the header names no script. It must therefore
    // run after Load_Shell_Units.
    if (!w.UserEntity || !playerScript[0])
        return;
    w.UserEntity->Set_Script(playerScript);
    Script_Class *script = w.UserEntity->GetScript();
    if (!script)
        return;
    if (w.Brains && w.Brains->project)
        w.Brains->project->Add_Master_Reference(script);
    script->Initialize_Stack();
    // The unit is given to Brains last, when its script is linked and its stack is ready.
    if (w.Brains)
        w.Brains->AddEntity(w.UserEntity);
}

Binary_World_Data::~Binary_World_Data()
{
    // Withdraws the weapon records that Read_Tables registered from this block. The destructor's
    // body runs before the members are destroyed, so the block's address and size are still valid
    // here.
    Weapon_Records_Remove(block.data(), block.size());
}

// The weapon and entity definitions: each a size and that many bytes
// inside the block.
bool Binary_World_Reader::Read_Tables(Byte_Cursor &in)
{
    // Expects the cursor just after the player script and leaves it at the first record tag. False
    // means a table does not fit; entries added before that point stay in the lists.
    uint32_t count = 0, size = 0;
    // Every entry takes at least its four-byte size word, so a count too large for the rest of the
    // block is refused before the loop starts.
    if (!in.Read_U32(count) || !in.Has(count, 4))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t *at = in.Read_U32(size) ? in.Take(size) : nullptr;
        if (!at)
            return false;
        // The table points into the block and copies nothing, so the block must not be resized or
        // freed while the definitions are in use.
        data.weapons.push_back(const_cast<char *>(reinterpret_cast<const char *>(at)));
        // The weapon reader stops at the record's end.
        Weapon_Records_Add(reinterpret_cast<const char *>(at), size);
    }
    // The null marks the end for users of the table, which get no count with it. A file without
    // weapons still gives a table holding just this null.
    data.weapons.push_back(nullptr);
    if (!in.Read_U32(count) || !in.Has(count, 4))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t *at = in.Read_U32(size) ? in.Take(size) : nullptr;
        if (!at || size > 0x7FFFFFFF)
            return false;
        // The two lists grow together: the same index gives a definition and its size, and object
        // records name definitions by that index.
        data.entities.push_back(const_cast<char *>(reinterpret_cast<const char *>(at)));
        data.entitySizes.push_back(static_cast<int>(size));
    }
    return true;
}

// Reads the file, checks it, runs through the tagged records and hands the results to Finish_Load.
// A missing name or file returns at once; a damaged file goes on to Finish_Load with no sky and no
// units.
bool CWorld::LoadANNFile(char *name, bool fullPath)
{
    // As the text loader starts, tactics pending, and no loading screen of
    // an earlier load.
    Start_Load();
    delete LoadScreen;
    LoadScreen = nullptr;
    // Deleting the old data withdraws its weapon records and ends the life of every definition
    // pointer into its block. This happens before the name is checked, so a failed call does not
    // keep the previous world's tables.
    delete Binary;
    Binary = new Binary_World_Data;
    Binary_World_Reader reader(*this, *Binary);

    if (!name) {
        mt7_log(MT7_LOG_ERROR, "no world specified");
        return false;
    }
    const char *path = name;
    if (!fullPath) {
        // The path is set first because Make_File_Name is then given the bare name only.
        if (Config && Config->GetMissionsPath())
            Set_Path(Config->GetMissionsPath());
        path = Make_File_Name(name);
    }
    FILE *file = fopen(path, "rb");
    if (!file) {
        mt7_log(MT7_LOG_ERROR, "could not find world file %s", name);
        return false;
    }

    // The checksum and S, then the main block (S counting its own word) and
    // the state block of a resumed mission.
    // Every length the file gives is held to what the file holds.
    long fileLength = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    rewind(file);
    uint8_t head[8];
    bool whole = fileLength >= 8 && fread(head, 1, 8, file) == 8;
    Byte_Cursor header(head, 8);
    uint32_t checksum = 0, size = 0;
    header.Read_U32(checksum);
    header.Read_U32(size);
    // The size counts from file offset 4, so it must reach at least to the player script at 32,
    // which makes 28 the least. A file of 1000 bytes allows at most 996. The upper limit keeps
    // later casts to int in range.
    whole = whole && size >= ANN_OFFSET_PLAYER_SCRIPT - ANN_OFFSET_SIZE && size <= fileLength - 4 && size < 0x40000000u;
    uint32_t stateLength = 0;
    if (whole) {
        Binary->block.resize(size);
        // The size word was already read with the header. It is put back because the checksum
        // covers it and because block offsets are file offsets less 4.
        memcpy(Binary->block.data(), head + 4, 4);
        whole = fread(Binary->block.data() + 4, 1, size - 4, file) == size - 4;
    }
    // The cursor looks directly into the block, which keeps its size from here on.
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(Binary->block.data()), Binary->block.size());
    if (whole) {
        // File offset 12 becomes block offset 8. The words are then read in sequence, so the order
        // of the reads below is the order in the file.
        in.Seek(ANN_OFFSET_SCRIPT_GLOBALS - ANN_OFFSET_SIZE);
        uint32_t ignored = 0;
        in.Read_U32(reader.scriptGlobals);
        in.Read_U32(reader.squadState);
        in.Read_U32(ignored);
        in.Read_U32(reader.objectives);
        in.Read_U32(stateLength);
        // The script name follows the state length directly. The state block may take only what is
        // left of the file: 1000 bytes with a main block of 900 leave at most 96.
        whole = in.Read_String(reader.playerScript, world_binary::NAME_LENGTH) && stateLength <= fileLength - 4 - size;
    }
    if (whole && stateLength != 0) {
        reader.state.resize(stateLength);
        whole = fread(reader.state.data(), 1, stateLength, file) == stateLength;
        // Units keep their saved states when they enter the world.
        BinaryWorldLoaded = whole;
    }
    fclose(file);
    if (!whole)
        mt7_log(MT7_LOG_ERROR, "%s: the world file is damaged or cut short", name);
    Binary->stateLength = reader.state.size();
    // The object, path, surface and spawner loaders read up to this limit; Load_Object refuses to
    // work while it is null.
    Binary->recordEnd = Binary->block.data() + Binary->block.size();

    // A damaged file reads nothing: the missing sky refuses it below.
    const bool checked =
        whole && dp_crc32(reinterpret_cast<const uint8_t *>(Binary->block.data()), static_cast<int>(size)) == checksum;
    if (whole && !checked)
        mt7_log(MT7_LOG_ERROR, "%s: the world file fails its checksum", name);
    // The cursor already stands behind the player script, where the tables begin, so nothing may
    // move it between the header reads and this call.
    bool tablesRead = checked && reader.Read_Tables(in);
    if (checked && !tablesRead)
        mt7_log(MT7_LOG_ERROR, "%s: the world's definitions do not fit in the file", name);
    // The argument is 1 for a new mission and 0 when there is a state block to resume from.
    if (tablesRead && Brains)
        Brains->ResetStates(reader.state.empty() ? 1 : 0);

    Sky_Class *sky = nullptr;
    // Collects the units as they are registered; Finish_Load receives the whole list.
    Object_List registered;
    // Tactics start once, at the first terrain or object record to come along. The flag is dropped
    // before the work so that later records return at once.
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
    // Kept outside the loop because its values pass from one team record to the next.
    ai_team_config_struct team{0, 0, false};
    uint32_t tag = 0;
    // Runs only when both tables were read. It ends at tag 0 or when the cursor fails, and any
    // record reader can bring that about by seeking past the end.
    while (tablesRead && in.Read_U32(tag) && tag != ANN_TAG_END) {
        if (reader.sinceDrawing > world_binary::LOAD_SCREEN_INTERVAL && MainCamera)
            reader.Draw_Load_Screen(in.Position());
        // Records are not frames: the load screen's pace comes from the
        // clock, and no record waits out the frame-rate cap.
        Timer.Update_Timer_Uncapped();
        reader.sinceDrawing += Timer.Time_Step();
        switch (tag) {
        case ANN_TAG_MISSION: {
            uint32_t ignored = 0;
            in.Read_String(Binary->missionTitle, sizeof Binary->missionTitle - 1);
            in.Read_String(Binary->missionText, sizeof Binary->missionText - 1);
            in.Skip(world_binary::MISSION_SKIPPED);
            in.Read_U32(Binary->missionNumber);
            // Read only to move the cursor past the word.
            in.Read_U32(ignored);
            break;
        }
        case ANN_TAG_WORLD_STATUS: reader.World_Status(in); break;
        case ANN_TAG_WATER: reader.Water(in); break;
        case ANN_TAG_SKY:
            if (Sky_Class *made = reader.Sky(in)) {
                // If the file holds several sky records, the last one that yields a sky is passed
                // to Finish_Load.
                if (sky)
                    sky->Release();
                sky = made;
                sky->Add_Ref();
                Global_Dynamic_List->Append(sky);
            }
            break;
        case ANN_TAG_TERRAIN:
            if (reader.Terrain_Record(in))
                Start_Tactics();
            break;
        case ANN_TAG_SCRIPTING: reader.Scripting(in); break;
        case ANN_TAG_USER_OBJECT:
            if (Transfer && Config && Config->GetGearFileName() && Config->GetGearFileName()[0]) {
                // A mission the front end launched: its squads stand in for
                // the file's player, whose record is passed over by its length.
                Default_Terrain();
                Start_Tactics();
                uint32_t word = 0, length = 0;
                // Passes the two state offsets and the checksum, the same words Load_Object reads
                // ahead of the length.
                in.Read_U32(word);
                in.Read_U32(word);
                in.Read_U32(word);
                // The length counts its own word, already read: a length of 100 skips 96 more
                // bytes.
                if (in.Read_U32(length) && length >= 4)
                    in.Skip(length - 4);
                // Null when nothing was saved; the end pointer passed below is then null as well.
                char *squadStates = reader.State_At(reader.squadState);
                Load_Shell_Units(&registered, squadStates,
                                 squadStates ? reader.state.data() + reader.state.size() : nullptr);
                reader.Player_Script();
                break;
            }
            // fall through
        case ANN_TAG_OBJECT: {
            // Objects need ground and tactics before they are built, so both are seen to here in
            // case no terrain record came first.
            Default_Terrain();
            Start_Tactics();
            const bool player = tag == ANN_TAG_USER_OBJECT;
            char *cursor = const_cast<char *>(reinterpret_cast<const char *>(in.Here()));
            char *start = cursor;
            Entity_Class *unit = Load_Object(&cursor, player, reader.state.empty() ? nullptr : reader.state.data());
            // Load_Object moves its own pointer, and the main cursor follows by the same distance.
            // A record that overruns moves the pointer to the block's end, so the next tag read
            // fails and the loop stops.
            in.Skip(static_cast<size_t>(cursor - start));
            // The unit may be null: Load_Object returns nothing for trees as well as for skipped
            // records.
            Register_Loaded_Unit(unit, player, registered);
            break;
        }
        case ANN_TAG_PATH: {
            char *cursor = const_cast<char *>(reinterpret_cast<const char *>(in.Here()));
            char *start = cursor;
            UserPath *path = LoadPath(&cursor, Binary->recordEnd);
            in.Skip(static_cast<size_t>(cursor - start));
            if (path) {
                path->Add_Ref();
                Global_Paths_List->Append(path);
                // This gives back the reference taken before the append, so the pair keeps the
                // path alive through the call without changing the count.
                path->Release();
            }
            break;
        }
        case ANN_TAG_SURFACES: {
            // The table's reader leaves a block that does not check where it
            // was: the block is passed over by its length.
            const char *cursor = reinterpret_cast<const char *>(in.Here());
            const char *start = cursor;
            if (SurfaceTable && SurfaceTable->Load(&cursor, Binary->recordEnd)) {
                in.Skip(static_cast<size_t>(cursor - start));
            } else {
                Byte_Cursor skip(nullptr, 0);
                // The body is not used; the call is made for its effect on the cursor.
                world_binary::Open_Checked(in, skip);
            }
            break;
        }
        case ANN_TAG_TEAM_CONFIG: reader.Team(in, team); break;
        case ANN_TAG_SPAWNERS: {
            // The body has no length of its own: without a manager to read
            // it the records after it cannot be found.
            if (!Fountains) {
                // Fails the cursor on purpose, which ends the loop and logs that the rest is not
                // read.
                in.Seek(in.Size() + 1);
                break;
            }
            std::vector<char *> &definitions = Binary->entities;
            // Empty entity lists are passed as null. The weapon list needs no such test, since
            // Read_Tables has put at least its closing null there.
            Fountains->SetBinaryBuffers(definitions.empty() ? nullptr : definitions.data(),
                                        Binary->entitySizes.empty() ? nullptr : Binary->entitySizes.data(),
                                        static_cast<unsigned>(definitions.size()), Binary->weapons.data(), 0,
                                        GetWeaponMasterTable());
            char *cursor = const_cast<char *>(reinterpret_cast<const char *>(in.Here()));
            char *start = cursor;
            Fountains->Load(&cursor, Binary->recordEnd);
            in.Skip(static_cast<size_t>(cursor - start));
            break;
        }
        case ANN_TAG_MESSAGES: {
            char message[world_binary::NAME_LENGTH + 1];
            if (in.Read_String(message, world_binary::NAME_LENGTH))
                LoadUserText(message);
            break;
        }
        default: break;   // tags without a payload
        }
    }
    if (in.Failed())
        mt7_log(MT7_LOG_ERROR, "%s: a record runs past the end of the world file; the rest is not read", name);
    // Ends the use of the block as a source of records; the definitions in it stay available.
    Binary->recordEnd = nullptr;

    // The end of the load, as the text form's, without its squad file.
    if (!Finish_Load(name, sky, registered, false))
        return false;

    // A resumed mission's compass check points, then its objectives.
    if (char *saved = reader.State_At(reader.objectives)) {
        // Bytes taken up by the check points, which is where the objectives begin. Without a
        // compass it stays 0 and the objectives are read from the start of the saved part.
        int used = 0;
        CFireControl *panel = UserEntity ? UserEntity->GetFireControlPanel() : nullptr;
        if (panel && panel->GetCompass())
            used = panel->GetCompass()->LoadCheckPoints(saved, reader.state.size() - reader.objectives);
        // A negative count or one that uses everything up leaves no objectives to read. With 600
        // bytes saved and 40 used, the console gets the remaining 560.
        if (Console && used >= 0 && static_cast<size_t>(used) < reader.state.size() - reader.objectives)
            Console->LoadUserObjectives(saved + used, reader.state.size() - reader.objectives - used);
    }
    return true;
}

bool CWorld::SaveANNFile(char *)
{
    return false;
}

int CWorld::GetEntityDefinitionCount() const
{
    // Zero until a binary world has been loaded, which makes the two lookups below refuse every
    // index.
    return Binary ? static_cast<int>(Binary->entities.size()) : 0;
}

char *CWorld::GetEntityDefinition(int i) const
{
    // The pointer leads into the world's main block and is good until the next binary load
    // replaces it.
    return i >= 0 && i < GetEntityDefinitionCount() ? Binary->entities[static_cast<size_t>(i)] : nullptr;
}

int CWorld::GetEntityDefinitionSize(int i) const
{
    return i >= 0 && i < GetEntityDefinitionCount() ? Binary->entitySizes[static_cast<size_t>(i)] : 0;
}

char **CWorld::GetWeaponDefinitionTable() const
{
    // Null when no table was read; otherwise the list ends with a null entry.
    return Binary && !Binary->weapons.empty() ? Binary->weapons.data() : nullptr;
}
