// Squads: a leader with up to eight followers in two fire teams, Alpha and
// Bravo, of four slots each. Squad_Class keeps who is in which slot, each
// follower's order, each fire team's formation, a short trail of places the
// leader passed and the squad's status; it writes goals and orders into the
// followers' brain contexts and the tactics move them. Each side brain owns
// a Squad_Manager_Class with its formed and active squads; the manager also
// fills the formation library shared by all squads. The planner
// (pathfinding.h) and the path follower (path_follower.h) come with this
// header. Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "aisystem/brain/order.h"
#include "aisystem/squad/formation.h"
#include "aisystem/squad/path_follower.h"
#include "aisystem/squad/pathfinding.h"
#include "host/ref_class.h"
#include "math3d/math3d.h"
#include "util/single_list.h"

class Base_Tactical_Class;
class Camera_Class;
class CBrainContext;
class CBullet;
class CSpawn_Class;
class CInputControl;
class Entity_Class;
class SquadMate_Dialog_Provider;
class Hierarchy_Object_Class;
struct FIRETEAM_LIBRARY_ELEMENT;

// A follower's move: where it goes.
struct unit_movement_pack_struct {
    LONG_VECTOR_3D point;
};

// The order a follower carries out.
struct standing_orders_struct {
    order_param_union parameters;   // carried along unchanged
    int16_t reserved = 0;
    uint16_t kind = 0;              // SQUAD_ORDER_*
    int16_t words[3] = {1, 0, 0};
    bool defensive = false;         // engage only when shot at, hit, or at engage range
    bool hold_fire = false;         // never engage
    Base_Tactical_Class *combat_tactic = nullptr;
    Base_Tactical_Class *post_combat_tactic = nullptr;
    Base_Tactical_Class *non_combat_tactic = nullptr;
    Vector_3D_Class point{0, 0, 0};
    bool has_point = false;
    standing_orders_struct() : parameters() {}
};

// Order kinds of a follower (1 is treated like 2).
enum : uint16_t {
    SQUAD_ORDER_FOLLOW = 0,
    SQUAD_ORDER_POINT = 1,
    SQUAD_ORDER_HOLD = 2,
    SQUAD_ORDER_DEFEND = 3,
    SQUAD_ORDER_ATTACK = 4
};

constexpr int SQUAD_TEAM_SLOTS = 4;

// One fire-team slot.
struct squad_unit_slot {
    char *name = nullptr;          // owned, may be null
    Entity_Class *unit = nullptr;
    standing_orders_struct standing;
    standing_orders_struct active;
    // The player's squad only; one reference, so that a voice the dialog
    // manager replaces (a new mate taking this one's name) lives on here.
    SquadMate_Dialog_Provider *voice = nullptr;
};

// One fire team.
struct squad_type_struct {
    squad_unit_slot units[SQUAD_TEAM_SLOTS];
    standing_orders_struct team_order;   // kind 0: the team follows
    Matrix_3D_Class frame;
    int32_t count = 0;                   // highest used slot + 1
    FIRETEAM_INFO formation;
};

// Squad status.
enum {
    SQUAD_FORMED = 0,
    SQUAD_ACTIVE = 1,
    SQUAD_LEADERLESS = 10
};

constexpr int SQUAD_ORDERINGS = 24;
constexpr int SQUAD_TRAIL_SIZE = 8;
constexpr int SQUAD_TACTICS = 7;

// Selectors of the squad orders: 0 and 1 one squadmate of fire team Alpha
// or Bravo (by slot 0 to 3), 2 and 3 the whole fire team, 4 the squad.
class Squad_Class : public Ref_Class {
public:
    explicit Squad_Class(Entity_Class *leader);
    ~Squad_Class() override;

    // The virtual operations, in their slot order.
    virtual void InitializeControls() {}
    virtual void UpdateControls() {}
    // Adds a member with its pilot's name (or null).
    virtual void Add_To_Squad(Entity_Class *unit, char *playerName);
    virtual void Simulate(double dt);
    virtual void Simulate_Team(squad_type_struct *team, Matrix_3D_Class &frame, double dt);
    virtual void Simulate_Unit(squad_type_struct *team, unsigned int unit_id, Matrix_3D_Class &frame, double dt);
    virtual void Defend(unsigned int selector, unsigned int slot, Entity_Class *target, unsigned int choice);
    virtual void Attack(unsigned int selector, unsigned int slot, Entity_Class *target, unsigned int choice);
    virtual void Squawk(unsigned int, unsigned int, unsigned int) {}
    virtual bool TeamSquawk(unsigned int, squad_type_struct *) { return true; }
    virtual void UnitSquawk(unsigned int, SquadMate_Dialog_Provider *) {}
    virtual bool CheckKillUser(Entity_Class *, CBrainContext *) { return false; }
    virtual bool CheckKillUser(double) { return false; }

