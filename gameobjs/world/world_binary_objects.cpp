// The object records of the binary world file: the same objects as the
// text world's object blocks, built from the definitions the file carries
// (the entity definition table by index, with the weapon definition table),
// and, for a resumed mission, restored from their saved state.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "gameobjs/entity/bridge.h"
#include "gameobjs/entity/building.h"
#include "gameobjs/world/capture_flag.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/fence.h"
#include "gameobjs/entity/ghost.h"
#include "gameobjs/world/path_object.h"
#include "gameobjs/entity/tree_object.h"
#include "gameobjs/vehicles/vehicle_factory.h"
#include "gameobjs/world/world.h"
#include "gameobjs/world/world_binary.h"
#include "host/data_transfer.h"
#include "host/mt7_log.h"
#include "math3d/quat.h"
#include "render/camera.h"
#include "render/light.h"
#include "util/byte_cursor.h"
#include "util/dp_crc32.h"
#include "util/fileio.h"

namespace world_binary_objects {

// The PROP values are tags inside an object's body, while the KIND values appear as a word within
// its definition property. The spawn kinds 86 to 89 and the teams 99 to 107 are used as ranges and
// must stay consecutive.
enum {
    PROP_DEFINITION = 60,
    PROP_WORLD_STATE = 61,
    PROP_NAME = 62,
    PROP_QUATERNION = 66,
    PROP_LIGHT = 67,
    PROP_SCRIPT = 161,
    PROP_WALKABLE_GRAPH = 335,
    KIND_TREE = 71,
    KIND_BIPED = 72,
    KIND_FRAME = 83,
    KIND_SPAWN_TEAM_1 = 86,
    KIND_SPAWN_TEAM_4 = 89,
    KIND_GHOST = 317,
    KIND_SPAWN_SQUADMATE = 353,
    TEAM_NONE = 99,
    TEAM_8 = 107,
};

const size_t NAME_LENGTH = 127;
const double DEGREES_TO_RADIANS = 0.01745329;

// The name each kind's object is built under (the file's definitions have
// no file names).
struct Kind_Literal {
    int kind;
    const char *name;
};
// Searched by kind, so the order of the entries does not matter. Several kinds share a name, as
// 76, 325, 355 and 356 do with "Building"; what sets them apart is the constructor call, not the
// name.
const Kind_Literal KIND_LITERALS[] = {
    {72, "Biped"},       {73, "Ammo"},         {74, "Repair"},        {75, "Turret"},     {76, "Building"},
    {325, "Building"},   {355, "Building"},    {356, "Building"},     {78, "Jeep"},       {79, "Hover"},
    {80, "Infan"},       {81, "Mount"},        {82, "ChickenWalker"}, {83, "Biped"},      {85, "Plane"},
    {97, "PlaneNoColl"}, {93, "SpaceShip"},    {86, "Spawn"},         {87, "Spawn"},      {88, "Spawn"},
    {89, "Spawn"},       {353, "Spawn"},       {90, "Big"},           {95, "Big"},        {96, "Elevator"},
    {98, "Flag"},        {317, "Ghost"},       {318, "PathObj"},      {319, "Bridge"},    {326, "CommArray"},
    {327, "GuardTower"}, {328, "GearStorage"}, {329, "Headquarters"}, {336, "ElecFence"},
};

// Every kind is built now, as by the text factory.
const int BINARY_UNBUILT_KINDS[] = {0};
const int KIND_ELEVATOR = 96;
const int KIND_FLAG = 98;
const int KIND_PATHED = 318;

const char *Literal_Of(int kind)
{
    for (const Kind_Literal &k : KIND_LITERALS)
        if (k.kind == kind)
            return k.name;
    // A kind missing from the table still gets a usable name, matching the plain entity that
    // Load_Object builds for kinds it does not know.
    return "Entity";
}

bool Is_Team_Spawn_Kind(int kind)
{
    // Covers 86 to 89 only. The squadmate spawn, 353, lies outside the range and is tested
    // separately by the caller.
    return kind >= KIND_SPAWN_TEAM_1 && kind <= KIND_SPAWN_TEAM_4;
}

// What one object record says.
struct Object_Record {
    bool defined = false;
    int kind = 0;
    // The value -1 matches no table entry, so a record left with it is skipped when the definition
    // is looked up.
    int definition = -1;
    int team = 0;
    double position[3] = {0, 0, 0};
    // Held in degrees as read; Load_Object turns them into radians just before placing the unit.
    double rotation[3] = {0, 0, 0};
    // In the order w, x, y, z, starting as no rotation.
    double quaternion[4] = {1, 0, 0, 0};
    // Decides which rotation counts: when set, Record_Placement uses the quaternion and ignores
    // the three angles.
    bool hasQuaternion = false;
    char name[NAME_LENGTH + 1] = "";
    bool hasLight = false;
    uint32_t colour[3] = {0, 0, 0};
    float lightValues[7] = {};          // radius, start, on, off, inner, outer, intensity
    // Each counts as on only when it is exactly 1.
    uint32_t switches[3] = {0, 0, 0};   // spot, animate, rotate
    char script[NAME_LENGTH + 1] = "";
    char walkable[NAME_LENGTH + 1] = "";
};

bool Read_Doubles(Byte_Cursor &in, double *out, int count)
{
    // Stops at the first failed read; the values before it are stored and the rest keep what they
    // held.
    for (int i = 0; i < count; ++i)
        if (!in.Read_F64(out[i]))
            return false;
    return true;
}

// The properties up to the end tag; a tree's definition ends the record
// after its placement. False when the properties run past the record.
bool Read_Properties(Byte_Cursor &in, Object_Record &r)
{
    uint32_t tag = 0, word = 0;
    while (in.Read_U32(tag) && tag != ANN_KEY_END) {
        switch (tag) {
        case PROP_DEFINITION: {
            uint32_t kind = 0, definition = 0;
            in.Read_U32(word);
            in.Read_U32(kind);
            in.Read_U32(definition);
            // A second definition is ignored, but its words are still read so that the next
            // property starts in the right place.
            const bool first = !r.defined;
            if (!first) {
                mt7_log(MT7_LOG_ERROR, "an object has two definitions: the second is ignored");
            } else {
                r.defined = true;
                r.kind = static_cast<int>(kind);
                // An index too large for an int becomes -1, which the definition lookup refuses.
                r.definition = definition > 0x7FFFFFFF ? -1 : static_cast<int>(definition);
            }
            // Tests the kind just read, not the one kept in the record, because the layout of the
            // words that follow depends on this definition.
            if (kind == KIND_TREE) {
                // The three angles are read only to pass over them; a tree is turned by its
                // quaternion.
                double rotation[3];
                for (int i = 0; i < 4; ++i)
                    in.Read_U32(word);
                Read_Doubles(in, r.position, 3);
                Read_Doubles(in, rotation, 3);
                in.Read_U32(word);
                Read_Doubles(in, r.quaternion, 4);
                r.hasQuaternion = true;
                in.Read_U32(word);
                in.Read_U32(word);
                // A tree's record has no end tag to look for, so the method returns from here.
                return !in.Failed();
            }
            in.Read_U32(word);
            // The team is optional: a word from 99 to 107 is a team, so 103 gives team 4, and one
            // more word follows it. Any other value was itself that last word.
            if (word >= TEAM_NONE && word <= TEAM_8) {
                if (first)
                    r.team = static_cast<int>(word - TEAM_NONE);
                in.Read_U32(word);
            }
            break;
        }
        case PROP_WORLD_STATE:
            in.Read_U32(word);
            Read_Doubles(in, r.position, 3);
            Read_Doubles(in, r.rotation, 3);
            // The word after the angles either announces a quaternion, followed by one more word,
            // or is itself the last word of the property.
            if (in.Read_U32(word) && word == PROP_QUATERNION) {
                r.hasQuaternion = Read_Doubles(in, r.quaternion, 4);
                in.Read_U32(word);
            }
            break;
        case PROP_NAME: in.Read_String(r.name, NAME_LENGTH); break;
        case PROP_LIGHT:
            in.Read_U32(word);
            for (uint32_t &c : r.colour)
                in.Read_U32(c);
            for (float &v : r.lightValues)
                in.Read_F32(v);
            for (uint32_t &s : r.switches)
                in.Read_U32(s);
            in.Read_U32(word);
            // The light counts only if all its words were there, so Make_Light does not work from
            // a partly read set.
            r.hasLight = !in.Failed();
            break;
        case PROP_SCRIPT: in.Read_String(r.script, NAME_LENGTH); break;
        case PROP_WALKABLE_GRAPH: in.Read_String(r.walkable, NAME_LENGTH); break;
        default: break;
        }
    }
    // Reached at the end tag or when the body runs out; only the first counts as success.
    return !in.Failed();
}

// The light of a record, named "spot" or "bulb".
CSpherical_Light *Make_Light(const Object_Record &r)
{
    const float *v = r.lightValues;
    // The file gives the full cone angle in degrees and the light wants the cosine of half of it:
    // 90 degrees gives cos 45, about 0.707.
    const float umbra = static_cast<float>(std::cos(v[4] * 0.5 * DEGREES_TO_RADIANS));
    const float penumbra = static_cast<float>(std::cos(v[5] * 0.5 * DEGREES_TO_RADIANS));
    const bool spot = r.switches[0] == 1;
    CSpherical_Light *light;
    if (spot) {
        CSpot_Light *s = new CSpot_Light("spot", nullptr, v[0], 1.0f, umbra, penumbra);
        // Called after the constructor has been given both cone cosines.
        s->ComputeFallofFactor();
        light = s;
    } else {
        light = new CSpherical_Light("bulb", nullptr, v[0], 1.0f);
    }
    // Only the low byte of each colour word is kept.
    light->Set_Color(static_cast<uint8_t>(r.colour[0]), static_cast<uint8_t>(r.colour[1]),
                     static_cast<uint8_t>(r.colour[2]));
    // The block is filled the same way for both sorts of light, so a bulb carries cone values too,
    // with its Spot flag off.
    LIGHT_PARAMETERS &p = light->Block;
    p.Intensity = v[6];
    p.Spot = spot;
    p.Umbra_Cos = umbra;
    p.Penumbra_Cos = penumbra;
    p.Animated = r.switches[1] == 1;
    p.Start_Time = v[1];
    p.On_Time = v[2];
    p.Off_Time = v[3];
    p.Rotating = r.switches[2] == 1;
    return light;
}

Quaternion_Class Normalised(const double *q)
{
    // Scales to unit length: (2, 0, 0, 0) becomes (1, 0, 0, 0). A length that is zero, infinite or
    // not a number gives no rotation instead of a division that would spoil the matrix.
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    return length > 0 && std::isfinite(length)
               ? Quaternion_Class(q[0] / length, q[1] / length, q[2] / length, q[3] / length)
               : Quaternion_Class(1, 0, 0, 0);
}

Matrix_3D_Class Record_Placement(const Object_Record &r)
{
    const Vector_3D_Class position(r.position[0], r.position[1], r.position[2]);
    // The angles must be in radians by now; Load_Object converts them before it calls this.
    if (!r.hasQuaternion)
        return Matrix_3D_Class(r.rotation[0], r.rotation[1], r.rotation[2], position);
    // The position is held in the right-hand matrix together with the z and y axes, and the
    // quaternion's matrix is applied from the left. The order of the product matters.
    return Normalised(r.quaternion).Get_Matrix() *
           Matrix_3D_Class(position, Vector_3D_Class(0, 0, 1), Vector_3D_Class(0, 1, 0));
}

// A scenery kind's unit over a definition, or null for another kind.
Entity_Class *Make_Binary_Scenery(int kind, char *name, char *definition, char **weapons)
{
    switch (kind) {
    case 73: return new Ammo_Dump_Class(name, definition, weapons);
    case 74: return new Repair_Bay_Class(name, definition, weapons);
    // The second argument, 0 to 3, is what tells the four building kinds apart.
    case 76: return new Building_Class(name, 0, definition, weapons);
    case 325: return new Building_Class(name, 1, definition, weapons);
    case 355: return new Building_Class(name, 2, definition, weapons);
    case 356: return new Building_Class(name, 3, definition, weapons);
    case 319: return new Bridge_Class(name, definition, weapons);
    case 326: return new Comm_Array_Class(name, definition, weapons);
    case 327: return new Guard_Tower_Class(name, definition, weapons);
    case 328: return new Gear_Storage_Class(name, definition, weapons);
    case 329: return new Headquarters_Class(name, definition, weapons);
    case 336: return new ElectricFence(name, false, definition, weapons);
    // Null tells Load_Object to fall back on a plain entity.
    default: return nullptr;
    }
}

}   // namespace world_binary_objects

