// Unit spawners: places on the map (fountains) that keep a mission busy by
// putting units into the world during play, and the one manager of the
// world that runs them.
//
// The world file declares loadable unit kinds (a definition file, an object
// type and an optional script) and fountains (a position, a team, limits and
// the kinds they produce, by index into the kind table). Once the file is
// read, Initialize_Assets builds a pool of ready units for every kind some
// fountain uses, so that nothing is loaded during play. From then on the
// world's frame loop calls Simulate every game frame: the manager takes back
// units that died or strayed too far from the player, picks fountains out
// of view at the right distance from the player, and puts batches of pooled
// units into the world there. A unit taken back returns to its pool and is
// spawned again later.
//
// The manager is made and destroyed with the world and loaded once. Both
// classes are reference counted. Main thread only; in a network game only
// the host runs the cycle.
#pragma once

#include <cstdint>
#include <cstdio>

#include "host/ref_class.h"
#include "math3d/math3d.h"
#include "render/bounds.h"
#include "util/heaps.h"
#include "util/single_list.h"

class Camera_Class;
class Entity_Class;
class Script_Class;
class CFountain_Class;
union order_param_union;
struct walkable_graph_node_struct;
struct walkable_graph_struct;

// Limits of the system.
constexpr unsigned int FOUNTAIN_MAX_LOADABLES = 64;
constexpr unsigned int FOUNTAIN_MAX_INDICES = 16;
constexpr unsigned int FOUNTAIN_MAX_BATCH = 8;
constexpr unsigned int FOUNTAIN_MAX_ALIVE = 16;
constexpr unsigned int FOUNTAIN_MAX_CANDIDATES = 16;
// Spawn modes 0 to 2 are served; a fountain whose mode is not below this
// spawns nothing.
constexpr unsigned int _FSPAWN_MAX_METHOD = 3;
// A name read from a world file is one word of at most this many characters
// (longer words are cut).
constexpr int FOUNTAIN_NAME_SIZE = 128;
// "Regular_Object": the object type of a kind that names none.
constexpr uint32_t FOUNTAIN_DEFAULT_OBJECT_TYPE = 70;
// The team number of a fountain whose block gives none ("No_Team" is 99,
// the team numbers are counted from it).
constexpr uint16_t FOUNTAIN_NO_TEAM_ID = 99;

// States of a pooled unit.
enum {
    FOUNTAIN_UNIT_IN_RESERVE = 1,
    FOUNTAIN_UNIT_IN_WORLD = 2,
};

// One pooled unit.
struct fountain_unit_info_struct {
    Entity_Class *unit;       // one reference; built once
    Script_Class *ownScript;  // the unit's own script (one reference), or null
    Script_Class *poolScript; // lent by the fountain for the current life, or null
    uint16_t state;           // FOUNTAIN_UNIT_IN_RESERVE or FOUNTAIN_UNIT_IN_WORLD
};

// One loadable unit kind, passed by value to Add_Fountain_Loadable.
struct fountain_loadable_struct {
    uint8_t binary = 0;              // 1: read from a binary world file
    // Text world: the definition file's name (the manager's own copy).
    // Binary world: the index into the binary definition table, not owned.
    union {
        char *name;
        uintptr_t index;
    } definition = {nullptr};
    char *scriptFile = nullptr;      // owned copy, or null
    uint32_t objectType = FOUNTAIN_DEFAULT_OBJECT_TYPE;
    uint8_t used = 0;                // some fountain lists this kind
    // The pool: Get_Max_Alive_at_Instant entries and a null end mark; it
    // ends at its first null entry.
    fountain_unit_info_struct **units = nullptr;
};

// Four bytes, read and written as one 32-bit word.
struct fountain_flags_struct {
    uint8_t homogeneous;     // byte 0: "Homogeneous:" (not used by the cycle)
    uint8_t useMinDistance;  // byte 1: the player must be farther than minMagic
    uint8_t reserved[2];

    uint32_t Word() const;
    void Set_Word(uint32_t word);
};
static_assert(sizeof(fountain_flags_struct) == 4, "the flag word is four bytes");
// Homogeneous and the minimum distance test on.
constexpr uint32_t FOUNTAIN_DEFAULT_FLAGS = 257;

