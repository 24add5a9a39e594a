// The AI as the mission runtime and the units see it: the brain manager
// (one per mission, Global_AI_Manager, made and released by the world) with
// the side brains and the mission's script project, the tactical manager,
// and CBrainContext, the AI record of one unit (made by the unit, which
// owns it). Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "aisystem/brain/access_name.h"
#include "math3d/math3d.h"
#include "util/metaclass.h"
#include "util/single_list.h"

class Base_Project_Class;
class Camera_Class;
class CBullet;
class CFountain_Class;
class CInstrumentManager;
class CPath;
class CRadar;
class CTerrain;
class CWeapon;
class Entity_Class;
class Script_Class;
class Squad_Class;
class Squad_Manager_Class;
struct ai_team_config_struct;
struct packet;
union order_param_union;
struct walkable_graph_node_struct;
struct walkable_graph_struct;

// How a unit is controlled.
enum {
    CONTROL_USER = 0,
    CONTROL_SCRIPT = 1,
    CONTROL_DIRECT = 2,
    CONTROL_TACTICAL = 3,
    CONTROL_AUTO = 5
};
// Engagement modes; also the tactic category (patrol, combat, pursue) and
// the index of an alert row's stick factors.
enum {
    ENGAGEMENT_NONE = 0,
    ENGAGEMENT_COMBAT = 1,
    ENGAGEMENT_POST_COMBAT = 2
};

// Alert events and what they weigh (points added to the side's account).
enum {
    DEFCON_EVENT_MINOR = 0,
    DEFCON_EVENT_NOTICE = 1,
    DEFCON_EVENT_COMBAT = 2,      // a unit of the side enters combat
    DEFCON_EVENT_NEAR_MISS = 3,   // a bullet of another side passes close
    DEFCON_EVENT_HIT = 4,         // a unit of the side is hit
    DEFCON_EVENT_GEAR_LOST = 5,   // a walking gear of the side is destroyed or injured
    DEFCON_EVENT_MAJOR = 6,
    DEFCON_EVENT_COUNT = 7
};
// Script states the AI raises in a unit's script.
enum {
    AI_STATE_DEAD = 5,
    AI_STATE_SHOT_AT = 11,
    AI_STATE_HIT_BY_PLAYER = 12,
    AI_STATE_PATH_REACHED = 13,
    AI_STATE_PATH_FAILED = 14,
    AI_STATE_UNIT_FLAG = 27,
    AI_STATE_HIT = 28,
    AI_STATE_ENGAGED = 29,
    AI_STATE_DISENGAGED = 30,
    AI_STATE_EVERY_FRAME = 31
};
// Seconds a tactic keeps a unit it is handed by its side brain.
constexpr double TACTIC_HOLD_TIME = 5.0;

// The highest alert level, and the level GetDefcon gives for a side without a brain.
constexpr unsigned DEFCON_MAX_LEVEL = 5;
constexpr unsigned DEFCON_NO_BRAIN = 6;
constexpr int DEFCON_ROWS = 6;
// "Never" in the alert table.
constexpr float DEFCON_NEVER = 1e30f;

class CBrainContext;
class CBrain_Class;
class CBrain_Manager_Class;
class Base_Tactical_Class;
class Tactical_Manager_Class;

// One row of the alert table: what a side's units do at one alert level.
struct defcon_status_struct {
    float sensor_range;      // radar range given when the level changes
    float sensor_on_time;    // seconds active sensors stay on in a cycle
    float sensor_off_time;   // seconds they stay off
    float engage_range;      // a unit engages when its nearest enemy is this close
    float sighting_time;     // seconds of sight of the nearest enemy before engaging
    float burst_amount;      // mean burst length
    float fire_wait_time;    // mean wait between shots
    float memory_time;       // seconds a shooter or striker is remembered
    float column8;           // kept in the table; nothing reads it
    float column9;           // kept in the table; nothing reads it
    float post_combat_time;  // seconds of post-combat after combat ends
    float stick[3];          // throttle factor per engagement mode
    float hold_time;         // seconds before the level may fall by one
    float rise_points;       // points above which the level rises by one
    bool (*test)(Entity_Class *unit, CBrainContext *context);   // engagement test
};