    // Membership.
    void Remove_From_Squad(Entity_Class *unit);
    // The slot keeps a reference on its voice (null: no voice).
    static void Hold_Voice(squad_unit_slot &slot, SquadMate_Dialog_Provider *voice);
    void Set_As_Leader(Entity_Class *unit);
    void Activate();

    // Orders to the selection (selector, slot, ...): see squad_orders.cpp.
    void Regroup(unsigned int selector, unsigned int slot);
    void HoldGround(unsigned int selector, unsigned int slot);
    void Guard(unsigned int selector, unsigned int slot, Vector_3D_Class &point);
    void Scout(unsigned int selector, unsigned int slot, Vector_3D_Class &point);
    void FollowPath(unsigned int selector, unsigned int slot, Vector_3D_Class *points, unsigned int count);
    void SetEngagement(unsigned int selector, unsigned int slot, unsigned int level);
    void SetTactic(unsigned int selector, unsigned int slot, unsigned int choice);
    void PurgeUnitOrders(unsigned int selector, unsigned int slot);
    void ChangeFormation(unsigned int selector, unsigned int index);
    void ChangeSeparation(unsigned int selector, unsigned int level);
    void SetSeparation(float separation);
    void SetActiveOrder(unsigned int selector, unsigned int slot, standing_orders_struct &order);
    void SetStandingOrder(unsigned int selector, unsigned int slot, standing_orders_struct &order);
    Entity_Class *FindEnemyTarget(unsigned int selector, unsigned int slot, unsigned int choice);
    Entity_Class *FindFriendlyTarget(unsigned int selector, unsigned int slot, unsigned int choice);
    // The follower move of the squadmate follow tactic (the float plays no part).
    void MoveUnit(Entity_Class *unit, unsigned int flags, float, LONG_VECTOR_3D *point);
    // The same move, refused for a ratio below 0.00001.
    void MoveUnit(Entity_Class *unit, unsigned int flags, float ratio, unit_movement_pack_struct *pack);
    // Team frames from the squad frame, then every member to its place.
    void Move();
    // Every member of the team (of the squad) to its formation place, each
    // move with the largest ratio of distance to top speed among them.
    void MoveTeam(squad_type_struct *team, unsigned int flags);
    void MoveSquad(unsigned int flags);
    // The waypoint orders of a followed path, for one unit.
    void UnitFollowPath(Entity_Class *unit, Vector_3D_Class *points, unsigned int count);
    // Issues one order (time 0, status new) to the unit.
    void GiveOrder(Entity_Class *unit, int type, unsigned int flags, double time, order_param_union *p1,
                   order_param_union *p2, order_param_union *p3);

    // Unit and team forms.
    void RegroupUnit(squad_type_struct *team, unsigned int slot);
    void HoldGroundUnit(squad_type_struct *team, unsigned int slot);
    void GuardUnit(squad_type_struct *team, unsigned int slot, Vector_3D_Class &point);
    void ScoutUnit(squad_type_struct *team, unsigned int slot, Vector_3D_Class &point);
    void FollowPathUnit(squad_type_struct *team, unsigned int slot, Vector_3D_Class *points, unsigned int count);
    void DefendUnit(squad_type_struct *team, unsigned int slot, Entity_Class *target, unsigned int choice);
    void AttackUnit(squad_type_struct *team, unsigned int slot, Entity_Class *target, unsigned int choice);
    void SetEngagementUnit(squad_type_struct *team, unsigned int slot, unsigned int level);
    void SetTacticUnit(squad_type_struct *team, unsigned int slot, unsigned int choice);
    void GuardTeam(squad_type_struct *team, Vector_3D_Class &point);
    void DefendTeam(squad_type_struct *team, Entity_Class *target, unsigned int choice);
    Entity_Class *FindEnemyTargetUnit(squad_type_struct *team, unsigned int slot, unsigned int choice);
    Entity_Class *FindFriendlyTargetUnit(squad_type_struct *team, unsigned int slot, unsigned int choice);