class CFountain_Class : public Ref_Class {
public:
    CFountain_Class(Matrix_3D_Class transform, unsigned short team);
    ~CFountain_Class() override;
    CFountain_Class(const CFountain_Class &) = delete;
    CFountain_Class &operator=(const CFountain_Class &) = delete;

    // The "Fountain" block of a text world file (the file just after the
    // word "Fountain"), and its binary body at `data`: the bytes used.
    // The binary reader never reads at or past `end` (null: unbounded).
    void Load(FILE *file);
    unsigned int Load(char *data, const char *end = nullptr);
    // Writes the block; a fountain without load indices writes nothing.
    void Save(FILE *file);

    void Set_Team_ID(unsigned short team) { teamId = team; }
    // Frees the old copy and keeps a copy of `name` (none for null).
    void Set_Access_Name(char *name);
    void Set_Active(bool on) { active = on; }
    void Set_Max_Spawn(unsigned short n) { maxSpawn = n; }
    // 1 to 8; any other value leaves the batch size as it is.
    void Set_Batch_Size(unsigned short n);
    // Clamped to 1 to 16.
    void Set_Max_Alive(unsigned short n);
    void Set_Spawn_Mode(unsigned short mode) { spawnMode = mode; }
    void Set_Flags(fountain_flags_struct *f);
    // Copies the transform; the rotation and the view sphere stay.
    void Set_Transform(Matrix_3D_Class m) { transform = m; }
    // Builds the transform from the three angles (radians) at the present
    // position and places the view sphere there.
    void Set_Rotation(double a, double b, double c);
    // Takes over the caller's reference.
    void Set_User_Script(Script_Class *script);
    void Set_Waiting_Timer(float t) { waitingTimer = t; }
    void Dec_Waiting_Timer(float dt) { waitingTimer -= dt; }

    unsigned short Get_Team_ID() const { return teamId; }
    char *Get_Access_Name() const { return accessName; }
    bool Get_Active() const { return active; }
    unsigned short Get_Max_Spawn() const { return maxSpawn; }
    unsigned short Get_Batch_Size() const { return batchSize; }
    unsigned short Get_Max_Alive() const { return maxAlive; }
    unsigned short Get_Num_Alive() const { return static_cast<unsigned short>(numAlive); }
    unsigned int Get_Num_Killed() const { return numKilled; }
    unsigned short Get_Spawn_Mode() const { return spawnMode; }
    Script_Class *Get_User_Script() const { return userScript; }
    fountain_flags_struct Get_Flags() const { return flags; }
    Matrix_3D_Class *Get_Transform() { return &transform; }
    void Get_Rotation(double &a, double &b, double &c) const;
    float Get_Waiting_Timer() const { return waitingTimer; }
    void Get_Loadable_Info(unsigned short **indices, unsigned short *count);
    const SPHERE &Get_View_Sphere() const { return viewSphere; }
    float Get_Min_Magic() const { return minMagic; }
    float Get_Max_Magic() const { return maxMagic; }
    float Get_Kill_Distance() const { return killDistance; }
    void Set_Magic(float minDistance, float maxDistance, float kill);
    unsigned short Get_Load_Cursor() const { return loadCursor; }
    walkable_graph_struct *Get_Walkable_Graph() const { return walkableGraph; }
    walkable_graph_node_struct *Get_Anchor_Node() const { return anchorNode; }

    // False when 16 indices are held; true when k is held or was appended.
    bool Add_Index(unsigned short k);
    // The last index takes the place of k; false when k is not held.
    bool Delete_Index(unsigned short k);
    void Reset_Index_Table() { indexCount = 0; }
    // Team, name, active, limits, batch, mode, user script, flags and the
    // load indices of `other`; nothing for null.
    void Copy_Params(CFountain_Class *other);

    // True when the fountain is wholly outside the current view (or there
    // is no view to test).
    bool OffScreen();
    // Whether a batch may come out now with `room` free places.
    bool Is_Ready_For_Units(unsigned int room);