// The engagement test of every alert row: whether the unit should fight.
bool EngagementTest1(Entity_Class *unit, CBrainContext *context);

// Dead, downed or waiting out its death delay: alive perhaps, but out of
// the fight for its side, its squad, the enemy's brains and the scripts.
bool AI_Out_Of_Action(Entity_Class *unit);
// The points an alert event adds (0 for unknown events).
float Defcon_Event_Points(unsigned event);
// The AI's draw: uniform in [0, 1), from the simulation's stream.
double AI_Random();

// Bits of CBrainContext::flags.
constexpr unsigned char BRAIN_FLAG_PERSISTENT_SCRIPT = 1 << 0;
constexpr unsigned char BRAIN_FLAG_HAS_SCRIPT = 1 << 1;
constexpr unsigned char BRAIN_FLAG_TACTIC_RUNNING = 1 << 2;
constexpr unsigned char BRAIN_FLAG_SQUAD_LEADER = 1 << 3;
constexpr unsigned char BRAIN_FLAG_SQUADMATE = 1 << 4;
constexpr unsigned char BRAIN_FLAG_COMMANDED = 1 << 5;
// Bits of CBrainContext::status_bits.
constexpr unsigned char BRAIN_STATUS_KILLED = 1 << 0;
constexpr unsigned char BRAIN_STATUS_PATH_MASK = 0x06;
constexpr int BRAIN_STATUS_PATH_SHIFT = 1;
constexpr unsigned char BRAIN_STATUS_LEVEL_MASK = 0x38;
constexpr int BRAIN_STATUS_LEVEL_SHIFT = 3;
// Contact bits of friendly_bits, enemy_bits, focus_bits and target_bits.
constexpr unsigned char CONTACT_IN_RANGE = 1 << 0;
constexpr unsigned char CONTACT_WAS_IN_RANGE = 1 << 1;
constexpr unsigned char CONTACT_VISIBLE = 1 << 2;
constexpr unsigned char CONTACT_WAS_VISIBLE = 1 << 3;
constexpr unsigned char CONTACT_ENEMY_DETECTED = 1 << 3;
constexpr unsigned char CONTACT_ENEMY_WAS_VISIBLE = 1 << 4;
constexpr unsigned char CONTACT_FACES_TARGET = 1 << 4;
constexpr unsigned char CONTACT_TARGET_AVERTED = 1 << 5;
// Bits of CBrainContext::engaged.
constexpr unsigned char ENGAGED_LAST_FRAME = 1 << 0;
constexpr unsigned char ENGAGED_THIS_FRAME = 1 << 1;

class CBrainContext {
public:
    CBrainContext();
    ~CBrainContext();