    // Appends the network ids of the selection (0 or 1: that team's unit in
    // the slot; 2 Alpha, 3 Bravo, 4 both), in a network game only: the HUD
    // menus send squad orders to the other machines with them.
    void GetNetworkSquadList(unsigned int selector, unsigned int slot, Single_List_Class<unsigned short> &ids);
    // Fires the unit's weapon at its living, visible weapons target while it
    // is engaged (a defensive unit only within 6 s of being struck);
    // otherwise its weapon stops.
    void UnitFire(Entity_Class *unit);
    // Orders the unit to change to the weapon the brain manager picks.
    void CheckWeapon(Entity_Class *unit);
    // Unless a member is engaged, every member's tactic is aborted.
    void Engage();
    // Whether any member is carrying out orders.
    bool IsExecutingUnitOrders();
    // The same movement for every unit of both fire teams.
    void Compute_Movement(float turn, float throttle);
    void UnitFollow(Entity_Class *, Vector_3D_Class &) {}
    // A member following to a point in space: moved there when far from it
    // or when the point has moved on, else stopped.
    void SpaceUnitFollow(Entity_Class *unit, Vector_3D_Class &point);
    // Debug markers: a post at p, a line from a to b, on the ground.
    void Draw_Point(Camera_Class &camera, Vector_3D_Class p, unsigned long colour);
    void Draw_Vector(Camera_Class &camera, Vector_3D_Class a, Vector_3D_Class b, unsigned long colour);
    // The formation preview the tactical map draws while the mouse rests on
    // a formation or separation button: the selector (2 Alpha, 3 Bravo, 4
    // both) and library index of the formation, or the separation level
    // (0 to 2; another level keeps the teams' own separation).
    void ViewFormation(unsigned int selector, unsigned int index, bool show);
    void ViewFormation(unsigned int level, bool show);
    // While the preview is shown, a flat box at each slot of the previewed
    // formation, on the ground: blue for Alpha, red for Bravo, dim for an
    // empty slot.
    void Submit_Geometry(Camera_Class &camera);

    // Per frame.
    void FollowLeader(double dt);
    void ShufflePositions();
    void ShufflePositions(double dt);
    void AttemptNewLeaderPosition();
    bool FindBestLeaderPosition(Entity_Class *unit, Vector_3D_Class &point);
    void ComputeStatus();
    void TeamFollow(squad_type_struct *team, Matrix_3D_Class &frame);
    // The active order becomes a copy of the standing order again.
    void Revert(squad_unit_slot &slot);
    // The brain context takes the active order's tactics and fire rules;
    // the unit's tactic is aborted and its orders purged.
    void Revert_Context(squad_unit_slot &slot);

    // Queries. Slots 0 to 3; null above.
    Entity_Class *GetLeader() { return leader; }
    int GetSide();
    int GetNumTotal() const { return member_count; }
    bool MovementRequired() const { return movement_required; }
    int EngagementStatus() const { return engagement_phase; }
    Matrix_3D_Class Get_Transform() const { return squad_frame; }
    Vector_3D_Class GetPosition() const { return squad_frame.Position(); }
    Vector_3D_Class GetAlphaPosition() { return alpha.frame.Position(); }
    Vector_3D_Class GetBravoPosition() { return bravo.frame.Position(); }
    Vector_3D_Class GetAlphaUnitPosition(int slot);
    Vector_3D_Class GetBravoUnitPosition(int slot);
    Entity_Class *GetAlphaSquadMate(int slot);
    Entity_Class *GetBravoSquadMate(int slot);
    char *GetAlphaSquadMateName(int slot);
    char *GetBravoSquadMateName(int slot);
    Entity_Class *GetSquadMateByID(int id);
    Entity_Class *GetSquadMateByName(char *name);
    squad_type_struct &Alpha() { return alpha; }
    squad_type_struct &Bravo() { return bravo; }
    int Trail_Count() const { return static_cast<int>(trail_count); }
    const Vector_3D_Class &Trail(int i) const { return trail[i]; }
    float Reshuffle_Timer() const { return static_cast<float>(reshuffle_timer); }
    int Status() const { return status; }
    void GetMovementSettings();

