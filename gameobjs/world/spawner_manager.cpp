// The unit spawner manager: the loadable kinds and their unit pools, the
// fountains, and the spawn cycle the world's frame loop runs.
#include "gameobjs/world/spawner.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "aisystem/brain/ailib.h"
#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "aisystem/squad/squad.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/vehicles/vehicle_flyer.h"
#include "gameobjs/vehicles/vehicle_ground.h"
#include "gameobjs/vehicles/vehicle_turret.h"
#include "gameobjs/vehicles/vehicle_walker.h"
#include "gameobjs/vehicles/vehicle_chicken.h"
#include "gameobjs/vehicles/vehicle_infantry.h"
#include "gameobjs/vehicles/vehicle_mount.h"
#include "gameobjs/world/world.h"
#include "simnet/network.h"
#include "util/fileio.h"

namespace {

// The key bound of the candidate heap.
constexpr float FOUNTAIN_HEAP_SENTINEL = 1e30f;
// The weight of the player's facing in a candidate's key: fountains ahead
// of the player come first.
constexpr double FOUNTAIN_FACING_WEIGHT = 70.0;
// The spawn cycle's waits, in seconds.
constexpr float FOUNTAIN_AFTER_CLEANUP = 1.0f;
constexpr float FOUNTAIN_AFTER_SEARCH = 0.2f;
constexpr float FOUNTAIN_AFTER_SPAWN = 1.5f;
// A visited fountain cools down this long.
constexpr float FOUNTAIN_COOL_DOWN = 3.0f;
// Reset gives the fountains it lets go this timer.
constexpr float FOUNTAIN_RELEASED_TIMER = -1.0f;

// Even values wait and odd values work. The wait cases move on with ++actionState, so each wait
// must stay directly before the work it leads to, and SPAWN_CYCLE_SPAWN must stay the highest
// value because SetActionState uses it as the upper bound.
enum {
    SPAWN_CYCLE_WAIT_CLEANUP = 0,
    SPAWN_CYCLE_CLEANUP = 1,
    SPAWN_CYCLE_WAIT_SEARCH = 2,
    SPAWN_CYCLE_SEARCH = 3,
    SPAWN_CYCLE_WAIT_SPAWN = 4,
    SPAWN_CYCLE_SPAWN = 5,
};

// The object types that build a unit, with the name a binary kind's unit
// takes and whether it is a gear (built from the gear tables).
struct fountain_unit_kind {
    uint32_t objectType;
    const char *word;
    bool gear;
};

// The object types here must match the cases in Construct_Fountain_Unit. A type found here but not
// there builds nothing, and a type found only there is turned away by Build_Unit before the switch
// is reached.
const fountain_unit_kind FOUNTAIN_UNIT_KINDS[] = {
    {72, "Biped", true},   {75, "Turret", false},        {78, "Jeep", false},
    {79, "Hover", false},  {80, "Infan", false},         {81, "Mount", false},
    {82, "ChickenWalker", false}, {83, "Frame", true}, {85, "Plane", false},
};

const fountain_unit_kind *Fountain_Unit_Kind(uint32_t objectType)
{
    for (const fountain_unit_kind &k : FOUNTAIN_UNIT_KINDS)
        if (k.objectType == objectType)
            return &k;
    return nullptr;
}

// Types 72 and 83 take one more constructor argument than the others, and they are the two rows
// marked as gears in the table above. A text kind passes null for both definition and table.
Entity_Class *Construct_Fountain_Unit(uint32_t objectType, char *name, char *definition, char **table)
{
    switch (objectType) {
    case 72: return new CGear(name, false, definition, table, nullptr);
    case 75: return new CTurret(name, false, definition, table);
    case 78: return new CJeep_Class(name, false, definition, table);
    case 79: return new CHoverTank_Class(name, false, definition, table);
    case 80: return new CInfantery(name, false, definition, table);
    case 81: return new CMount(name, false, definition, table);
    case 82: return new ChickenWalkerClass(name, false, definition, table);
    case 83: return new CFrame(name, false, definition, table, nullptr);
    case 85: return new Airborne_Vehicle_Class(name, false, definition, table);
    default: return nullptr;
    }
}

bool Spawner_Multiplayer()
{
    return Global_Config && Global_Config->IsMultiPlayer();
}

// Null when there is no player, no brain or no squad. The callers then measure from the player's
// own position instead.
Squad_Class *Spawner_Player_Squad(Entity_Class *player)
{
    CBrainContext *brain = player ? player->GetBrain() : nullptr;
    return brain ? brain->squad : nullptr;
}

} // namespace

