// One unit spawner (fountain): its settings, its load indices, how it puts a
// pooled unit into the world, the scripts its units run and its debug
// drawing.
#include "gameobjs/world/spawner.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "aisystem/script/script.h"
#include "aisystem/squad/squad.h"
#include "cockpit/font.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/world/world.h"
#include "models/walkable.h"
#include "render/camera.h"
#include "render/views.h"
#include "simnet/network.h"
#include "terrain/debug_draw.h"
#include "terrain/terrain.h"

namespace {

// The view sphere's radius around the fountain.
constexpr double FOUNTAIN_VIEW_RADIUS = 4.0;
// The first order of a new unit: walk to the node after its anchor.
constexpr unsigned int FOUNTAIN_ORDER_FLAGS = ORDER_FLAG_COMMANDED;
constexpr double FOUNTAIN_ORDER_TIME = 4.0;
// The debug arrow of the fountain's up axis, and its label.
constexpr unsigned long FOUNTAIN_ARROW_Y = 0xdcff4040;
constexpr unsigned int FOUNTAIN_LABEL_COLOUR = 0xFFFFFFFF;

bool Fountain_Multiplayer()
{
    return Global_Config && Global_Config->IsMultiPlayer();
}

// A recycled unit may still sit in lists of the world that drop a dead
// object only when a pass meets it; it leaves them before it is registered
// again, so that no list holds it twice.
void Withdraw_From_World_Lists(Entity_Class *unit)
{
    // The inner loop repeats until the list no longer finds the unit, so a double entry goes too,
    // and each Extract is paired with a Release of the reference that entry held.
    for (Object_List *list : {Global_Entity_List, Global_Dynamic_List, Global_Display_List, Global_Mobil_List})
        while (list && list->Find(unit)) {
            list->Extract(unit);
            unit->Release();
        }
}

} // namespace

// Packs by shifting, so the word does not depend on the machine's byte order: homogeneous 1 and
// useMinDistance 1 give 0x0101. Set_Word is the exact reverse.
uint32_t fountain_flags_struct::Word() const
{
    return static_cast<uint32_t>(homogeneous) | static_cast<uint32_t>(useMinDistance) << 8 |
           static_cast<uint32_t>(reserved[0]) << 16 | static_cast<uint32_t>(reserved[1]) << 24;
}

void fountain_flags_struct::Set_Word(uint32_t word)
{
    homogeneous = static_cast<uint8_t>(word);
    useMinDistance = static_cast<uint8_t>(word >> 8);
    reserved[0] = static_cast<uint8_t>(word >> 16);
    reserved[1] = static_cast<uint8_t>(word >> 24);
}

CFountain_Class::CFountain_Class(Matrix_3D_Class m, unsigned short team) : teamId(team), transform(m)
{
    flags.Set_Word(FOUNTAIN_DEFAULT_FLAGS);
}

CFountain_Class::~CFountain_Class()
{
    free(accessName);
    accessName = nullptr;
    indexCount = 0;
    Set_User_Script(nullptr);
}

// Copies before it frees, so that passing the fountain's own name works. The copy comes from
// strdup and must go through free.
void CFountain_Class::Set_Access_Name(char *name)
{
    char *copy = name ? strdup(name) : nullptr;
    free(accessName);
    accessName = copy;
}

// A size outside 1 to FOUNTAIN_MAX_BATCH is ignored and the old one stays, whereas Set_Max_Alive
// clamps its value.
void CFountain_Class::Set_Batch_Size(unsigned short n)
{
    if (n >= 1 && n <= FOUNTAIN_MAX_BATCH)
        batchSize = n;
}

void CFountain_Class::Set_Max_Alive(unsigned short n)
{
    maxAlive = n == 0 ? 1 : n > FOUNTAIN_MAX_ALIVE ? FOUNTAIN_MAX_ALIVE : n;
}

void CFountain_Class::Set_Flags(fountain_flags_struct *f)
{
    if (f)
        flags.Set_Word(f->Word());
}

void CFountain_Class::Set_Magic(float minDistance, float maxDistance, float kill)
{
    minMagic = minDistance;
    maxMagic = maxDistance;
    killDistance = kill;
}

void CFountain_Class::Set_Rotation(double a, double b, double c)
{
    rotation[0] = a;
    rotation[1] = b;
    rotation[2] = c;
    const Vector_3D_Class position = transform.Position();
    transform = Matrix_3D_Class(a, b, c, position);
    viewSphere = {position.x, position.y, position.z, FOUNTAIN_VIEW_RADIUS};
}