    void Simulate(Matrix_3D_Class &transform, double dt);
    // Uses the frame time of the most recent Simulate of any context.
    void PostSimulate(Matrix_3D_Class &transform, double dt);
    // Draws the user unit's cockpit display.
    void Submit_Geometry(Matrix_3D_Class &eye, Camera_Class &camera);
    void ResetOrigin(Vector_3D_Class &home);
    // The context keeps a reference on the squad it belongs to (null: none).
    void Hold_Squad(Squad_Class *to);
    // The context keeps a reference on the path its unit follows (null:
    // none), so that the path outlives whichever of the unit's parts made it.
    void Hold_Path(CPath *to);
    void SetLastStriking(CBullet *bullet, Entity_Class *unit);
    void SetLastShooting(CBullet *bullet, Entity_Class *unit);
    // Forwarded to the unit's side brain; a null unit does nothing.
    void Submit_Defcon_Event(unsigned int event, Entity_Class *unit);
    // Applies a side's level and row when the context follows its side.
    void Change_Defcon(unsigned level, defcon_status_struct *row);
    // The throttle of the alert row in force for the engagement mode.
    float GetStick();
    void Respawn();
    bool CheckTargetLine(Entity_Class *target, CWeapon *weapon);
    // Seconds to wait between bursts: the row's mean within half a second.
    float GetFireWaitTime();
    // Rounds of the next burst: the row's mean within 1.5, at least 1.
    float GetBurstAmount();
    // 0 for no unit, 2 for a squadmate facing a unit of the player's side, else 6.
    float EngageTime(Entity_Class *unit);
    bool IsEngaged() const { return engagement_mode == ENGAGEMENT_COMBAT; }
    void SetFocusUnit(Entity_Class *unit, bool by_squad);
    void AbortTactic();
    // Raises the killed-by-spawner state of the unit's script.
    void SetKilledByFountain(Entity_Class *unit);
    // Take the reference they are given; null does nothing.
    void AddSensorControl(CInstrumentManager *manager);
    void AddFireControl(CInstrumentManager *manager);
    void RemoveAllInstrument();
    // The instruments' control step, their packets out and in.
    void UpdateControl();
    void NetworkSendPacket(Entity_Class *unit);
    void NetworkProcessPacket(packet *p);
    unsigned AlertLevel() const { return (status_bits & BRAIN_STATUS_LEVEL_MASK) >> BRAIN_STATUS_LEVEL_SHIFT; }