CFountain_Manager_Class::CFountain_Manager_Class()
    : candidates(new Heap_Class<CFountain_Class *, float>(FOUNTAIN_MAX_CANDIDATES, FOUNTAIN_HEAP_SENTINEL))
{
}

// Reset has to run first: it releases the fountains and frees the pools, and it still flushes the
// candidate heap, which is deleted afterwards.
CFountain_Manager_Class::~CFountain_Manager_Class()
{
    Reset();
    fountains.Purge();
    spawnedUnits.Purge();
    waitingList.Purge();
    expiredList.Purge();
    delete candidates;
    candidates = nullptr;
}

void CFountain_Manager_Class::Reset()
{
    // The cycle restarts at the spawn step with an empty heap, so the first simulated frame spawns
    // nothing and only starts the 1.5 second wait before cleanup.
    actionTimer = 0;
    actionState = SPAWN_CYCLE_SPAWN;
    waitingList.Purge();
    expiredList.Purge();
    while (CFountain_Class **first = fountains.Begin()) {
        CFountain_Class *f = *first;
        f->Set_Waiting_Timer(FOUNTAIN_RELEASED_TIMER);
        // The fountain leaves the list before its reference is dropped, since Release may destroy
        // it. The loop asks for Begin again each time because the list shrinks under it.
        fountains.Extract(f);
        f->Release();
    }
    // A unit of a pool may still be listed as in the world; its entry goes
    // with the pool.
    spawnedUnits.Purge();
    for (unsigned int i = 0; i < numLoadables; ++i) {
        Free_Loadable(loadables[i]);
        loadables[i] = nullptr;
    }
    numLoadables = 0;
    graphsFound = false;
    if (candidates)
        candidates->Flush();
}

void CFountain_Manager_Class::Free_Loadable(fountain_loadable_struct *kind)
{
    if (!kind)
        return;
    // A binary kind keeps an index in its definition, not a string, so only a text kind has a name
    // to free.
    if (!kind->binary)
        free(kind->definition.name);
    free(kind->scriptFile);
    if (kind->units) {
        // The array ends at a null entry, which Build_Pool guarantees by allocating one slot more
        // than the pool size.
        for (fountain_unit_info_struct **u = kind->units; *u; ++u) {
            if (Entity_Class *unit = (*u)->unit) {
                // The unit lets go of its script before the entry's script references are released
                // below, so it isn't left pointing at a script that may be gone.
                unit->Lend_Script(nullptr);
                unit->Release();
            }
            if ((*u)->ownScript)
                (*u)->ownScript->Release();
            if ((*u)->poolScript)
                (*u)->poolScript->Release();   // lent to a unit still in the world
            delete *u;
        }
        delete[] kind->units;
    }
    delete kind;
}

// The record gets its own copies of the name and script file, so the caller keeps ownership of the
// strings it passed. False means the table is full or a text kind came without a name, and nothing
// is stored then.
bool CFountain_Manager_Class::Add_Fountain_Loadable(fountain_loadable_struct kind)
{
    if (numLoadables >= FOUNTAIN_MAX_LOADABLES)
        return false;
    if (!kind.binary && !kind.definition.name)
        return false;
    fountain_loadable_struct *record = new fountain_loadable_struct;
    record->binary = kind.binary;
    if (kind.binary)
        record->definition.index = kind.definition.index;
    else
        record->definition.name = strdup(kind.definition.name);
    record->scriptFile = kind.scriptFile ? strdup(kind.scriptFile) : nullptr;
    record->objectType = kind.objectType;
    loadables[numLoadables++] = record;
    return true;
}

fountain_loadable_struct *CFountain_Manager_Class::Get_Fountain_Loadable(unsigned short i)
{
    return i < numLoadables ? loadables[i] : nullptr;
}

