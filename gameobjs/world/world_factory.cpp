// The world's object factory: one object block of a text world file read,
// its kind mapped to a class, the object built, placed and either handed
// back for registration or filed by the factory itself (lights). A kind
// whose class the game does not have yet is reported and skipped: that
// object is missing from the world, the load goes on.
#include "gameobjs/world/world.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "dynamics/principal_axes.h"
#include "gameobjs/entity/bridge.h"
#include "gameobjs/entity/building.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/fence.h"
#include "gameobjs/entity/ghost.h"
#include "gameobjs/entity/tree_object.h"
#include "gameobjs/vehicles/vehicle_factory.h"
#include "gameobjs/world/capture_flag.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/world/path_object.h"
#include "host/mt7_log.h"
#include "math3d/quat.h"
#include "models/walkable.h"
#include "render/camera.h"
#include "render/light.h"
#include "render/shadows.h"
#include "terrain/collision.h"
#include "terrain/terrain.h"
#include "terrain/zone.h"
#include "util/fileio.h"
#include "util/state_keywords.h"

namespace {

enum {
    TOKEN_DEFINITION = 60,
    TOKEN_WORLD_STATE = 61,
    TOKEN_OBJECT_NAME = 62,
    TOKEN_QUATERNION = 66,
    TOKEN_LIGHT = 67,
    TOKEN_TREE = 71,
    TOKEN_FRAME = 83,
    TOKEN_SPAWN_TEAM_1 = 86,
    TOKEN_SPAWN_TEAM_4 = 89,
    TOKEN_BIG = 90,
    TOKEN_VEDEDERA = 95,
    TOKEN_NO_TEAM = 99,
    TOKEN_TEAM_1 = 100,
    TOKEN_TEAM_8 = 107,
    WORLD_FACTORY_TOKEN_SCRIPT_FILE = 161,
    TOKEN_GHOST = 317,
    TOKEN_SPAWN_SQUADMATE = 353,
    TOKEN_FLAG = 98,
    TOKEN_ELEVATOR = 96,
    TOKEN_PATHED = 318,
    TOKEN_NO_COLLISION = 354,
    TOKEN_WALKABLE_GRAPH = 335,
    // Scenery.
    TOKEN_AMMO_DUMP = 73,
    TOKEN_REPAIR_BAY = 74,
    TOKEN_BUILDING = 76,
    TOKEN_BRIDGE = 319,
    TOKEN_BUILDING_NO_SMOKE = 325,
    TOKEN_COMM_ARRAY = 326,
    TOKEN_GUARD_TOWER = 327,
    TOKEN_GEAR_STORAGE = 328,
    TOKEN_HEADQUARTERS = 329,
    TOKEN_ELECTRIC_FENCE = 336,
    TOKEN_BUILDING_DUST_ONLY = 355,
    TOKEN_BUILDING_COLLAPSE = 356,
};

const int WORLD_FACTORY_NAME_SIZE = 128;
// The one step a free rigid body takes as it is placed, seconds.
const double RIGID_BODY_SETTLE_STEP = 0.01;
const double DEGREES_TO_RADIANS = 0.01745329;

// Every kind is built: a vehicle, a plain unit, a piece of scenery, a
// flag, a path object, a ghost or a spawn point.
const int UNBUILT_KINDS[] = {0};

bool Is_Team_Spawn(int kind)
{
    return kind >= TOKEN_SPAWN_TEAM_1 && kind <= TOKEN_SPAWN_TEAM_4;
}

bool Is_Built(int kind)
{
    for (int k : UNBUILT_KINDS)
        if (k == kind)
            return false;
    return true;
}

typedef Lexical_Class<STATE_FILE_TOKEN> World_Lexer;

// The unit of a scenery kind, or null for any other kind.
Entity_Class *Make_Scenery(int kind, char *name)
{
    switch (kind) {
    case TOKEN_AMMO_DUMP: return new Ammo_Dump_Class(name, nullptr, nullptr);
    case TOKEN_REPAIR_BAY: return new Repair_Bay_Class(name, nullptr, nullptr);
    case TOKEN_BUILDING: return new Building_Class(name, 0, nullptr, nullptr);
    case TOKEN_BUILDING_NO_SMOKE: return new Building_Class(name, 1, nullptr, nullptr);
    case TOKEN_BUILDING_DUST_ONLY: return new Building_Class(name, 2, nullptr, nullptr);
    case TOKEN_BUILDING_COLLAPSE: return new Building_Class(name, 3, nullptr, nullptr);
    case TOKEN_BRIDGE: return new Bridge_Class(name, nullptr, nullptr);
    case TOKEN_COMM_ARRAY: return new Comm_Array_Class(name, nullptr, nullptr);
    case TOKEN_GUARD_TOWER: return new Guard_Tower_Class(name, nullptr, nullptr);
    case TOKEN_GEAR_STORAGE: return new Gear_Storage_Class(name, nullptr, nullptr);
    case TOKEN_HEADQUARTERS: return new Headquarters_Class(name, nullptr, nullptr);
    case TOKEN_ELECTRIC_FENCE: return new ElectricFence(name, false, nullptr, nullptr);
    default: return nullptr;
    }
}

// The rest of a tree's block after its definition: "Object_World_State"
// and "{", then its placement, and the closing braces of the world state and
// of the object. A world state may end without its quaternion line, as
// every other object's may: the tree then stands at the default
// orientation (its rotation angles never turn a tree), and the braces
// after it are still its own, so the next block is read whole. One
// instance of the cached model is placed, or the tree is skipped. A
// block whose placement does not read leaves the rest to the caller.
void Load_Tree_Object(World_Lexer &lexer, FILE *file, char *name)
{
    for (int i = 0; i < 2; ++i)
        lexer.Get_Token(file);
    char word[WORLD_FACTORY_NAME_SIZE];
    double p[3] = {0, 0, 0}, r[3] = {0, 0, 0}, q[4] = {1, 0, 0, 0};
    if (fscanf(file, "%127s%lf;%lf;%lf;", word, &p[0], &p[1], &p[2]) != 4 ||
        fscanf(file, "%127s%lf;%lf;%lf;", word, &r[0], &r[1], &r[2]) != 4) {
        mt7_log(MT7_LOG_ERROR, "%s: a tree without its placement is skipped", name);
        return;
    }
    int braces = 1;   // the object's; the world state's too after a quaternion
    const int token = lexer.Get_Token(file);
    if (token == TOKEN_QUATERNION) {
        if (fscanf(file, "%lf;%lf;%lf;%lf;", &q[0], &q[1], &q[2], &q[3]) != 4) {
            mt7_log(MT7_LOG_ERROR, "%s: a tree without its placement is skipped", name);
            return;
        }
        braces = 2;
    } else if (token != STATE_FILE_CLOSE_BRACE) {
        mt7_log(MT7_LOG_ERROR, "%s: a tree without its placement is skipped", name);
        return;
    }
    for (int i = 0; i < braces; ++i)
        lexer.Get_Token(file);
    for (double v : p)
        if (!std::isfinite(v)) {
            mt7_log(MT7_LOG_ERROR, "%s: a tree without its placement is skipped", name);
            return;
        }
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    const Quaternion_Class unit = length > 0 && std::isfinite(length)
                                      ? Quaternion_Class(q[0] / length, q[1] / length, q[2] / length, q[3] / length)
                                      : Quaternion_Class(1, 0, 0, 0);
    const Matrix_3D_Class m = unit.Get_Matrix();
    double heading = std::atan2(-m.m[2][0], m.m[2][2]);
    if (heading < 0)
        heading += 6.2831853;
    // The cache keeps names of at most 126 characters.
    if (strlen(name) > 126) {
        mt7_log(MT7_LOG_ERROR, "%s: a tree model's name is too long; the tree is skipped", name);
        return;
    }
    if (!PolyMesh_Cache) {
        mt7_log(MT7_LOG_ERROR, "%s: no tree cache; the tree is skipped", name);
        return;
    }
    Tree_Object_Class *tree = PolyMesh_Cache->Use_Item(name);
    Vector_3D_Class position(p[0], p[1], p[2]);
    tree->Load_Tree(name, position, heading);
    tree->Release();
}

// What one object block says.
struct Object_Block {
    bool defined = false;
    int kind = 0;
    char file[WORLD_FACTORY_NAME_SIZE] = "";
    int team = 0;
    double position[3] = {0, 0, 0};
    double rotation[3] = {0, 0, 0};
    double quaternion[4] = {1, 0, 0, 0};
    bool hasQuaternion = false;
    char name[WORLD_FACTORY_NAME_SIZE] = "";
    CSpherical_Light *light = nullptr;
    char script[WORLD_FACTORY_NAME_SIZE] = "";
    char walkable[WORLD_FACTORY_NAME_SIZE] = "";
};

double Read_Double(FILE *file)
{
    double value = 0;
    return fscanf(file, "%lf;", &value) == 1 && std::isfinite(value) ? value : 0;
}

void Read_World_State(World_Lexer &lexer, FILE *file, Object_Block &block)
{
    char word[WORLD_FACTORY_NAME_SIZE];
    lexer.Get_Token(file);   // "{"
    // The labels ("Object_position:", "Object_Rotation:") are not checked.
    if (fscanf(file, "%127s", word) != 1)
        return;
    for (double &v : block.position)
        v = Read_Double(file);
    if (fscanf(file, "%127s", word) != 1)
        return;
    for (double &v : block.rotation)
        v = Read_Double(file);
    int token = lexer.Get_Token(file);
    if (token == TOKEN_QUATERNION) {
        for (double &v : block.quaternion)
            v = Read_Double(file);
        block.hasQuaternion = true;
        lexer.Get_Token(file);   // "}"
    }
}

// A point or spot light of the block: colour, then radius, timing, cone and
// intensity, then the spot, animate and rotate switches.
CSpherical_Light *Read_Light(World_Lexer &lexer, FILE *file, const char *name)
{
    int rgb[3] = {0, 0, 0};
    float radius = 0, start = 0, on = 0, off = 0, inner = 0, outer = 0, intensity = 0;
    int spot = 0, animate = 0, rotate = 0;
    lexer.Get_Token(file);   // "{"
    if (fscanf(file, "%d;%d;%d;", &rgb[0], &rgb[1], &rgb[2]) != 3 ||
        fscanf(file, "%f;%f;%f;%f;", &radius, &start, &on, &off) != 4 ||
        fscanf(file, "%f;%f;%f;", &inner, &outer, &intensity) != 3 ||
        fscanf(file, "%i;%i;%i", &spot, &animate, &rotate) != 3)
        return nullptr;
    lexer.Get_Token(file);   // "}"
    const float umbra = static_cast<float>(std::cos(inner * 0.5 * DEGREES_TO_RADIANS));
    const float penumbra = static_cast<float>(std::cos(outer * 0.5 * DEGREES_TO_RADIANS));
    CSpherical_Light *light;
    if (spot) {
        CSpot_Light *s = new CSpot_Light(name, nullptr, radius, 1.0f, umbra, penumbra);
        s->ComputeFallofFactor();
        light = s;
    } else {
        light = new CSpherical_Light(name, nullptr, radius, 1.0f);
    }
    light->Set_Color(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]));
    LIGHT_PARAMETERS &p = light->Block;
    p.Intensity = intensity;
    p.Spot = spot != 0;
    p.Umbra_Cos = umbra;
    p.Penumbra_Cos = penumbra;
    p.Animated = animate != 0;
    p.Start_Time = start;
    p.On_Time = on;
    p.Off_Time = off;
    p.Rotating = rotate != 0;
    return light;
}

