// The AI as the mission runtime and the units see it: the brain manager
// (one per mission, Global_AI_Manager, made and released by the world) with
// the side brains and the mission's script project, the tactical manager,
// and CBrainContext, the AI record of one unit (made by the unit, which
// owns it). Main thread only.
// Bodies filled by the AI subsystem; until then no brain is made and no unit is steered, aimed or ordered.
#pragma once

#include <cstdint>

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
// Engagement modes.
enum {
    ENGAGEMENT_NONE = 0,
    ENGAGEMENT_COMBAT = 1,
    ENGAGEMENT_POST_COMBAT = 2
};
// The alert event of a near miss.
constexpr unsigned int DEFCON_EVENT_NEAR_MISS = 3;

class CBrainContext {
public:
    CBrainContext();
    ~CBrainContext();

    void Simulate(Matrix_3D_Class &transform, double dt);
    void PostSimulate(Matrix_3D_Class &transform, double dt);
    // Draws the user unit's cockpit display.
    void Submit_Geometry(Matrix_3D_Class &eye, Camera_Class &camera);
    void ResetOrigin(Vector_3D_Class &home);
    void SetLastStriking(CBullet *bullet, Entity_Class *shooter);
    void SetLastShooting(CBullet *bullet, Entity_Class *shooter);
    void Submit_Defcon_Event(unsigned int event, Entity_Class *unit);
    // The throttle of the alert status in force.
    float GetStick();
    void Respawn();
    bool CheckTargetLine(Entity_Class *target, CWeapon *weapon);
    // Seconds to wait between bursts.
    float GetFireWaitTime();
    bool IsEngaged() const { return engagement_mode == ENGAGEMENT_COMBAT; }
    // Raises the killed-by-spawner state of the unit's script.
    void SetKilledByFountain(Entity_Class *unit);
    // Takes the reference it is given.
    void AddSensorControl(CInstrumentManager *manager);
    // Takes the reference it is given; null does nothing.
    void AddFireControl(CInstrumentManager *) {}
    // The instruments' control step, their packets out and in.
    void UpdateControl() {}
    void NetworkSendPacket(Entity_Class *) {}
    void NetworkProcessPacket(packet *) {}

    unsigned char active = 1;       // may be handed tactics
    unsigned char targetable = 1;   // other units may target it
    Vector_3D_Class target_point{0, 0, 0};
    int16_t control_mode = CONTROL_USER;
    int16_t ai_control_class = 1;   // 4 frames, 7 aircraft in the kill accounting
    int16_t engagement_mode = ENGAGEMENT_NONE;
    Entity_Class *weapons_target = nullptr;
    unsigned char target_locked = 0;
    float damage_attempted = 0, damage_achieved = 0, hit_ratio = 0;
    uint16_t hit_signal_pending = 0;      // script state 2, 3 or 4 after a hit
    unsigned char status_bits = 1 << 3;   // bit 0 killed, bits 1-2 path outcome, bits 3-5 alert
    CPath *path = nullptr;
    CFountain_Class *spawner = nullptr;   // the spawner that made the unit
    unsigned char hold_fire = 0;
    unsigned char auto_aim = 1, auto_scan = 1;
    unsigned char near_miss_alert = 0;
    float escape_time = -1;
    unsigned char flags = 0;        // bit 5: orders under way
    unsigned char graph_flag = 1;   // the unit leaves its anchor
    walkable_graph_struct *walk_graph = nullptr;
    walkable_graph_node_struct *last_node = nullptr;
    Squad_Class *squad = nullptr;
    CInstrumentManager *fire_control = nullptr;
    CInstrumentManager *sensor_control = nullptr;
    CRadar *radar = nullptr;
    float speed_factor = 0.8f;   // share of top speed, -1 .. 1
    Entity_Class *last_shooter = nullptr;
    Entity_Class *last_striker = nullptr;
    Entity_Class *killer = nullptr;
    unsigned char damage_level = 0;   // after a hit: 2 light, 3 heavy, 4 critical
    // The firing words: a wait between bursts, the rounds of the burst, a
    // clear line to the target (no aim test needed) and the tactic flags
    // (4: aim before firing).
    unsigned char fire_wait = 0;
    float fire_wait_timer = 0;
    uint16_t burst_count = 0;
    unsigned char line_clear = 0;
    unsigned char tactic_flags = 0;
    // What the unit's orders and engagements leave for the brain.
    float retarget_timer = 0;   // seconds before the weapons target may change
    Vector_3D_Class last_known_position{0, 0, 0};
    uint16_t engagement_flags = 0;   // bit 1: engaging
    float engagement_timer = 0;
    float post_engagement_timer = 0;
    unsigned char reactions[2] = {0, 0};
    unsigned char enemy_killed = 0;   // set when the unit killed an enemy
    unsigned char precise_fire = 0;   // the weapon sight tests the line itself, not boxes
    unsigned char aim_to_miss = 0;    // aim beside the target
    unsigned char posture = 0x50;     // low nibble posture 0-2, high nibble movement mode 3-6
};