// Only the pointers are kept, so the tables must stay valid for as long as Build_Pool may still
// build binary kinds from them.
void CFountain_Manager_Class::SetBinaryBuffers(char **definitions, const int *definitionSizes,
                                               unsigned int definitionCount, char **buffers, unsigned int,
                                               char **gearBuffers)
{
    binaryDefinitions = definitions;
    binaryDefinitionSizes = definitionSizes;
    binaryDefinitionCount = definitionCount;
    binaryBuffers = buffers;
    binaryGearBuffers = gearBuffers;
}

void CFountain_Manager_Class::Set_Max_Alive_at_Instant(unsigned int n)
{
    // The result lies between 1 and FOUNTAIN_MAX_ALIVE, so 0 becomes 1. Build_Pool takes its size
    // from this value, and a pool already built keeps the size it had.
    maxAliveAtInstant = n == 0 ? 1 : n > FOUNTAIN_MAX_ALIVE ? FOUNTAIN_MAX_ALIVE : n;
}

void CFountain_Manager_Class::SetActionState(unsigned int state, float timer)
{
    // A state above 5 falls back to the first wait, so 6 becomes 0 and keeps the given timer.
    actionState = state > SPAWN_CYCLE_SPAWN ? static_cast<unsigned int>(SPAWN_CYCLE_WAIT_CLEANUP) : state;
    actionTimer = timer;
}

// ---------------------------------------------------------------------------
// Pools

Entity_Class *CFountain_Manager_Class::Build_Unit(const fountain_loadable_struct *kind)
{
    const fountain_unit_kind *type = Fountain_Unit_Kind(kind->objectType);
    if (!type)
        return nullptr;
    if (!kind->binary)
        return Construct_Fountain_Unit(kind->objectType, kind->definition.name, nullptr, nullptr);
    // A binary kind names its definition by index; an index outside the
    // table the world file gave builds nothing.
    const uintptr_t index = kind->definition.index;
    if (!binaryDefinitions || !binaryDefinitionSizes || binaryDefinitionCount == 0 || index >= binaryDefinitionCount)
        return nullptr;
    char word[FOUNTAIN_NAME_SIZE];
    snprintf(word, sizeof word, "%s", type->word);
    // This scoped object lives until the constructor in the return statement has finished, so the
    // definition's size is in force for the whole build.
    Entity_Definition_Bound bound(binaryDefinitions[index], binaryDefinitionSizes[index]);
    return Construct_Fountain_Unit(kind->objectType, word, binaryDefinitions[index],
                                   type->gear ? binaryGearBuffers : binaryBuffers);
}

void CFountain_Manager_Class::Build_Pool(fountain_loadable_struct *kind)
{
    const unsigned int size = maxAliveAtInstant;
    // The trailing parentheses zero the array. With a size of 8 there are 9 slots and the last
    // stays null; if the fourth unit fails to build, slots 0 to 2 are filled and slot 3 ends the
    // pool.
    kind->units = new fountain_unit_info_struct *[size + 1]();
    CConfiguration *config = Global_Config;
    for (unsigned int i = 0; i < size; ++i) {
        if (config && config->GetAsciiPath())
            Set_Path(config->GetAsciiPath());
        Entity_Class *unit = Build_Unit(kind);
        if (!unit)
            break;   // the pool ends at its first empty entry
        if (Spawner_Multiplayer()) {
            unit->SetRemote();
            unit->SetInitializing(false);
        }
        fountain_unit_info_struct *entry = new fountain_unit_info_struct{unit, nullptr, nullptr,
                                                                         FOUNTAIN_UNIT_IN_RESERVE};
        if (kind->scriptFile) {
            Script_Class *script = new Script_Class(kind->scriptFile);
            script->Load();
            script->Initialize_Stack();
            unit->Lend_Script(nullptr);
            // The project lists the script with a reference of its own; the
            // entry keeps the creator's.
            if (Global_AI_Manager && Global_AI_Manager->project)
                Global_AI_Manager->project->Add_Master_Reference(script);
            entry->ownScript = script;
        }
        kind->units[i] = entry;
    }
}