// The rotation of a normalised quaternion and the position.
Matrix_3D_Class Placement(const Object_Block &b)
{
    const Vector_3D_Class position(b.position[0], b.position[1], b.position[2]);
    if (!b.hasQuaternion)
        return Matrix_3D_Class(b.rotation[0], b.rotation[1], b.rotation[2], position);
    const double *q = b.quaternion;
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    const Quaternion_Class unit = length > 0 ? Quaternion_Class(q[0] / length, q[1] / length, q[2] / length,
                                                                q[3] / length)
                                             : Quaternion_Class(1, 0, 0, 0);
    return unit.Get_Matrix() * Matrix_3D_Class(position, Vector_3D_Class(0, 0, 1), Vector_3D_Class(0, 1, 0));
}

} // namespace

Entity_Class *CWorld::Load_Object(FILE *file, bool player)
{
    World_Lexer lexer(World_State_File_Keywords);
    Object_Block block;
    Entity_Class *unit = nullptr;
    bool refused = false;
    lexer.Get_Token(file);   // "{"
    for (int token = lexer.Get_Token(file); token != STATE_FILE_CLOSE_BRACE && token != STATE_FILE_END;
         token = lexer.Get_Token(file)) {
        switch (token) {
        case TOKEN_DEFINITION: {
            if (block.defined) {
                mt7_log(MT7_LOG_ERROR, "an object has two definitions: the second is ignored");
                break;
            }
            lexer.Get_Token(file);   // "{"
            block.kind = lexer.Get_Token(file);
            lexer.Get_String(file, block.file, sizeof block.file);
            block.defined = true;
            const int team = lexer.Get_Token(file);
            if (team == TOKEN_NO_TEAM || (team >= TOKEN_TEAM_1 && team <= TOKEN_TEAM_8)) {
                block.team = team == TOKEN_NO_TEAM ? 0 : team - TOKEN_TEAM_1 + 1;
                lexer.Get_Token(file);   // "}"
            }
            if (block.kind == TOKEN_TREE) {
                if (Config && Config->GetAsciiPath())
                    Set_Path(Config->GetAsciiPath());
                // A placed tree ends its block here; one that cannot be
                // placed leaves its closing braces to the caller.
                Load_Tree_Object(lexer, file, block.file);
                return nullptr;
            }
            if (!Is_Built(block.kind)) {
                const char *kind = lexer.Token_String(STATE_FILE_TOKEN(block.kind));
                mt7_log(MT7_LOG_ERROR, "%s: objects of the kind %s cannot be built yet; skipped", block.file,
                        kind ? kind : "(unknown)");
                refused = true;
                break;
            }
            if (Config && Config->GetAsciiPath())
                Set_Path(Config->GetAsciiPath());
            if (block.kind == TOKEN_GHOST) {
                unit = new Ghost_Class(block.file, nullptr, nullptr);
            } else if (block.kind == TOKEN_PATHED) {
                unit = new CPathObject(block.file, false, nullptr, nullptr, nullptr);
            } else if (block.kind == TOKEN_ELEVATOR) {
                unit = new CElevator(block.file, false, nullptr, nullptr, nullptr);
            } else if (block.kind == TOKEN_FLAG) {
                unit = new CFlag_Class(block.file, nullptr, nullptr);
            } else if (Is_Team_Spawn(block.kind) || block.kind == TOKEN_SPAWN_SQUADMATE) {
                CSpawn_Class *spawn = new CSpawn_Class(block.file, nullptr, nullptr);
                spawn->spawnTeam = static_cast<int16_t>(Is_Team_Spawn(block.kind) ? block.kind - TOKEN_SPAWN_TEAM_1 + 1 : 1);
                unit = spawn;
            } else if (Is_Vehicle_Kind(block.kind)) {
                unit = Build_Vehicle(block.kind, block.file, player);
            } else if (Entity_Class *scenery = Make_Scenery(block.kind, block.file)) {
                unit = scenery;
            } else {
                const bool big = block.kind == TOKEN_BIG || block.kind == TOKEN_VEDEDERA;
                unit = new Entity_Class(block.file, player && !big);
            }
            // The tactical label names the definition file; a frame keeps
            // the one its definition gives.
            if (block.kind != TOKEN_FRAME)
                unit->Set_Targeting_ID(block.file);
            break;
        }
        case TOKEN_WORLD_STATE:
            Read_World_State(lexer, file, block);
            break;
        case TOKEN_OBJECT_NAME:
            lexer.Get_String(file, block.name, sizeof block.name);
            break;
        case TOKEN_LIGHT:
            if (block.light) {
                block.light->Release();
                block.light = nullptr;
            }
            block.light = Read_Light(lexer, file, block.name[0] ? block.name : "bulb");
            break;
        case WORLD_FACTORY_TOKEN_SCRIPT_FILE:
            lexer.Get_Token(file);
            lexer.Get_String(file, block.script, sizeof block.script);
            lexer.Get_Token(file);
            break;
        case TOKEN_WALKABLE_GRAPH:
            lexer.Get_String(file, block.walkable, sizeof block.walkable);
            break;
        default:
            break;
        }
    }

    if (!block.defined && !refused)
        mt7_log(MT7_LOG_ERROR, "an object without a definition is skipped");
    if (!unit) {
        if (block.light)
            block.light->Release();
        return nullptr;
    }
    for (double &angle : block.rotation)
        angle *= DEGREES_TO_RADIANS;
    *unit->Get_Transform() = Placement(block);
    if (block.script[0])
        Attach_Script(unit, block.script);
    return Finish_Object(unit, block.kind, block.team, block.name, block.light, block.walkable);
}