    // The side brain and its alert row.
    CBrain_Class *brain = nullptr;
    unsigned char defcon_driven = 0;   // follows its side's alert level
    defcon_status_struct *defcon = nullptr;
    unsigned char active = 1;       // may be handed tactics
    unsigned char targetable = 1;   // other units may target it
    unsigned char unit_flag = 0, unit_flag_previous = 0;   // script state 27 on the rising edge
    Vector_3D_Class target_point{0, 0, 0};   // last known position of the weapons target
    float sensor_timer = 0;
    unsigned char sensors_active = 0;   // the unit's active sensors, cycled by its brain
    float sight_time = 0;   // how long the nearest enemy has been in sight
    int16_t control_mode = CONTROL_USER;
    int16_t ai_control_class = 1;   // 4 frames, 7 aircraft in the kill accounting; 1 gets no tactics
    int16_t engagement_mode = ENGAGEMENT_NONE;
    int16_t targeting_mode = 2;     // 0 nearest, 1 weakest, 2 strongest enemy
    unsigned char engaged = 0;      // ENGAGED_LAST_FRAME, ENGAGED_THIS_FRAME
    float combat_time = 0;          // seconds of combat left without a reason to fight
    float post_combat_time = 0;     // seconds of post-combat left
    float visibility_range = 250;
    unsigned char shot_at = 0;      // a near miss since the last signal (script state 11)
    unsigned char hit_by_player = 0, hit_by_player_latched = 0;
    Entity_Class *nearest_friendly = nullptr;
    float friendly_notify_range = 64;
    float friendly_distance = 1e30f;
    unsigned char friendly_bits = 0;
    uint16_t friendly_count = 0, friendly_count2 = 0;
    Entity_Class *nearest_enemy = nullptr;
    bool nearest_enemy_sighted = false;   // the radar has eyes on the nearest enemy
    float enemy_notify_range = 180;
    float enemy_distance = 1e30f;
    unsigned char enemy_bits = 0;
    uint16_t enemy_count = 0, enemy_count2 = 0;
    Entity_Class *weapons_target = nullptr;
    float retarget_timer = 0;   // seconds before the weapons target may change
    float target_notify_range = 180;
    float target_distance = 1e30f;
    float damage_attempted = 0, damage_achieved = 0, hit_ratio = 0;
    unsigned char target_bits = 0;
    unsigned char target_locked = 0;
    unsigned char target_visible = 0;
    unsigned char aim_to_miss = 0;    // aim beside the target
    unsigned char enemy_killed = 0, enemy_killed_previous = 0;   // set when the unit killed an enemy
    unsigned char target_in_weapon_range = 0;
    unsigned char sight_recheck = 0;
    float sight_recheck_timer = 0;    // random in [0, 2) at construction
    float target_bearing = 0, target_pitch = 0;
    Entity_Class *focus_unit = nullptr;
    float focus_notify_range = 180;
    float focus_distance = 1e30f;
    unsigned char focus_bits = 0;
    unsigned char focus_by_squad = 0;
    uint16_t hit_signal_pending = 0;      // script state 2, 3 or 4 after a hit
    uint16_t hit_signal = 0;              // the state raised this frame
    unsigned char status_bits = 1 << BRAIN_STATUS_LEVEL_SHIFT;   // BRAIN_STATUS_*
    CPath *path = nullptr;                // one reference (Hold_Path)
    CFountain_Class *spawner = nullptr;   // the spawner that made the unit
    // The firing words: a wait between bursts, the rounds of the burst and
    // a clear line to the target (free fire: no aim test needed). Without
    // free fire, a unit whose tactic runs (flags) fires once its aim passes
    // near the target.
    unsigned char fire_wait = 0;
    float fire_wait_timer = 0;
    uint16_t burst_count = 0;
    unsigned char line_clear = 0;
    unsigned char precise_fire = 0;   // the weapon sight tests the line itself, not boxes
    unsigned char reactions[2] = {0, 0};   // the vehicle's hit reactions under way
    Entity_Class *killer = nullptr;       // who destroyed the unit
    unsigned char hold_fire = 0;
    unsigned char defensive = 0;
    unsigned char auto_aim = 1, auto_scan = 1;
    unsigned char near_miss_alert = 0;
    unsigned char escaping = 0;
    float escape_time = -1;
    Vector_3D_Class origin{0, 0, 0};
    Vector_3D_Class home{0, 0, 0};
    unsigned char landing[2] = {0, 1};    // the space landing order's working bytes
    Matrix_3D_Class home_frame;
    uint32_t script_order_flags = 0;
    unsigned char flags = 0;        // BRAIN_FLAG_*
    unsigned char cinematic = 0;
    Base_Tactical_Class *tactic = nullptr;
    Base_Tactical_Class *combat_tactic = nullptr;
    Base_Tactical_Class *post_combat_tactic = nullptr;
    Base_Tactical_Class *non_combat_tactic = nullptr;
    float free_range_radius = 2.0f;
    unsigned char free_range[2] = {0, 0};
    unsigned char graph_flag = 1;   // the unit leaves its anchor
    walkable_graph_struct *walk_graph = nullptr;
    walkable_graph_node_struct *last_node = nullptr;
    Squad_Class *squad = nullptr;         // one reference (Hold_Squad)
    uint16_t squad_slot = 0;
    CInstrumentManager *fire_control = nullptr;
    CInstrumentManager *sensor_control = nullptr;
    CRadar *radar = nullptr;
    unsigned char posture = 0x50;     // low nibble posture 0-2, high nibble movement mode 3-6
    unsigned char posture_previous = 0;
    float speed_factor = 0.8f;   // share of top speed, -1 .. 1
    Entity_Class *last_shooter = nullptr;
    float time_since_shot = 0;
    Entity_Class *last_striker = nullptr;
    float time_since_struck = 0;

private:
    // The instruments the context drives, one reference each.
    Single_List_Class<CInstrumentManager *> instruments;
};

// A side's brain.
class CBrain_Class {
public:
    explicit CBrain_Class(CBrain_Manager_Class *manager);
    virtual ~CBrain_Class();

    virtual void Simulate(CTerrain &terrain, double dt);
    virtual void SimulateSensors(Entity_Class *unit, CBrainContext *context, double dt);