// Marks the kinds that the listed fountains refer to, then builds pools for those alone. The
// loadables and fountains must be added and the alive limit set beforehand. A second call leaves
// existing pools as they are and builds only the ones still lacking.
void CFountain_Manager_Class::Initialize_Assets()
{
    for (CFountain_Class **f = fountains.Begin(); f; f = fountains.Next()) {
        unsigned short *indices = nullptr;
        unsigned short count = 0;
        (*f)->Get_Loadable_Info(&indices, &count);
        for (unsigned int i = 0; i < count; ++i)
            if (fountain_loadable_struct *kind = Get_Fountain_Loadable(indices[i]))
                kind->used = 1;
    }
    for (unsigned int i = 0; i < numLoadables; ++i) {
        fountain_loadable_struct *kind = loadables[i];
        if (kind && kind->used && !kind->units)
            Build_Pool(kind);
    }
}

// ---------------------------------------------------------------------------
// The cycle

void CFountain_Manager_Class::Simulate(double dt)
{
    if (!active)
        return;
    // In a multiplayer game only the host runs the cycle; the other machines return before any
    // timer moves.
    if (Spawner_Multiplayer() && Global_Network && !Global_Network->AmIHost())
        return;
    FindWalkableGraphs();
    actionTimer -= static_cast<float>(dt);

    bool expired = false;
    for (CFountain_Class **f = waitingList.Begin(); f; f = waitingList.Next()) {
        (*f)->Dec_Waiting_Timer(static_cast<float>(dt));
        // The timer must drop below zero, not just reach it. With 3 seconds and steps of 0.5, the
        // sixth step gives 0 and the fountain stays; the seventh gives -0.5 and it leaves.
        if ((*f)->Get_Waiting_Timer() < 0) {
            expiredList.Append(*f);
            expired = true;
        }
    }
    // Begin and Next show that the list keeps its own cursor, so entries are gathered first and
    // extracted once the walk over waitingList is over.
    if (expired) {
        for (CFountain_Class **f = expiredList.Begin(); f; f = expiredList.Next())
            waitingList.Extract(*f);
        expiredList.Purge();
    }

    // One case runs per call, so a wait that ends here has its work done on the next frame. The
    // waits of 1.5, 1.0 and 0.2 seconds make a full round last at least 2.7 seconds.
    switch (actionState) {
    case SPAWN_CYCLE_WAIT_CLEANUP:
    case SPAWN_CYCLE_WAIT_SEARCH:
    case SPAWN_CYCLE_WAIT_SPAWN:
        if (actionTimer < 0) {
            actionTimer = 0;
            ++actionState;
        }
        break;
    case SPAWN_CYCLE_CLEANUP:
        Cleanup_Spawned_Units();
        actionTimer = FOUNTAIN_AFTER_CLEANUP;
        actionState = SPAWN_CYCLE_WAIT_SEARCH;
        break;
    case SPAWN_CYCLE_SEARCH:
        Find_Candidates();
        actionTimer = FOUNTAIN_AFTER_SEARCH;
        actionState = SPAWN_CYCLE_WAIT_SPAWN;
        break;
    case SPAWN_CYCLE_SPAWN:
        Spawn_Units();
        actionTimer = FOUNTAIN_AFTER_SPAWN;
        actionState = SPAWN_CYCLE_WAIT_CLEANUP;
        break;
    default:
        actionState = SPAWN_CYCLE_WAIT_CLEANUP;
        actionTimer = FOUNTAIN_AFTER_SPAWN;
        break;
    }
}

void CFountain_Manager_Class::FindWalkableGraphs()
{
    // The search runs once, on the first simulated frame, and Reset clears the flag so that a new
    // set of fountains is searched again.
    if (graphsFound)
        return;
    for (CFountain_Class **f = fountains.Begin(); f; f = fountains.Next())
        (*f)->FindWalkableGraph();
    graphsFound = true;
}