Entity_Class *CWorld::Finish_Object(Entity_Class *unit, int kind, int team, char *name, CSpherical_Light *light,
                                    char *walkable)
{
    const bool plain = kind != TOKEN_GHOST && kind != TOKEN_FLAG && !Is_Team_Spawn(kind) &&
                       kind != TOKEN_SPAWN_SQUADMATE;
    // Only a plain unit becomes its light.
    if (light && !plain) {
        light->Release();
        light = nullptr;
    }
    // Ghosts, flags and spawn points stay with the world; nothing is
    // returned.
    if (kind == TOKEN_GHOST) {
        unit->SetSide(team);
        unit->Set_Access_Name(name);
        if (CBrainContext *brain = unit->GetBrain()) {
            brain->targetable = 0;
            brain->ai_control_class = 0;
        }
        RegisterObject(unit, nullptr);
        static_cast<Ghost_Class *>(unit)->StartMotorSound();
        unit->InitializeParticleEffects(false);
        unit->Release();
        return nullptr;
    }
    if (kind == TOKEN_FLAG) {
        Place_Flag(static_cast<CFlag_Class *>(unit), team);
        return nullptr;
    }
    if (!plain) {
        static_cast<CSpawn_Class *>(unit)->StartMotorSound();
        Object_List *list = kind == TOKEN_SPAWN_SQUADMATE ? SquadmateSpawnList : Global_Spawn_List;
        unit->Add_Ref();
        list->Append(unit);
        unit->Release();
        return nullptr;
    }

    unit->SetSide(team);
    // Scripts and the AI find the unit by the first eight bytes of its
    // object name.
    unit->Set_Access_Name(name);
    if (kind == TOKEN_NO_COLLISION) {
        // Kept off the collision list, and no obstacle to paths either.
        unit->Render_Flags &= ~OBJ_COLLISION_BIT;
        unit->Game_Flags &= ~OBJ_FLAG_OBSTACLE;
        if (CBrainContext *brain = unit->GetBrain()) {
            brain->targetable = 0;
            brain->ai_control_class = 0;
        }
    }
    if (kind == TOKEN_VEDEDERA) {
        Global_Vededera_Mission = true;
        shadow_SetShadowVisible(false);
    }
    unit->InitializeParticleEffects(kind == TOKEN_BIG || kind == TOKEN_VEDEDERA);

    // A light object stays as its light, in both cameras and the light list.
    if (light) {
        File_Light(light, name, unit);
        return nullptr;
    }
    if (walkable[0])
        Attach_Walkable_Graph(unit, walkable);
    if (kind == TOKEN_BIG || kind == TOKEN_VEDEDERA)
        unit = Split_Big_Object(unit);
    Settle_Rigid_Body(unit);
    return unit;
}