    void Reset();
    void AddEntity(Entity_Class *unit);
    void QueueDeadEntity(Entity_Class *unit);
    void AvailableUnit(Entity_Class *unit);
    // The list of AI control class 2 to 12, null for any other.
    Single_List_Class<Entity_Class *> *LookupTacticalList(unsigned control_class);
    void Auto_Set(bool on);
    void Auto_Sensors(bool on) { sensor_cycling = on; }
    void SetSide(int s) { side = static_cast<int16_t>(s); }
    int GetSide() const { return side; }
    CBrain_Manager_Class *GetParent() { return manager; }
    int32_t *Get_States_Flag() { return states; }
    void TriggerState(unsigned long state);
    int StateActive(unsigned long state);
    void TransferStateFlags();
    void ResetStateFlags(int value);
    void give_order(Entity_Class *unit, int type, unsigned flags, double time, order_param_union *p1,
                    order_param_union *p2, order_param_union *p3);
    void AssignTactics();
    void AssignTactic(Entity_Class *unit, CBrainContext *context);
    bool Friendlies_Clear_In_Target_Line(Entity_Class *unit, CWeapon *weapon, float range);
    void ExecuteScripts(double dt);
    void SendSignals(Entity_Class *unit, CBrainContext *context);
    void CheckForBullets(Entity_Class *, CBrainContext *) {}

    // Alert level.
    void Change_Defcon(unsigned level);
    void Submit_Defcon_Event(unsigned event, Entity_Class *unit);
    void SimulateDefcon(double dt);
    unsigned GetDefcon() const { return level; }
    float GetDefconPoints() const { return points; }
    float GetHoldTime() const { return hold_time; }
    defcon_status_struct *GetDefconRow() { return row; }

    // Perception and engagement (aisystem/brain/perception.cpp): the
    // weapons target first, then the context's contacts, focus, target
    // angles and engagement mode. A null context means the unit's own.
    void UpdateContext(Entity_Class *unit, CTerrain &terrain, double dt);
    void AssignWeaponsTarget(Entity_Class *unit, double dt);
    void ComputeUnitInformation(Entity_Class *unit, CBrainContext *context);
    void GetFocusInformation(Entity_Class *unit, CBrainContext *context, CTerrain *terrain);
    void GetWeaponsTargetInformation(Entity_Class *unit, CBrainContext *context);
    // Line-of-sight tests of weapons targets allowed per frame (1 in the
    // special mission mode).
    int32_t max_target_vis = 2;

    unsigned char defcon_enabled = 1;
    uint16_t min_level = 1, max_level = DEFCON_MAX_LEVEL;
    int16_t default_targeting_mode = 2;
    int32_t team_setting[3] = {0, 0, 0};
    unsigned char active = 1;
    unsigned char sensor_cycling = 1;
    float frame_time = 0;
    float retarget_period = 5.0f;
    int32_t sight_checks = 0;
    Single_List_Class<Entity_Class *> units;
    Single_List_Class<Entity_Class *> simulated_units;
    Single_List_Class<Entity_Class *> scripted_units;
    Squad_Manager_Class *squadManager = nullptr;

private:
    friend class CBrain_Manager_Class;
    // UpdateContext's steps.
    void Update_Control_Mode(Entity_Class *unit, CBrainContext *c);
    void Update_Sight_Timer(CBrainContext *c, double dt);
    void Update_Engagement(Entity_Class *unit, CBrainContext *c, double dt);
    void Clear_Weapons_Target(CBrainContext *c);
    void Check_Target_Sight(Entity_Class *unit, CBrainContext *c, Entity_Class *target);
    void MarkDead(Entity_Class *unit);
    void CleanDeadList();
    void Run_Unit_Script(Entity_Class *unit, CBrainContext *context, Script_Class *script);
    static constexpr int CLASS_LIST_FIRST = 2, CLASS_LIST_LAST = 12;

    CBrain_Manager_Class *manager;
    unsigned level = 1;
    defcon_status_struct *row = nullptr;
    float points = 0;
    float hold_time = 0;
    int16_t side = 0;
    int32_t states[64] = {};
    int32_t pending_states[64] = {};
    Single_List_Class<Entity_Class *> available_units;
    Single_List_Class<Entity_Class *> class_lists[CLASS_LIST_LAST - CLASS_LIST_FIRST + 1];
    Single_List_Class<Entity_Class *> dead_units;
};