void CFountain_Class::Get_Rotation(double &a, double &b, double &c) const
{
    a = rotation[0];
    b = rotation[1];
    c = rotation[2];
}

// Hands out the fountain's own table, not a copy, so later Add_Index and Delete_Index calls show
// through the pointer while the count stays as it was.
void CFountain_Class::Get_Loadable_Info(unsigned short **indices, unsigned short *count)
{
    if (indices)
        *indices = loadIndices;
    if (count)
        *count = indexCount;
}

// Takes over the caller's reference without adding one, so a caller that keeps the script must
// call Add_Ref first, as Copy_Params does. A pool is made only when none exists and the script is
// not null.
void CFountain_Class::Set_User_Script(Script_Class *script)
{
    if (userScript)
        userScript->Release();
    userScript = script;
    if (scriptPool) {
        // A pool made for the old script is no use to the new one; no new
        // pool is made, so the units run without a lent script from now on.
        for (Script_Class **s = scriptPool->Begin(); s; s = scriptPool->Next())
            (*s)->Release();
        delete scriptPool;
        scriptPool = nullptr;
    } else if (script) {
        scriptPool = new Single_List_Class<Script_Class *>;
    }
}

// An index already in the table counts as success and is not stored again; false means only that
// the table is full.
bool CFountain_Class::Add_Index(unsigned short k)
{
    for (unsigned int i = 0; i < indexCount; ++i)
        if (loadIndices[i] == k)
            return true;
    if (indexCount >= FOUNTAIN_MAX_INDICES)
        return false;
    loadIndices[indexCount++] = k;
    return true;
}

// The last entry fills the gap, which changes the spawn order: deleting 4 from 4, 7, 9 leaves 9,
// 7.
bool CFountain_Class::Delete_Index(unsigned short k)
{
    for (unsigned int i = 0; i < indexCount; ++i)
        if (loadIndices[i] == k) {
            loadIndices[i] = loadIndices[indexCount - 1];
            --indexCount;
            return true;
        }
    return false;
}

void CFountain_Class::Copy_Params(CFountain_Class *other)
{
    // Copying from itself must stop here, because the index table is reset before it is read.
    if (!other || other == this)
        return;
    teamId = other->teamId;
    Set_Access_Name(other->accessName);
    active = other->active;
    maxSpawn = other->maxSpawn;
    maxAlive = other->maxAlive;
    batchSize = other->batchSize;
    spawnMode = other->spawnMode;
    if (other->userScript)
        other->userScript->Add_Ref();
    Set_User_Script(other->userScript);
    flags = other->flags;
    Reset_Index_Table();
    for (unsigned int i = 0; i < other->indexCount; ++i)
        Add_Index(other->loadIndices[i]);
}

// With no world, view or camera nothing can show the fountain, so it counts as off screen and may
// spawn.
bool CFountain_Class::OffScreen()
{
    Camera_Class *camera = View_Class::Get_Camera();
    if (!World || !World->GetCurrentView() || !camera)
        return true;
    return camera->Sphere_Test(viewSphere) < 0;
}

bool CFountain_Class::Is_Ready_For_Units(unsigned int room)
{
    if (!active)
        return false;
    // A maxAlive of 0 means no cap. The batch is not added in: with 3 alive, a cap of 4 and a
    // batch of 3 the fountain still passes.
    if (maxAlive != 0 && numAlive >= maxAlive)
        return false;
    if (room < batchSize)
        return false;
    // The timer must have dropped below zero; exactly 0 still waits.
    if (!(waitingTimer < 0))
        return false;
    return OffScreen();
}

// The limit counts deaths, not spawns: with maxSpawn 10 the tenth kill turns the fountain off, and
// 0 sets no limit.
void CFountain_Class::Kill_Unit()
{
    ++numKilled;
    if (numAlive > 0)
        --numAlive;
    if (maxSpawn != 0 && numKilled >= maxSpawn)
        active = false;
}

// Takes a unit off the living without counting a kill, so it does not bring the fountain nearer to
// maxSpawn.
void CFountain_Class::Forget_Unit()
{
    if (numAlive > 0)
        --numAlive;
}

// ---------------------------------------------------------------------------
// Requests