    // The world passes 4.
    void ResetPosition(unsigned mode);
    void ForceFormation();
    void ForceSpawnPoints(Single_List_Class<CSpawn_Class *> *points);
    // The least quick 3D distance from p to the leader and members,
    // stopping early below `limit`; 1e30 for an empty squad.
    float Closest_Unit_Distance(Vector_3D_Class p, float limit);
    float Farthest_Unit_Distance(Vector_3D_Class p, float);
    Entity_Class *Closest_Unit(Vector_3D_Class p, float &distance);
    void SetLastShooting(CBullet *bullet);
    void SetLastStriking(CBullet *bullet);

    int32_t orderings[SQUAD_ORDERINGS][4];
    Vector_3D_Class trail[SQUAD_TRAIL_SIZE];
    uint32_t trail_count = 0;
    int32_t movement_ratings[3] = {0, 0, 0};
    Base_Tactical_Class *squad_tactics[SQUAD_TACTICS] = {};
    Base_Tactical_Class *slot_combat_tactics[3][SQUAD_TEAM_SLOTS] = {};
    standing_orders_struct squad_standing, squad_active;
    Matrix_3D_Class squad_frame;
    Entity_Class *leader = nullptr;
    int32_t status = SQUAD_FORMED;
    int16_t member_count = 0;
    bool added = false;
    bool movement_required = false;
    int32_t engagement_phase = 0;
    float after_engagement_time = 0;
    double reshuffle_timer = 1.0;
    Single_List_Class<Entity_Class *> members;
    squad_type_struct alpha, bravo;
    Matrix_3D_Class follow_frame, alpha_follow_frame, bravo_follow_frame;
    bool any_engaged = false;
    // The formation preview (tactical map).
    bool view_shown = false;
    uint32_t view_selector = 0;
    uint32_t view_index = 0;
    uint32_t view_level = 3;

protected:
    // A shot or hit passed on: `who` and `since` name the memory it fills.
    void Remember(CBullet *bullet, Entity_Class *CBrainContext::*who, float CBrainContext::*since);
    void Place_At_Spawn(Entity_Class *unit, CSpawn_Class &point);
    void Destroy();
    void Apply_Default_Formation();
    void Drop_Member(squad_unit_slot &slot);
    // The order rewrite of every unit-level order: false (nothing done)
    // for a slot out of range, empty or under a human.
    bool Rewrite(squad_type_struct *team, unsigned int slot, standing_orders_struct &order, bool standing_too);
    bool Writable(squad_type_struct *team, unsigned int slot);
    void Squad_Move(Entity_Class *unit, const Vector_3D_Class &point, unsigned int flags);
    // Every member of the teams, with the formation place of its slot.
    template <class F>
    void Each_Place(std::initializer_list<squad_type_struct *> teams, F f);
    void Move_Together(std::initializer_list<squad_type_struct *> teams, unsigned int flags);
    void Hold_At(squad_type_struct *team, unsigned int slot, const Vector_3D_Class &point,
                 Base_Tactical_Class *post_combat, Base_Tactical_Class *non_combat);
    squad_type_struct *Team_Of(unsigned int selector);
    Entity_Class *Choose_Target(Entity_Class *unit, unsigned int choice, bool friendly);
    Entity_Class *Order_Target(squad_type_struct *team, unsigned int slot, Entity_Class *target,
                               unsigned int choice, bool friendly);
    bool Keep_Member(squad_unit_slot &slot);
    void UpdateMovementSettings(Entity_Class *unit);
    LONG_VECTOR_3D Slot_Position(squad_type_struct &team, int slot);
    // The slot's place in the team's frame under another formation.
    LONG_VECTOR_3D Slot_Position(squad_type_struct &team, int slot, FIRETEAM_INFO &formation);
    // One fire team's slots in the previewed library element.
    void Preview_Team(squad_type_struct &team, FIRETEAM_LIBRARY_ELEMENT *element, unsigned long occupied,
                      unsigned long empty, Camera_Class &camera);
};

// The squad of the unit the local player controls: the squad with the
// player's key commands and the followers' voices.
class User_Squad_Class : public Squad_Class {
public:
    explicit User_Squad_Class(Entity_Class *leader);