// A script timer: raises a state in its script after seconds or frames.
struct brain_timer_struct {
    unsigned char kind_state;   // bits 0-1 kind (0 seconds, 1 frames), bits 2-7 the state
    Script_Class *script;       // one reference
    union {
        float seconds;
        int32_t frames;
    } count;
};

class CBrain_Manager_Class {
public:
    static constexpr int STATE_COUNT = 64;

    CBrain_Manager_Class();
    virtual ~CBrain_Manager_Class();

    virtual void Simulate(CTerrain &terrain, double dt);
    void Submit_Geometry(Camera_Class *camera);
    void Reset();
    void ResetStates(int value);
    void Auto_Set(bool on);
    void Auto_Set(int side, bool on);
    void ConfigureAuto(ai_team_config_struct *config);
    // The side's brain, made when missing.
    CBrain_Class *New_Brain(int side);
    // The side's brain or null.
    CBrain_Class *Find_Brain(int side);
    void AddEntity(Entity_Class *unit);
    void AddNamed(Entity_Class *unit);
    Entity_Class *FindNamed(ACCESS_NAME *name);
    void QueueDead(Entity_Class *unit);
    void QueueDead(CBullet *bullet);
    void AddBullet(CBullet *bullet);

    // Alert levels by side.
    void SetDefcon(unsigned side, unsigned level);
    unsigned GetDefcon(unsigned side);
    void SetMinDefcon(unsigned side, unsigned level);
    void SetMaxDefcon(unsigned side, unsigned level);
    defcon_status_struct *Get_Defcon_Data(unsigned level);

    // A mission signal: pending now, seen by the scripts from the next frame.
    void TriggerState(unsigned long state, bool manager_only = false);
    int StateActive(int state) const { return state >= 0 && state < STATE_COUNT ? states[state] : 0; }
    int StatePending(int state) const { return state >= 0 && state < STATE_COUNT ? pending_states[state] : 0; }
    void AddTimer(Script_Class *script, float seconds, int state);
    void AddTimer(Script_Class *script, int frames, int state);
    void UpdateTimers(double dt);
    size_t TimerCount() const { return timers.size(); }

    // Queues a path for planning (urgent: the priority queue).
    void SubmitPathRequest(CPath *path, bool urgent);
    void UpdatePaths();
    // The path at the head of the queues, or null.
    CPath *PathAtHead();

    // Unit queries (aisystem/brain/brain_queries.cpp). Contacts are the
    // records of the unit's radar; without one the queries find nothing.
    void InstantActionSettings(Entity_Class *unit);
    // The threat-weighted centre of the unit's enemies, else its target
    // point; false only for a null unit.
    bool GetEnemyCentroid(Entity_Class *unit, Vector_3D_Class &out);
    Vector_3D_Class GetEnemyCentroid(Entity_Class *unit);
    // A rack index, -1 for none; the first of equal scores wins.
    int PickWeapon(Entity_Class *unit);
    int PickHand2Hand(Entity_Class *unit);
    Entity_Class *FindWeakestEnemy(Entity_Class *unit);
    Entity_Class *FindStrongestEnemy(Entity_Class *unit);
    Entity_Class *FindWeakestFriendly(Entity_Class *unit);
    Entity_Class *FindStrongestFriendly(Entity_Class *unit);
    Entity_Class *GetBestEnemy(Entity_Class *) { return nullptr; }
    float ThreatValue(Entity_Class *source, Entity_Class *enemy);
    // Where the unit goes to reach the object: short of it by 1.5 arrival
    // distances (the object's sphere radius), or the object's position.
    Vector_3D_Class ObjectPosition(Entity_Class *unit, Entity_Class *object);
    // Sends the unit on its way to the object (a move to ObjectPosition's
    // point); nothing unless both are alive.
    void GoToObject(Entity_Class *unit, Entity_Class *object);
    // A cover point from `from` at the point or on a 32-metre grid within
    // radius of it.
    bool FindCover(Vector_3D_Class *out, Vector_3D_Class *from, float radius);
    // Steers the unit out of the obstacles that push it (nothing calls it).
    void ComputeEscapeMatrix(Entity_Class *unit, double limit);