unsigned int CFountain_Class::Homogeneous_Spawn(fountain_loadable_struct **kinds, unsigned int k,
                                                Single_List_Class<fountain_unit_info_struct *> *list)
{
    if (!kinds || k >= FOUNTAIN_MAX_LOADABLES)
        return 0;
    fountain_loadable_struct *kind = kinds[k];
    if (!kind || !kind->units)
        return 0;
    // A batch is all or nothing, so the reserve is counted before any unit is spawned: with 3 in
    // reserve and a batch of 4 nothing happens. The units array ends with a null pointer.
    unsigned int ready = 0;
    for (fountain_unit_info_struct **u = kind->units; *u; ++u)
        if ((*u)->state == FOUNTAIN_UNIT_IN_RESERVE)
            ++ready;
    if (ready < batchSize)
        return 0;
    unsigned int spawned = 0;
    for (fountain_unit_info_struct **u = kind->units; *u && spawned < batchSize; ++u)
        if ((*u)->state == FOUNTAIN_UNIT_IN_RESERVE) {
            Spawn(*u, list);
            ++spawned;
        }
    return batchSize;
}

unsigned int CFountain_Class::Process_March_Request(fountain_loadable_struct **kinds, unsigned int numKinds,
                                                    unsigned int, Single_List_Class<fountain_unit_info_struct *> *list)
{
    if (!kinds || numKinds == 0)
        return 0;
    // Checked on entry as well as after earlier increments, because Delete_Index may have
    // shortened the table since the last request.
    if (loadCursor >= indexCount)
        loadCursor = 0;
    unsigned int result = 0;
    if (indexCount > 0 && loadIndices[loadCursor] < numKinds)
        result = Homogeneous_Spawn(kinds, loadIndices[loadCursor], list);
    // Moves on even when nothing was spawned, so a kind with too few units in reserve does not
    // hold up the others: indices 2 and 5 are tried in turn as 2, 5, 2.
    ++loadCursor;
    return result;
}

unsigned int CFountain_Class::Process_Spawn_Request(fountain_loadable_struct **kinds, unsigned int numKinds,
                                                    unsigned int room,
                                                    Single_List_Class<fountain_unit_info_struct *> *list)
{
    // Every mode below _FSPAWN_MAX_METHOD is served the same way, by marching through the index
    // table.
    if (room < batchSize || spawnMode >= _FSPAWN_MAX_METHOD)
        return 0;
    return Process_March_Request(kinds, numKinds, room, list);
}

unsigned int CFountain_Class::Process_Smart_Request(fountain_loadable_struct **, unsigned int, unsigned int,
                                                    Single_List_Class<fountain_unit_info_struct *> *)
{
    return 0;
}

// ---------------------------------------------------------------------------
// Putting a unit into the world

void CFountain_Class::AssignScript(fountain_unit_info_struct *u, Entity_Class *unit)
{
    if (!unit)
        return;
    if (!u) {
        unit->Lend_Script(nullptr);
        return;
    }
    // Cleared first so that a unit with its own script keeps no pool script from an earlier life.
    u->poolScript = nullptr;
    Script_Class *script;
    if (u->ownScript) {
        script = u->ownScript;
        // The unit's own script is used again for each life, so its run is ended and its static
        // data cleared before it is lent.
        script->Terminate(false);
        script->ClearStaticDataSegment();
    } else {
        script = GetFreeScript();
        u->poolScript = script;
    }
    // The unit only borrows the script: the pool entry or the fountain
    // holds its reference, and the field is cleared before the unit goes.
    unit->Lend_Script(script);
}

void CFountain_Class::Spawn(fountain_unit_info_struct *u, Single_List_Class<fountain_unit_info_struct *> *list)
{
    if (!u || !u->unit)
        return;
    Entity_Class *unit = u->unit;
    AssignScript(u, unit);
    if (Script_Class *script = unit->GetScript())
        script->TriggerState(0);
    ++numAlive;

    // The unit faces away from the fountain's first and third axes.
    Matrix_3D_Class m = transform;
    // Negating rows 0 and 2 is a half turn about the second axis, so the matrix stays a rotation;
    // negating a single row would mirror the unit.
    for (int r = 0; r < 3; r += 2)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = -m.m[r][c];
    // Units of a batch start from the same transform, so on the ground each is shifted by a random
    // offset based on its bounding radius. Missing terrain is treated as ground.
    if (!Terrain || !Terrain->IsSpaceTerrain()) {
        const Vector_3D_Class offset = AILIB_random_vector(unit->Get_bSphere().radius, -AILIB_PI, AILIB_PI);
        m.p[0] += offset.x;
        m.p[1] += offset.y;
        m.p[2] += offset.z;
    }

    unit->SetSide(teamId);
    unit->SetLODPointer(1);
    unit->BackToLife();
    unit->ResetEntity();
    if (CBrainContext *brain = unit->GetBrain())
        brain->spawner = this;
    unit->Teleport(m);
    if (World) {
        Withdraw_From_World_Lists(unit);
        World->RegisterObject(unit, nullptr);
        World->PutObjectIntoWorld(unit);
    }
    SetWalkableGraph(unit);
    if (Fountain_Multiplayer() && Global_Network)
        Global_Network->ActivateEntity(unit);
    if (list)
        list->Append(u);
    // Homogeneous_Spawn takes only units in reserve, so this mark keeps the unit from being picked
    // again.
    u->state = FOUNTAIN_UNIT_IN_WORLD;
}