    // Puts one pooled unit into the world and appends it to `list`.
    void Spawn(fountain_unit_info_struct *u, Single_List_Class<fountain_unit_info_struct *> *list);
    // One batch of the kind at the cursor; the cursor moves on. The units
    // spawned (0 or the batch size).
    unsigned int Process_Spawn_Request(fountain_loadable_struct **kinds, unsigned int numKinds, unsigned int room,
                                       Single_List_Class<fountain_unit_info_struct *> *list);
    // As Process_Spawn_Request without the room and mode test.
    unsigned int Process_March_Request(fountain_loadable_struct **kinds, unsigned int numKinds, unsigned int room,
                                       Single_List_Class<fountain_unit_info_struct *> *list);
    // Spawns nothing.
    unsigned int Process_Smart_Request(fountain_loadable_struct **kinds, unsigned int numKinds, unsigned int room,
                                       Single_List_Class<fountain_unit_info_struct *> *list);
    // One batch of kind k (the cursor stays); 0 when the kind is missing or
    // has too few units in reserve.
    unsigned int Homogeneous_Spawn(fountain_loadable_struct **kinds, unsigned int k,
                                   Single_List_Class<fountain_unit_info_struct *> *list);

    // Unit scripts: a copy of the user script for a unit (from the pool, or
    // a new one), a lent script given back, and the script a pooled unit
    // runs for its next life.
    Script_Class *GetFreeScript();
    void AssignScript(fountain_unit_info_struct *u, Entity_Class *unit);
    void ReleaseScript(Script_Class *script);

    // One of its units died; switches the fountain off after maxSpawn deaths.
    void Kill_Unit();
    // One of its units was taken back.
    void Forget_Unit();

    // The walkable graph and node nearest to the fountain.
    void FindWalkableGraph();
    void SetWalkableGraph(Entity_Class *unit);
    // The unit's first order: walk off the anchor node along its first link.
    void ForceFromAnchor(Entity_Class *unit);
    void Give_Order(Entity_Class *unit, int type, unsigned int orderFlags, double time, order_param_union *p1,
                    order_param_union *p2, order_param_union *p3);

    // Debug drawing: an arrow, three arrows along a transform's rows, and
    // the fountain's own arrows with its label.
    static void DrawVector(Vector_3D_Class &origin, Vector_3D_Class &axis, Vector_3D_Class &up, Camera_Class &camera,
                           unsigned long colour);
    static void DrawTransform(Matrix_3D_Class &m, Camera_Class &camera, unsigned long colour);
    void Submit_Geometry(Camera_Class &camera);

private:
    uint16_t teamId;
    char *accessName = nullptr;
    bool active = true;
    fountain_flags_struct flags;
    uint32_t numAlive = 0;
    uint32_t numKilled = 0;
    float waitingTimer = -6.0f;
    uint16_t maxSpawn = 0;
    uint16_t batchSize = 1;
    uint16_t maxAlive = 0;    // 0: no limit of its own
    uint16_t spawnMode = 0;
    uint16_t loadCursor = 0;
    walkable_graph_struct *walkableGraph = nullptr;
    walkable_graph_node_struct *anchorNode = nullptr;
    uint16_t indexCount = 0;
    uint16_t loadIndices[FOUNTAIN_MAX_INDICES] = {};
    Script_Class *userScript = nullptr;
    Single_List_Class<Script_Class *> *scriptPool = nullptr;
    Matrix_3D_Class transform;
    double rotation[3] = {0, 0, 0};
    SPHERE viewSphere = {0, 0, 0, 0};
    float minMagic = 400.0f;
    float maxMagic = 500.0f;
    float killDistance = 580.0f;
};

class CFountain_Manager_Class : public Ref_Class {
public:
    CFountain_Manager_Class();
    ~CFountain_Manager_Class() override;
    CFountain_Manager_Class(const CFountain_Manager_Class &) = delete;
    CFountain_Manager_Class &operator=(const CFountain_Manager_Class &) = delete;

    // Back to an empty system: fountains, kinds and their pools released.
    // The counts of spawned and killed units stay: a manager is loaded once.
    void Reset();

    // The "FountainSystem" block of a text world file, the file just after
    // that word. Resets the manager first.
    void Load(FILE *file);
    // The binary world file's record body at *cursor; the cursor moves past
    // it. Resets the manager first. The second form never reads at or past
    // `end` and stops there when the body is cut short.
    void Load(char **cursor);
    void Load(char **cursor, const char *end);
    // A "Loadable" block (text), or its binary body at `data` (the bytes
    // used; never reading at or past `end` when it is given).
    void Load_Loadable(FILE *file);
    unsigned int Load_Loadable(char *data, const char *end = nullptr);
    // Writes the "FountainSystem" block; nothing without loadable kinds.
    void Save(FILE *file);
    void Save_Loadable(FILE *file, unsigned int index);
    // The binary world file's tables that binary kinds build their units
    // from: definitions by index with their sizes in bytes, the buffers
    // passed to every kind but gears and frames, and those of gears and
    // frames. The binary reader calls this just before Load(char **). A
    // kind naming a definition at or past the count builds nothing; a unit
    // is read only within its definition's size.
    void SetBinaryBuffers(char **definitions, const int *definitionSizes, unsigned int definitionCount,
                          char **buffers, unsigned int bufferCount, char **gearBuffers);