// Takes dead units and units too far from the player back into the reserve. Both give up their
// lent script and lower numSpawned, but only the dead raise numKilled, so a unit removed for
// distance doesn't use up the maxToSpawn allowance.
void CFountain_Manager_Class::Cleanup_Spawned_Units()
{
    Entity_Class *player = Global_User_Entity;
    Vector_3D_Class p = player ? player->Get_Transform()->Position() : Vector_3D_Class(0, 0, 0);
    Squad_Class *squad = Spawner_Player_Squad(player);

    Single_List_Class<fountain_unit_info_struct *> takenBack;
    for (fountain_unit_info_struct **slot = spawnedUnits.Begin(); slot; slot = spawnedUnits.Next()) {
        fountain_unit_info_struct *u = *slot;
        Entity_Class *unit = u->unit;
        CBrainContext *brain = unit->GetBrain();
        CFountain_Class *f = brain ? brain->spawner : nullptr;
        if (!unit->IsAlive()) {
            ++numKilled;
            unit->Lend_Script(nullptr);
            if (f)
                f->Kill_Unit();
            // A lent script goes back to the fountain that lent it, or is released directly when
            // the unit has no fountain. Clearing poolScript afterwards keeps Free_Loadable from
            // releasing it a second time.
            if (u->poolScript && f)
                f->ReleaseScript(u->poolScript);
            else if (u->poolScript)
                u->poolScript->Release();
            u->poolScript = nullptr;
            takenBack.Append(u);
            continue;
        }
        // Units stay while their fountain is off or they fight; without a
        // player there is no distance to measure.
        if (!f || !f->Get_Active() || (brain && brain->IsEngaged()) || !player)
            continue;
        Vector_3D_Class position = unit->Get_Transform()->Position();
        const float kill = f->Get_Kill_Distance();
        const double d = squad ? squad->Closest_Unit_Distance(position, kill) : AILIB_quick_distance3D(p, position);
        // A unit exactly at the kill distance stays.
        if (d <= kill)
            continue;
        if (brain)
            brain->SetKilledByFountain(unit);
        unit->InstantDeath();
        unit->SetKilledByFountain(true);
        f->Forget_Unit();
        Script_Class *lent = u->poolScript;
        if (lent)
            f->ReleaseScript(lent);
        u->poolScript = nullptr;
        if (Script_Class *script = unit->GetScript()) {
            script->Terminate(true);
            // The fountain may lend its copy to another unit now.
            if (script == lent)
                unit->Lend_Script(nullptr);
        }
        takenBack.Append(u);
    }
    // Entries leave spawnedUnits only now, because extracting them during the walk above would
    // disturb its cursor.
    for (fountain_unit_info_struct **slot = takenBack.Begin(); slot; slot = takenBack.Next()) {
        --numSpawned;
        (*slot)->state = FOUNTAIN_UNIT_IN_RESERVE;
        spawnedUnits.Extract(*slot);
    }
}

// The key is the distance plus 70 times the dot product of the flattened direction to the fountain
// and the player's third matrix row. A distance of 100 becomes 170 for a dot product of 1, stays
// 100 for 0 and becomes 30 for -1. Height is left out of the direction.
void CFountain_Manager_Class::Add_Candidate(CFountain_Class *f, float key, Matrix_3D_Class player)
{
    const Vector_3D_Class at = f->Get_Transform()->Position();
    Vector_3D_Class n(at.x - player.p[0], 0, at.z - player.p[2]);
    n.Normalize();
    const float total = static_cast<float>(key + FOUNTAIN_FACING_WEIGHT * n.Dot_Product(player.Row(2)));
    // A search keeps the first 16 fountains it finds, in list order; the
    // others wait for a later search.
    if (candidates->Get_Count() < static_cast<int>(FOUNTAIN_MAX_CANDIDATES))
        candidates->Push(f, total);
}