// ---------------------------------------------------------------------------
// Unit scripts

Script_Class *CFountain_Class::GetFreeScript()
{
    if (!userScript || !scriptPool)
        return nullptr;
    // Pooled scripts are used first; a new one is loaded only when the pool is empty, so the
    // number made follows how many units need one at a time.
    if (Script_Class **first = scriptPool->Begin()) {
        Script_Class *script = *first;
        scriptPool->Extract(script);
        return script;
    }
    Script_Class *script = new Script_Class(userScript->Name);
    script->Load();
    script->Initialize_Stack();
    // The project lists the script with a reference of its own; the caller
    // keeps the creator's.
    if (Global_AI_Manager && Global_AI_Manager->project)
        Global_AI_Manager->project->Add_Master_Reference(script);
    return script;
}

void CFountain_Class::ReleaseScript(Script_Class *script)
{
    if (!script)
        return;
    // Ended before it goes back, as GetFreeScript hands out a pooled script without preparing it.
    // The caller's reference passes to the pool, and Set_User_Script releases it when the pool
    // goes.
    script->Terminate(true);
    if (scriptPool)
        scriptPool->Append(script);
    else
        script->Release();   // the pool went with the old user script
}

// ---------------------------------------------------------------------------
// Walkable graph and first order

void CFountain_Class::FindWalkableGraph()
{
    Vector_3D_Class position = transform.Position();
    // Cleared first so that without a path finder no earlier result remains; ForceFromAnchor gives
    // no order while either is null.
    anchorNode = nullptr;
    walkableGraph = nullptr;
    if (PathFinder)
        PathFinder->FindBestAnchor(position, &anchorNode, &walkableGraph);
    if (anchorNode)
        anchorNode->Flag = true;
}

// Reads what FindWalkableGraph stored, so that must run before the first Spawn for units to get a
// graph and an order.
void CFountain_Class::SetWalkableGraph(Entity_Class *unit)
{
    if (!unit)
        return;
    if (CBrainContext *brain = unit->GetBrain()) {
        brain->last_node = anchorNode;
        brain->walk_graph = walkableGraph;
    }
    ForceFromAnchor(unit);
}

void CFountain_Class::ForceFromAnchor(Entity_Class *unit)
{
    if (!unit || !walkableGraph || !anchorNode || anchorNode->Link_Count == 0 || !anchorNode->Links)
        return;
    const uint16_t next = anchorNode->Links[0];
    // A link that names no node of the graph gives no order.
    if (!walkableGraph->Nodes || next >= walkableGraph->Node_Count)
        return;
    if (CBrainContext *brain = unit->GetBrain())
        brain->graph_flag = 1;
    order_param_union target;
    target.p = &walkableGraph->Nodes[next];
    Give_Order(unit, ORDER_MOVETONODE, FOUNTAIN_ORDER_FLAGS, FOUNTAIN_ORDER_TIME, &target, nullptr, nullptr);
}

void CFountain_Class::Give_Order(Entity_Class *unit, int type, unsigned int orderFlags, double time,
                                 order_param_union *p1, order_param_union *p2, order_param_union *p3)
{
    Issue_Order(unit, type, orderFlags, time, p1, p2, p3);
}

// ---------------------------------------------------------------------------
// Debug drawing

void CFountain_Class::DrawVector(Vector_3D_Class &origin, Vector_3D_Class &axis, Vector_3D_Class &up,
                                 Camera_Class &camera, unsigned long colour)
{
    ::DrawVector(origin, axis, up, camera, colour);
}

// The leading :: in the body picks the free function; without it the member would call itself
// without end.
void CFountain_Class::DrawTransform(Matrix_3D_Class &m, Camera_Class &camera, unsigned long colour)
{
    ::DrawTransform(m, camera, colour);
}

void CFountain_Class::Submit_Geometry(Camera_Class &camera)
{
    DrawTransform(transform, camera, FOUNTAIN_ARROW_Y);
    if (GlobalFont)
        GlobalFont->TextDisplay3DZ(camera, transform.Position(), FOUNTAIN_LABEL_COLOUR, 1.0f, 1.0f, "Fountain");
}