    void UpdateControls() override;
    void Add_To_Squad(Entity_Class *unit, char *name) override;
    void Simulate(double dt) override;
    void Defend(unsigned int selector, unsigned int slot, Entity_Class *target, unsigned int choice) override;
    void Attack(unsigned int selector, unsigned int slot, Entity_Class *target, unsigned int choice) override;
    void Squawk(unsigned int dialog, unsigned int selector, unsigned int slot) override;
    bool TeamSquawk(unsigned int dialog, squad_type_struct *team) override;
    void UnitSquawk(unsigned int dialog, SquadMate_Dialog_Provider *voice) override;
    bool CheckKillUser(Entity_Class *unit, CBrainContext *context) override;
    bool CheckKillUser(double dt) override;
    // The unit the leader's targeting reticle holds, or null.
    Entity_Class *GetLeaderTarget();
    // Samples the control and tells whether it is pressed (above half
    // way); false for none.
    static bool CheckKey(CInputControl *control);

    bool warned = false;         // a squadmate struck by the player has warned him
    bool turning = false;        // the squad has decided to attack the player
    bool turned = false;         // and has been ordered to
    float warning_time = 0;      // seconds since the warning

private:
    // Whether the binding of that name is pressed this frame.
    static bool Pressed(const char *binding);
    squad_unit_slot *Slot_Of(Entity_Class *unit);
};

// Dialog classes the squad raises (the voices' numbering).
enum {
    SQUAD_DIALOG_AFFIRM = 1,
    SQUAD_DIALOG_DECLINE = 2,
    SQUAD_DIALOG_ATTACKED = 5,
    SQUAD_DIALOG_DEATH = 7,
    SQUAD_DIALOG_TAUNT = 10,
    SQUAD_DIALOG_SHOT_BY_USER1 = 11,
    SQUAD_DIALOG_SHOT_BY_USER2 = 12
};

constexpr unsigned int MAX_LIBRARY_ELEMENTS = 32;

// A formation of the library: type, variant, offset in formation steps.
struct FIRETEAM_LIBRARY_ELEMENT {
    uint32_t type = 0;
    uint32_t variant = 0;
    Vector_3D_Class offset{0, 0, 0};
    char *name = nullptr;   // fire-team elements are never named
};

struct SQUAD_LIBRARY_ELEMENT {
    char *name = nullptr;   // owned
    FIRETEAM_LIBRARY_ELEMENT alpha, bravo;
};

// The formation library (entries null when empty).
extern FIRETEAM_LIBRARY_ELEMENT *Team_Formation_Library[MAX_LIBRARY_ELEMENTS];
extern SQUAD_LIBRARY_ELEMENT *Squad_Formation_Library[MAX_LIBRARY_ELEMENTS];
// Library entries of the default squad formations.
constexpr unsigned int SQUAD_DEFAULT_FORMATION = 4;         // "Vee"
constexpr unsigned int SQUAD_DEFAULT_SPACE_FORMATION = 14;  // "Space 1"

// Applies a library element to a fire team's formation: offset, type and
// variant; the separation stays.
void Apply_Library_Element(FIRETEAM_INFO *team, FIRETEAM_LIBRARY_ELEMENT *element);
// Frees every library entry (the brain manager clears the library).
void Clear_Formation_Library();

class Squad_Manager_Class : public Ref_Class {
public:
    Squad_Manager_Class();
    ~Squad_Manager_Class() override;

    // A new squad around the leader, or null when it already leads or
    // belongs to one.
    Squad_Class *Form_Squad(Entity_Class *leader);
    void Add_Squad(Squad_Class *squad);
    void Simulate(double dt);
    void Set_Formation(Squad_Class *squad, char *name);
    void AddFireTeamFormation(unsigned int recall_id, unsigned int type, unsigned int variant,
                              Vector_3D_Class offset, char *name = nullptr);
    void AddSquadFormation(unsigned int recall_id, unsigned int alpha_type, unsigned int alpha_variant,
                           Vector_3D_Class alpha_offset, unsigned int bravo_type, unsigned int bravo_variant,
                           Vector_3D_Class bravo_offset, char *name = nullptr);
    void Initialize_Formation_Library();
    void AddLibraryElement(unsigned int, int, int, int, float) {}
    static unsigned int BuildRomElement(unsigned int a, unsigned int b) { return b << 16 | (a & 0xFFFF); }

    Single_List_Class<Squad_Class *> active_squads;
    Single_List_Class<Squad_Class *> formed_squads;
};