// Builds the unit of one object record and moves the caller's cursor past that record. Null is
// returned both for a skipped record and for a tree, which has no unit to register.
Entity_Class *CWorld::Load_Object(char **cursor, bool player, char *stateBlock)
{
    if (!cursor || !*cursor || !Binary || !Binary->recordEnd || *cursor > Binary->recordEnd)
        return nullptr;
    const char *end = Binary->recordEnd;
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(*cursor), static_cast<size_t>(end - *cursor));
    // Both offsets point into the state block, and a negative one means nothing was saved. They
    // and the checksum stand in front of the counted part, so the checksum does not cover them.
    int32_t stateOffset = -1, scriptOffset = -1;
    uint32_t checksum = 0, length = 0;
    in.Read_I32(stateOffset);
    in.Read_I32(scriptOffset);
    in.Read_U32(checksum);
    const uint8_t *counted = in.Here();
    // The length counts from its own word, and a length below 8 could not hold that word and the
    // one after it.
    if (!in.Read_U32(length) || length < 8 || length - 4 > in.Left()) {
        // The cursor goes to the block's end because, without a usable length, no later record can
        // be found.
        mt7_log(MT7_LOG_ERROR, "an object record runs past the end of the world file");
        *cursor = const_cast<char *>(end);
        return nullptr;
    }
    *cursor = const_cast<char *>(reinterpret_cast<const char *>(counted)) + length;
    // The caller's cursor is already past the record, so this and the later refusals skip one
    // object and the load goes on.
    if (dp_crc32(counted, static_cast<int>(length)) != checksum) {
        mt7_log(MT7_LOG_ERROR, "an object record fails its check; skipped");
        return nullptr;
    }
    // The body starts after the length and one unused word.
    Byte_Cursor body(counted + 8, length - 8);
    world_binary_objects::Object_Record r;
    if (!world_binary_objects::Read_Properties(body, r)) {
        mt7_log(MT7_LOG_ERROR, "an object record is malformed; skipped");
        return nullptr;
    }
    if (!r.defined) {
        mt7_log(MT7_LOG_ERROR, "an object without a definition is skipped");
        return nullptr;
    }
    char *definition = GetEntityDefinition(r.definition);
    char **weapons = GetWeaponDefinitionTable();
    if (!definition) {
        mt7_log(MT7_LOG_ERROR, "an object names definition %d, which the world file lacks; skipped", r.definition);
        return nullptr;
    }
    // The list holds just 0, so only kind 0 is refused here.
    for (int kind : world_binary_objects::BINARY_UNBUILT_KINDS)
        if (kind == r.kind) {
            mt7_log(MT7_LOG_ERROR, "objects of kind %d cannot be built yet; skipped", r.kind);
            return nullptr;
        }
    if (Config && Config->GetAsciiPath())
        Set_Path(Config->GetAsciiPath());
    // Lives until the method returns, so it covers every constructor below that is handed the
    // definition.
    Entity_Definition_Bound bound(definition, GetEntityDefinitionSize(r.definition));

    // A tree places one instance of the model cached for its definition.
    if (r.kind == world_binary_objects::KIND_TREE) {
        const Matrix_3D_Class m = world_binary_objects::Normalised(r.quaternion).Get_Matrix();
        // Takes the turn about the vertical axis from the matrix and brings it into the range from
        // zero to a full turn: -1.57 becomes about 4.71.
        double heading = std::atan2(-m.m[2][0], m.m[2][2]);
        if (heading < 0)
            heading += 6.2831853;
        if (!PolyMesh_Cache)
            return nullptr;
        char cacheName[32];
        // The cache name comes from the definition's index: every tree of definition 12 shares the
        // model "12Tree", so the model is built once however many trees use it.
        snprintf(cacheName, sizeof cacheName, "%dTree", r.definition);
        if (!PolyMesh_Cache->Find_Item(cacheName)) {
            Tree_Object_Class *made = new Tree_Object_Class(cacheName, definition, weapons);
            PolyMesh_Cache->Add_Item(made);
            // Gives up the maker's reference after the cache has the item; the tree is then
            // fetched through Use_Item like one that was already there.
            made->Release();
        }
        Tree_Object_Class *tree = PolyMesh_Cache->Use_Item(cacheName);
        Vector_3D_Class position(r.position[0], r.position[1], r.position[2]);
        tree->Load_Tree(cacheName, position, heading);
        // Pairs with Use_Item above.
        tree->Release();
        return nullptr;
    }

    // A local copy, since the constructors are given a writable name.
    char name[32];
    snprintf(name, sizeof name, "%s", world_binary_objects::Literal_Of(r.kind));
    Entity_Class *unit;
    if (r.kind == world_binary_objects::KIND_GHOST) {
        unit = new Ghost_Class(name, definition, weapons);
    } else if (r.kind == world_binary_objects::KIND_PATHED) {
        unit = new CPathObject(name, false, definition, weapons, nullptr);
    } else if (r.kind == world_binary_objects::KIND_ELEVATOR) {
        unit = new CElevator(name, false, definition, weapons, nullptr);
    } else if (r.kind == world_binary_objects::KIND_FLAG) {
        unit = new CFlag_Class(name, definition, weapons);
    } else if (world_binary_objects::Is_Team_Spawn_Kind(r.kind) ||
               r.kind == world_binary_objects::KIND_SPAWN_SQUADMATE) {
        // Kinds 86 to 89 become teams 1 to 4, and the squadmate spawn always gets team 1.
        CSpawn_Class *spawn = new CSpawn_Class(name, definition, weapons);
        spawn->spawnTeam = static_cast<int16_t>(world_binary_objects::Is_Team_Spawn_Kind(r.kind)
                                                    ? r.kind - world_binary_objects::KIND_SPAWN_TEAM_1 + 1
                                                    : 1);
        unit = spawn;
    } else if (Is_Vehicle_Kind(r.kind)) {
        // Vehicles alone are told at construction whether they are the player's.
        unit = Build_Vehicle(r.kind, name, player, definition, weapons);
        // A network game's gear record counts definitions from 1.
        if ((r.kind == world_binary_objects::KIND_BIPED || r.kind == world_binary_objects::KIND_FRAME) &&
            unit->GetGearStructure())
            unit->GetGearStructure()->chassisIndex = r.definition + 1;
    } else if (Entity_Class *scenery = world_binary_objects::Make_Binary_Scenery(r.kind, name, definition, weapons)) {
        unit = scenery;
    } else {
        // A kind that no branch knows still gets a unit, built from its definition alone.
        unit = new Entity_Class(name, false, definition, weapons);
    }

    // The script is set up before any saved state is read, because its saved data is loaded into
    // the script object further down.
    if (r.script[0]) {
        unit->Set_Script(r.script);
        Script_Class *script = unit->GetScript();
        if (Brains && Brains->project)
            Brains->project->Add_Master_Reference(script);
        script->Initialize_Stack();
    }
    // A resumed mission: the unit's saved state replaces its placement.
    const size_t stateLength = Binary->stateLength;
    if (stateBlock && stateOffset >= 0 && static_cast<size_t>(stateOffset) < stateLength) {
        // The player's saved state starts four bytes later than another unit's: offset 200 is read
        // from 204. The check below is needed because those four bytes may pass the end.
        size_t at = static_cast<size_t>(stateOffset) + (player ? 4 : 0);
        if (at <= stateLength) {
            dt_GearVariant variant;
            // Zeroed first, so that whatever LoadGame does not fill in reaches Load as zero.
            memset(static_cast<void *>(&variant), 0, sizeof variant);
            if (unit->LoadGame(stateBlock + at, static_cast<int>(stateLength - at), weapons, &variant) >= 0) {
                unit->Load(&variant, weapons);
                // The restored placement is copied back into the record, so that the one placement
                // step below serves both new and resumed units and does not overwrite the saved
                // position with the file's.
                Matrix_3D_Class transform = *unit->Get_Transform();
                const Quaternion_Class q = transform.Get_Quaternion();
                r.hasQuaternion = true;
                r.quaternion[0] = q.w;
                r.quaternion[1] = q.x;
                r.quaternion[2] = q.y;
                r.quaternion[3] = q.z;
                const Vector_3D_Class position = transform.Position();
                r.position[0] = position.x;
                r.position[1] = position.y;
                r.position[2] = position.z;
            } else {
                // The record's own placement then still applies, and the unit is kept.
                mt7_log(MT7_LOG_ERROR, "an object's saved state is cut short; not restored");
            }
        }
        // The script's block is read no further than the state block's end.
        if (stateBlock && unit->GetScript() && scriptOffset >= 0 && static_cast<size_t>(scriptOffset) < stateLength)
            unit->GetScript()->LoadStaticDataSegment(stateBlock + scriptOffset,
                                                     static_cast<uint32_t>(stateLength - scriptOffset));
    }

    // Harmless when a quaternion is set, as the angles are then not used.
    for (double &angle : r.rotation)
        angle *= world_binary_objects::DEGREES_TO_RADIANS;
    *unit->Get_Transform() = world_binary_objects::Record_Placement(r);

    // The light is made only for a record whose light property was read in full; otherwise
    // Finish_Object is given null.
    CSpherical_Light *light = r.hasLight ? world_binary_objects::Make_Light(r) : nullptr;
    return Finish_Object(unit, r.kind, r.team, r.name, light, r.walkable);
}