void CFountain_Manager_Class::Find_Candidates()
{
    // The flush comes before the early returns, so when a limit is reached Spawn_Units finds an
    // empty heap and not the candidates of the previous search.
    candidates->Flush();
    if (maxAliveAtInstant != 0 && numSpawned >= maxAliveAtInstant)
        return;
    // A limit of 0 means no total limit. With a limit of 10, 3 units alive and 7 killed stop the
    // search; if one of the living is then removed for distance, 2 + 7 is 9 and searching resumes.
    if (maxToSpawn != 0 && numSpawned + numKilled >= maxToSpawn)
        return;
    Entity_Class *player = Global_User_Entity;
    if (!player)
        return;
    // With a limit of 8 and 5 units out, the room is 3. The check above keeps this unsigned
    // subtraction from wrapping for a nonzero limit.
    const unsigned int room = maxAliveAtInstant - numSpawned;
    const Matrix_3D_Class t = *player->Get_Transform();
    Vector_3D_Class p = t.Position();
    Squad_Class *squad = Spawner_Player_Squad(player);
    for (CFountain_Class **slot = fountains.Begin(); slot; slot = fountains.Next()) {
        CFountain_Class *f = *slot;
        if (!f->Is_Ready_For_Units(room))
            continue;
        Vector_3D_Class at = f->Get_Transform()->Position();
        const double d = squad ? squad->Closest_Unit_Distance(at, f->Get_Min_Magic()) : AILIB_quick_distance(at, p);
        // Written as a negated comparison, so a distance that is not a number is rejected too. The
        // accepted range excludes both ends, and the lower end counts only when useMinDistance is
        // set.
        if (!(d < f->Get_Max_Magic()))
            continue;
        if (f->Get_Flags().useMinDistance && !(d > f->Get_Min_Magic()))
            continue;
        Add_Candidate(f, static_cast<float>(d), t);
    }
}

void CFountain_Manager_Class::Spawn_Units()
{
    for (int i = 0; i < candidates->Get_Count(); ++i) {
        // The room is worked out again for each candidate, as the previous one may have used some
        // of it. Signed arithmetic matters if the limit was lowered: 4 allowed with 6 out gives -2
        // and ends the loop.
        const int room = static_cast<int>(maxAliveAtInstant) - static_cast<int>(numSpawned);
        if (room <= 0)
            break;
        CFountain_Class *f = (*candidates)[i];
        // The returned count must agree with the entries added to spawnedUnits, because
        // Cleanup_Spawned_Units later subtracts one for each entry it takes back.
        numSpawned += f->Process_Spawn_Request(loadables, numLoadables, static_cast<unsigned int>(room), &spawnedUnits);
        f->Set_Waiting_Timer(FOUNTAIN_COOL_DOWN);
        // A fountain is listed once at most; a second entry would make Simulate count its timer
        // down twice per frame. The cool-down starts even if the request produced no unit.
        if (!waitingList.Find(f))
            waitingList.Append(f);
    }
}

// ---------------------------------------------------------------------------
// Fountains

void CFountain_Manager_Class::Add_Fountain(CFountain_Class *f)
{
    // Duplicates are ignored, so the manager holds exactly one reference per listed fountain,
    // given back by Delete_Fountain or Reset.
    if (!f || fountains.Find(f))
        return;
    f->Add_Ref();
    fountains.Append(f);
}

void CFountain_Manager_Class::Delete_Fountain(CFountain_Class *f)
{
    if (!f || !fountains.Find(f))
        return;
    fountains.Extract(f);
    // The waiting list holds no reference of its own, so the fountain must leave it before the
    // release below.
    waitingList.Extract(f);
    f->Release();
}

void CFountain_Manager_Class::Set_Fountain_Active(char *name, bool on)
{
    if (!name)
        return;
    // The walk doesn't stop at the first match: every fountain with this exact, case-sensitive
    // name is switched.
    for (CFountain_Class **f = fountains.Begin(); f; f = fountains.Next())
        if ((*f)->Get_Access_Name() && strcmp((*f)->Get_Access_Name(), name) == 0)
            (*f)->Set_Active(on);
}

// Returns null if no fountain lies strictly within the limit. On a tie the one earlier in the list
// wins. No reference is added for the caller.
CFountain_Class *CFountain_Manager_Class::Closest_Fountain(Vector_3D_Class p, double limit)
{
    CFountain_Class *best = nullptr;
    double bestDistance = limit;
    for (CFountain_Class **f = fountains.Begin(); f; f = fountains.Next()) {
        Vector_3D_Class at = (*f)->Get_Transform()->Position();
        const double d = AILIB_quick_distance(p, at);
        if (d < bestDistance) {
            best = *f;
            bestDistance = d;
        }
    }
    return best;
}

void CFountain_Manager_Class::Submit_Geometry(Camera_Class &camera)
{
    // An inactive manager draws nothing, just as Simulate does no work for it.
    if (!active)
        return;
    for (CFountain_Class **f = fountains.Begin(); f; f = fountains.Next())
        (*f)->Submit_Geometry(camera);
}