// The brain's engaging bit of engagement_flags.
constexpr uint16_t ENGAGEMENT_FLAG_ENGAGING = 1 << 1;

// A side's brain: its units can be walked; its squad manager may be null.
class CBrain_Class {
public:
    Single_List_Class<Entity_Class *> units;
    Squad_Manager_Class *squadManager = nullptr;
};

class CBrain_Manager_Class {
public:
    CBrain_Manager_Class();
    virtual ~CBrain_Manager_Class();

    virtual void Simulate(CTerrain &terrain, double dt);
    void Submit_Geometry(Camera_Class *camera);
    void Reset();
    // The side's brain, made when missing; may be null.
    CBrain_Class *New_Brain(int side);
    // The side's brain or null.
    CBrain_Class *Find_Brain(int side);
    void ResetStates(int);
    void ConfigureAuto(ai_team_config_struct *config);
    void AddEntity(Entity_Class *unit);
    void AddNamed(Entity_Class *unit);
    Entity_Class *FindNamed(ACCESS_NAME *name);
    // A mission signal to the scripts.
    void TriggerState(unsigned long signal, bool);
    void InstantActionSettings(Entity_Class *unit);
    // A rack index, negative for none.
    int PickWeapon(Entity_Class *unit);
    int PickHand2Hand(Entity_Class *unit);
    // Queues a path for planning (urgent: the priority queue).
    void SubmitPathRequest(CPath *, bool) {}

    Base_Project_Class *project = nullptr;   // owned (one reference); replaced by the world loaders
    Script_Class *worldScript = nullptr;      // owned (one reference); replaced by the world loaders
};

extern CBrain_Manager_Class *Global_AI_Manager;

// A registered tactic, reference counted and named by its registered name.
class Base_Tactical_Class : public CMetaClass {
public:
    explicit Base_Tactical_Class(char *name) : CMetaClass(name) {}
};

// The order of the tactic tree: -1, 0 or 1 by name.
inline int CompareTactic(Base_Tactical_Class *, Base_Tactical_Class *) { return 0; }

class Tactical_Manager_Class {
public:
    void Initialize_Tactics();
    void SetSpaceMode(bool) {}
    void SetVedederaMode(bool) {}
    bool space = false;      // a space mission
    bool vededera = false;   // set by the Vededera kind
};

extern Tactical_Manager_Class Global_Tactical_Manager;

// The units shown on the AI radar, one node per unit.
extern Single_List_Class<Entity_Class *> Global_AI_Radar_List;

// AI debug switch: draw paths and walkable graphs.
extern unsigned char AICMD_Do_Paths;

// Console commands of the AI, each given the length and text of its
// argument.
inline void set_target_invincible(int, char *) {}
inline void end_mission(int, char *) {}
inline void set_ping_debug(int, char *) {}
inline void kill_named(int, char *) {}