    // The AI debug overlay (aisystem/brain/ai_debug.cpp): the AI console
    // commands switch it on and choose its page; Submit_Geometry draws the
    // page of the debug unit each game frame.
    void SetDebugDisplay(bool on) { debug_on = on; }
    void SetDebugData(unsigned page) { debug_page = page; }
    bool GetDebugDisplay() const { return debug_on; }
    unsigned GetDebugData() const { return debug_page; }
    // Appends the page's text when the overlay is on, then draws it.
    void DisplayDebugData(Camera_Class *camera);
    // Appends the text of the page in force.
    void Compose_Debug_Page();
    // Draws the debug text with the HUD font and empties it.
    void DisplayDebugString(Camera_Class *camera, unsigned colour);
    void AddToDebugString(const char *format, ...) __attribute__((format(printf, 2, 3)));
    const std::string &GetDebugString() const { return debug_text; }
    // The focus list: a side's simulated units, or that side's units of an
    // AI control class; every unit when the side has none.
    void Set_Focus_List(int side);
    void Set_Focus_List(int side, int unit_class);
    const std::vector<Entity_Class *> &GetFocusList() const { return focus_list; }

    Base_Project_Class *project = nullptr;   // owned (one reference); replaced by the world loaders
    Script_Class *worldScript = nullptr;      // owned (one reference); replaced by the world loaders
    Tactical_Manager_Class *tactical_manager = nullptr;
    unsigned char active = 1;

private:
    void BuildDefconTable();
    void CleanDeadList();
    void TransferStates();

    std::vector<CBrain_Class *> brains;   // creation order: the order of simulation
    std::vector<brain_timer_struct> timers;
    std::deque<CPath *> path_queue, priority_path_queue;
    std::vector<CBullet *> bullets, dead_bullets;
    std::vector<Entity_Class *> dead_units;
    std::vector<Entity_Class *> units;   // every unit ever registered, one reference each
    std::vector<Entity_Class *> all_units, named_units;
    int32_t states[STATE_COUNT] = {};
    int32_t pending_states[STATE_COUNT] = {};
    defcon_status_struct defcon_table[DEFCON_ROWS];
    bool debug_on = false;
    unsigned debug_page = 0;
    std::string debug_text;
    std::vector<Entity_Class *> focus_list;
};

extern CBrain_Manager_Class *Global_AI_Manager;
// The unit whose brain or script runs; null between units.
extern Entity_Class *Current_AI_Entity;
// The bullet the AI is handling; null between bullets.
extern CBullet *Current_AI_Bullet;
// Seeds the AI's draws when the brain manager is made; 0 takes the clock.
extern uint32_t Global_AI_Seed;

// Whether the side brains perceive, choose targets, fight and hand out
// tactics, and vehicles carry sensor controls; false leaves units to their
// orders and scripts. A mission started through sim_main sets it from the
// "simai" setting (on unless "simai = 0") and clears it when it ends;
// worlds built without it (tests) start asleep.
extern bool Global_AI_Awake;

// The brain manager's tactical manager; null while there is no manager.
extern Tactical_Manager_Class *Global_Tactical_Manager;

// The units shown on the AI radar, one node per unit.
extern Single_List_Class<Entity_Class *> Global_AI_Radar_List;

// AI debug switch: draw paths and walkable graphs.
extern unsigned char AICMD_Do_Paths;

// The AI console commands the console registers (aisystem/brain/ai_debug.cpp,
// with the others): each takes the number of argument words and the text
// after its command words.
void set_target_invincible(int argumentCount, char *text);
void end_mission(int argumentCount, char *text);
void set_ping_debug(int argumentCount, char *text);
void kill_named(int argumentCount, char *text);