// A free rigid body starts where the unit stands, at rest, settled by one
// short step.
void CWorld::Settle_Rigid_Body(Entity_Class *unit)
{
    if (Principal_Axes_Inertial_Body_Class *body = dynamic_cast<Principal_Axes_Inertial_Body_Class *>(unit->Get_Dynamics())) {
        Vector_3D_Class still(0, 0, 0), spin(0, 0, 0);
        body->Set_State_Vector(*unit->Get_Transform(), still, spin);
        body->Simulate(*unit->Get_Transform(), *unit->Get_Movement(), RIGID_BODY_SETTLE_STEP);
    }
}

// A big object is a set of buildings in one model: each part with geometry
// becomes a unit of its own, collided with on its own and taking no hits,
// sharing the big object's walkable graph. The first stands in the big
// object's place and keeps the graph; the others borrow it and are filed
// here.
Entity_Class *CWorld::Split_Big_Object(Entity_Class *big)
{
    Hierarchy_Object_Class *parts[HIERARCHY_LINEAR_ARRAY_SLOTS];
    const int count = big->Get_Linear_Array(parts);
    walkable_graph_struct *graph = big->GetWalkableGraph();
    const int points = big->GetLifePoints();
    Entity_Class *first = nullptr;
    for (int i = 0; i < count; ++i) {
        if (!parts[i] || !parts[i]->Get_Geometry())
            continue;
        Entity_Class *piece = new Entity_Class(parts[i], false);
        piece->SetLifePoints(points);
        piece->SetMaxLifePoints(points);
        piece->Game_Flags |= OBJ_FLAG_NO_DAMAGE;
        if (!first) {
            first = piece;
            piece->SetParticleEffect(big->GetParticleEffect());
            big->SetParticleEffect(0);
            if (graph) {
                piece->SetWalkableGraph(*graph);
                graph = piece->GetWalkableGraph();
            }
            continue;
        }
        if (graph)
            piece->AssignWalkableGraph(graph);
        piece->Add_Ref();
        Global_Entity_List->Append(piece);
        if (Terrain) {
            piece->Add_Ref();
            Terrain->AddToCollisionList(piece, false, true, true);
            if (CZone *zone = Terrain->Get_Zone())
                zone->CleanUp();
        }
        piece->Release();
        ++Entity_Amount;
    }
    if (!first)
        return big;   // a model without geometry stays whole
    big->Release();
    return first;
}