    // False past 64 kinds or for a text kind without a definition name.
    // The manager keeps its own copies of the names.
    bool Add_Fountain_Loadable(fountain_loadable_struct kind);
    fountain_loadable_struct *Get_Fountain_Loadable(unsigned short i);
    unsigned int Get_Num_Loadables() const { return numLoadables; }

    // Builds the unit pools; once, after the whole world file was read.
    void Initialize_Assets();
    // One step of the spawn cycle; every game frame.
    void Simulate(double dt);
    void FindWalkableGraphs();
    void Cleanup_Spawned_Units();
    void Find_Candidates();
    void Spawn_Units();
    void Add_Candidate(CFountain_Class *f, float key, Matrix_3D_Class player);

    // The list holds one reference on each fountain.
    void Add_Fountain(CFountain_Class *f);
    void Delete_Fountain(CFountain_Class *f);
    // Every fountain of that name (exact comparison) switched on or off.
    void Set_Fountain_Active(char *name, bool on);
    // The fountain nearest to p on the ground and nearer than limit, or null.
    CFountain_Class *Closest_Fountain(Vector_3D_Class p, double limit);
    // Debug drawing of every fountain while the system runs.
    void Submit_Geometry(Camera_Class &camera);

    void Set_Active(bool on) { active = on; }
    bool Get_Active() const { return active; }
    void Set_Max_To_Spawn(unsigned int n) { maxToSpawn = n; }
    unsigned int Get_Max_To_Spawn() const { return maxToSpawn; }
    // Clamped to 1 to 16.
    void Set_Max_Alive_at_Instant(unsigned int n);
    unsigned int Get_Max_Alive_at_Instant() const { return maxAliveAtInstant; }
    // A state above 5 becomes 0.
    void SetActionState(unsigned int state, float timer);
    unsigned int Get_Action_State() const { return actionState; }
    float Get_Action_Timer() const { return actionTimer; }
    unsigned int Get_Num_Spawned() const { return numSpawned; }
    unsigned int Get_Num_Killed() const { return numKilled; }
    Single_List_Class<CFountain_Class *> &Get_Fountains() { return fountains; }
    Single_List_Class<fountain_unit_info_struct *> &Get_Spawned_Units() { return spawnedUnits; }
    Heap_Class<CFountain_Class *, float> &Get_Candidates() { return *candidates; }
    Single_List_Class<CFountain_Class *> &Get_Waiting_List() { return waitingList; }

private:
    // The kind's pool filled; an empty pool for an object type that builds
    // no unit.
    void Build_Pool(fountain_loadable_struct *kind);
    Entity_Class *Build_Unit(const fountain_loadable_struct *kind);
    void Free_Loadable(fountain_loadable_struct *kind);
    // Reads a block body after Reset (binary form).
    void Load_Body(char **cursor, const char *end);

    float actionTimer = 0;
    uint32_t actionState = 5;
    bool graphsFound = false;
    bool active = false;
    uint32_t maxToSpawn = 0;
    uint32_t maxAliveAtInstant = 4;
    uint32_t numSpawned = 0;
    uint32_t numKilled = 0;
    char **binaryDefinitions = nullptr;
    const int *binaryDefinitionSizes = nullptr;
    unsigned int binaryDefinitionCount = 0;
    char **binaryBuffers = nullptr;
    char **binaryGearBuffers = nullptr;
    Single_List_Class<CFountain_Class *> waitingList;
    Single_List_Class<CFountain_Class *> expiredList;
    Single_List_Class<CFountain_Class *> fountains;
    Single_List_Class<fountain_unit_info_struct *> spawnedUnits;
    Heap_Class<CFountain_Class *, float> *candidates;
    uint32_t numLoadables = 0;
    fountain_loadable_struct *loadables[FOUNTAIN_MAX_LOADABLES] = {};
};