void CWorld::File_Light(CSpherical_Light *light, const char *name, Entity_Class *unit)
{
    light->Set_Name(name);
    // A light source is not itself lit by the scene's lights.
    light->Game_Flags &= ~OBJ_FLAG_LIT;
    *light->Get_Transform() = *unit->Get_Transform();
    for (Camera_Class *camera : {MainCamera, SecondCamera}) {
        if (!camera)
            continue;
        light->Add_Ref();
        camera->Add_Light(light);
    }
    light->Add_Ref();
    Global_Light_List->Append(light);
    light->Release();
    unit->Release();
}

bool CWorld::Read_Object_Placement(FILE *file, Matrix_3D_Class &placement)
{
    World_Lexer lexer(World_State_File_Keywords);
    Object_Block block;
    bool placed = false;
    char word[WORLD_FACTORY_NAME_SIZE];
    lexer.Get_Token(file);   // "{"
    for (int token = lexer.Get_Token(file); token != STATE_FILE_CLOSE_BRACE && token != STATE_FILE_END;
         token = lexer.Get_Token(file)) {
        switch (token) {
        case TOKEN_DEFINITION: {
            lexer.Get_Token(file);   // "{"
            lexer.Get_Token(file);   // the kind
            lexer.Get_String(file, word, sizeof word);
            const int team = lexer.Get_Token(file);
            if (team == TOKEN_NO_TEAM || (team >= TOKEN_TEAM_1 && team <= TOKEN_TEAM_8))
                lexer.Get_Token(file);   // "}"
            break;
        }
        case TOKEN_WORLD_STATE:
            Read_World_State(lexer, file, block);
            placed = true;
            break;
        case TOKEN_OBJECT_NAME:
        case TOKEN_WALKABLE_GRAPH:
            lexer.Get_String(file, word, sizeof word);
            break;
        case WORLD_FACTORY_TOKEN_SCRIPT_FILE:
            lexer.Get_Token(file);
            lexer.Get_String(file, word, sizeof word);
            lexer.Get_Token(file);
            break;
        case TOKEN_LIGHT:
            if (CSpherical_Light *light = Read_Light(lexer, file, "bulb"))
                light->Release();
            break;
        default:
            break;
        }
    }
    if (!placed)
        return false;
    for (double &angle : block.rotation)
        angle *= DEGREES_TO_RADIANS;
    placement = Placement(block);
    return true;
}

void CWorld::Attach_Script(Entity_Class *unit, const char *name)
{
    unit->Set_Script(name);
    // A scripted unit runs every frame, to hear its script's signals.
    unit->SetMovingUnit(true);
    Script_Class *script = unit->GetScript();
    if (Brains && Brains->project)
        Brains->project->Add_Master_Reference(script);
    script->Initialize_Stack();
}

void CWorld::Attach_Walkable_Graph(Entity_Class *unit, char *file)
{
    walkable_graph_struct graph;
    if (LoadWalkableGraph(file, graph)) {
        graph.Name = strdup(file);
        unit->SetWalkableGraph(graph);
        unit->TransformWalkableGraph();
    }
    // The unit keeps its own copy; the record's model, nodes and name go.
    if (graph.Object)
        graph.Object->Release();
    graph.Object = nullptr;
}
