// Tactics: a tactic is a named behaviour that drives one AI unit for a
// while by queuing its orders. One shared object exists per registered
// name and serves any number of units at once, so each unit's run lives in
// its own TACTICAL_STATE; every operation takes that state. The tactical
// manager (one, made and owned by the brain manager; Global_Tactical_Manager)
// registers the tactics of a world, picks the best legal one for a unit and
// runs every unit's tactic once a frame. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/brain/order.h"
#include "math3d/math3d.h"
#include "util/avltree.h"

class Entity_Class;
class Squad_Class;
class CBrainContext;

// Categories of tactics, numbered as the engagement modes.
enum {
    TACTIC_PATROL = 0,
    TACTIC_COMBAT = 1,
    TACTIC_PURSUE = 2,
    MAX_TACTICAL_CATEGORIES = 3
};

// Phases of a unit's run (the low 6 bits of TACTICAL_STATE::phase).
enum {
    TACTIC_PHASE_READY = 1,
    TACTIC_PHASE_STARTED = 2,
    TACTIC_PHASE_COMPLETE = 3,
    TACTIC_PHASE_ABORTED = 4
};

// One unit's run of one tactic: the unit, the phase and the family's
// working values.
struct TACTICAL_STATE {
    Entity_Class *unit;
    uint8_t phase;
    int16_t step;
    float value1, value2, value3;
    int32_t count, limit, mode;
    bool flag1, flag2, flag3;
    Vector_3D_Class point1, point2;
    Matrix_3D_Class frame;   // copied into every order the tactic issues
};

// The manager's pooled record of a run: the state, its time and its tactic.
struct TACTICAL_CONTEXT : TACTICAL_STATE {
    float duration;
    Base_Tactical_Class *tactic;
};

// Messages to a tactic: none is defined.
typedef int tcom_t;
struct TACTICAL_COM {
    int32_t unused;
};

class Base_Tactical_Class : public CMetaClass {
public:
    explicit Base_Tactical_Class(const char *name);

    virtual void ComInterface(tcom_t, TACTICAL_COM *) {}
    virtual bool IsLegal(Entity_Class *unit);
    virtual bool IsLegal(Squad_Class *) { return true; }
    // Marks the run ready, the unit's tactic running, and purges its orders.
    virtual void Initialize(TACTICAL_STATE *state);
    virtual void Start(TACTICAL_STATE *state) { Set_Phase(state, TACTIC_PHASE_STARTED); }
    // The base checks: false once the unit is dead, injured or out of the
    // tactic's categories, or its running bit is cleared.
    virtual bool Update(TACTICAL_STATE *state, double dt);
    virtual void Finish(TACTICAL_STATE *state) { Set_Phase(state, TACTIC_PHASE_COMPLETE); }
    virtual void Abort(TACTICAL_STATE *state) { Set_Phase(state, TACTIC_PHASE_ABORTED); }
    virtual bool IsComplete(TACTICAL_STATE *state) { return (state->phase & 0x3F) == TACTIC_PHASE_COMPLETE; }
    virtual bool IsReady(TACTICAL_STATE *state) { return (state->phase & 0x3F) == TACTIC_PHASE_READY; }

    void ValidateOperation(unsigned category);
    bool IsOperationValid(unsigned category) const;
    int GetSuccessRate() const { return weight - uses; }
    // A cover point for the unit against a threat: the far corner of the
    // tallest obstacle around it, pushed out by the unit's diameter.
    static bool FindCover(Entity_Class *unit, Vector_3D_Class &threat, Vector_3D_Class &cover);
    // Issues one order to the state's unit, carrying the state's frame.
    void Give_Order(TACTICAL_STATE *state, int type, unsigned flags, double time, order_param_union *p1,
                    order_param_union *p2, order_param_union *p3);

    int32_t weight = 0;
    int32_t uses = 0;
    bool legal_combat = false, legal_pursue = false, legal_patrol = false;

protected:
    static void Set_Phase(TACTICAL_STATE *state, int phase)
    {
        state->phase = static_cast<uint8_t>((state->phase & 0xC0) | (phase & 0x3F));
    }
    // Whether the unit's order queue still holds orders.
    static bool Busy(Entity_Class *unit);
    // Orders without parameters, a point, an integer, a code and speed.
    void Order(TACTICAL_STATE *state, int type, unsigned flags, double time);
    void Order_Point(TACTICAL_STATE *state, int type, unsigned flags, double time, const Vector_3D_Class &point);
    void Order_Position(TACTICAL_STATE *state, int code, double speed = 0);

    Entity_Class *unit = nullptr;         // the unit of the call under way
    CBrainContext *context = nullptr;     // its brain context
};

// -1, 0 or 1 by name, byte-wise; -1 when b has no name.
int CompareTactic(Base_Tactical_Class *a, Base_Tactical_Class *b);

// One row of a registry table: where a tactic goes and how it is made. A
// row whose maker is null names a class that is not built yet: skipped.
struct tactic_row_struct {
    int unit_class;     // for unit tactics
    int category;       // unit and default tactics
    const char *name;
    const char *class_name;
    Base_Tactical_Class *(*make)(const char *name);
    bool combat, pursue, patrol;   // legality of special tactics
};

// The three registry builds and the three kinds of table in each.
enum { TACTIC_BUILD_TERRAIN = 0, TACTIC_BUILD_SPACE = 1, TACTIC_BUILD_VEDEDERA = 2 };
enum { ROWS_UNIT = 0, ROWS_SPECIAL = 1, ROWS_DEFAULT = 2 };
// The rows of one table of one build, in registration order; null (count 0)
// for a table the build does not have.
const tactic_row_struct *Tactic_Table(int build, int kind, size_t *count);

class Tactical_Manager_Class {
public:
    static constexpr int UNIT_SLOTS = 10;
    static constexpr int DEFAULT_SLOT = 9;
    typedef std::vector<Base_Tactical_Class *> Tactic_List;

    Tactical_Manager_Class();
    virtual ~Tactical_Manager_Class();

    void SetSpaceMode(bool on) { space = on; }
    void SetVedederaMode(bool on) { vededera = on; }
    void Initialize_Tactics();
    void Initialize_Terrain_Tactics();
    void Initialize_Space_Tactics();
    void Initialize_Vededera_Tactics();
    void Purge_All_Tactics();

    void AddUnitTactic(int unit_class, unsigned category, Base_Tactical_Class *t);
    void AddDefaultTactic(unsigned category, Base_Tactical_Class *t);
    void AddSpecialTactic(Base_Tactical_Class *t, bool combat = false, bool pursue = true, bool patrol = true);
    Tactic_List *LookupUnitTacticalList(int unit_class, unsigned category);
    Base_Tactical_Class *FindUnitTacticByName(const char *name);
    Base_Tactical_Class *FindSquadTacticByName(const char *) { return nullptr; }
    Base_Tactical_Class *Best_Tactic(Entity_Class *unit, Tactic_List *list);
    // Never null: the class list, the default list, then "Nop".
    virtual Base_Tactical_Class *Best_Unit_Tactic(Entity_Class *unit, int unit_class, int category);
    Base_Tactical_Class *Get_Default_Tactic() { return standby; }

    virtual bool Submit_Tactical_Unit(Entity_Class *unit, Base_Tactical_Class *t, double duration);
    virtual void Simulate(double dt);
    void Abort(Entity_Class *unit);
    // Ends every unit's run (while the units still live: the brain manager
    // drops its units after this).
    void Abort_All();
    // The active run of the unit, or null.
    TACTICAL_CONTEXT *Find_Context(Entity_Class *unit);
    size_t Active_Count() const { return active.size(); }

    void Initialize_Evasion_Vectors();
    void Add_Evasion_Vector(Vector_3D_Class &v) { evasion.push_back(v); }
    Vector_3D_Class Choose_Evasion_Vector(Entity_Class *unit);
    const std::vector<Vector_3D_Class> &Evasion_Vectors() const { return evasion; }

    bool space = false;      // a space mission
    bool vededera = false;   // the special mission mode

private:
    static int Slot(int unit_class);
    void Register_Name(Base_Tactical_Class *t);
    void Register_Table(const tactic_row_struct *rows, size_t count, int kind);
    void Register_Build(int build);
    TACTICAL_CONTEXT *Get_Context();
    void QueueDead(TACTICAL_CONTEXT *ctx) { dead.push_back(ctx); }
    void CleanDeadList();
    void Remove_Tactical_Unit(TACTICAL_CONTEXT *ctx);

    std::vector<Vector_3D_Class> evasion;
    Base_Tactical_Class *standby = nullptr;
    // Every registered tactic by name (CompareTactic), with the keys the
    // tree's entries point at.
    AvlTree<Base_Tactical_Class *> by_name;
    std::vector<std::unique_ptr<Comparable<Base_Tactical_Class *>>> name_keys;
    std::vector<TACTICAL_CONTEXT *> pool, active, dead;
    Tactic_List unit_lists[UNIT_SLOTS][MAX_TACTICAL_CATEGORIES];
    Tactic_List special;
};

// The tactic families' makers, for the registry tables.
Base_Tactical_Class *Make_Patrol_Nop(const char *name);
Base_Tactical_Class *Make_Patrol1_Class3(const char *name);
Base_Tactical_Class *Make_Patrol2_Class3(const char *name);
Base_Tactical_Class *Make_Patrol3_Class3(const char *name);
Base_Tactical_Class *Make_Patrol_LookAround(const char *name);
Base_Tactical_Class *Make_Patrol_FreeRange1(const char *name);
Base_Tactical_Class *Make_Patrol_SquadMateFollow(const char *name);
Base_Tactical_Class *Make_Patrol_SquadMateDefend(const char *name);
Base_Tactical_Class *Make_Patrol_SquadMateGuard(const char *name);
Base_Tactical_Class *Make_Patrol_Tank(const char *name);
Base_Tactical_Class *Make_Patrol1_Class1(const char *name);
Base_Tactical_Class *Make_Patrol1_Class2(const char *name);
Base_Tactical_Class *Make_Terrestrial_Aircraft_Patrol1(const char *name);
Base_Tactical_Class *Make_PostEngage1_Class3(const char *name);
Base_Tactical_Class *Make_PostEngage_HoldGround(const char *name);
Base_Tactical_Class *Make_PostEngage1_Squad(const char *name);
Base_Tactical_Class *Make_Support1_Class1(const char *name);
Base_Tactical_Class *Make_Support1_Class2(const char *name);
Base_Tactical_Class *Make_Support1_Class3(const char *name);
Base_Tactical_Class *Make_Evade1_Class1(const char *name);
Base_Tactical_Class *Make_Hunt2_Class3(const char *name);
Base_Tactical_Class *Make_Hunt3_Class3(const char *name);
// Ranged combat.
Base_Tactical_Class *Make_Combat1_Class3(const char *name);
Base_Tactical_Class *Make_Combat3_Class3(const char *name);
Base_Tactical_Class *Make_Combat4_Class3(const char *name);
Base_Tactical_Class *Make_Combat_Tank(const char *name);
Base_Tactical_Class *Make_Combat_Strider1(const char *name);
Base_Tactical_Class *Make_Combat_ShootOnly(const char *name);
// Ranged combat that no registry build names.
Base_Tactical_Class *Make_Combat2_Class3(const char *name);
Base_Tactical_Class *Make_Combat0_Class(const char *name);
Base_Tactical_Class *Make_Combat1_Class1(const char *name);
Base_Tactical_Class *Make_Combat1_Class2(const char *name);
Base_Tactical_Class *Make_Combat_Return_Fire(const char *name);
Base_Tactical_Class *Make_Combat_Frame_Attack(const char *name);
// Waits, ambushes and short hunts that no registry build names.
Base_Tactical_Class *Make_Ambush1_Class1(const char *name);
Base_Tactical_Class *Make_Ambush1_Class2(const char *name);
Base_Tactical_Class *Make_Ambush1_Class3(const char *name);
Base_Tactical_Class *Make_Evade1_Class2(const char *name);
Base_Tactical_Class *Make_Evade1_Class3(const char *name);
Base_Tactical_Class *Make_Hunt1_Class1(const char *name);
Base_Tactical_Class *Make_Hunt1_Class2(const char *name);
Base_Tactical_Class *Make_Hunt1_Class3(const char *name);
// Manoeuvring combat (the flank angle is looked up by the registered name).
Base_Tactical_Class *Make_Combat_Flank(const char *name);
Base_Tactical_Class *Make_Combat_Circle(const char *name);
Base_Tactical_Class *Make_Combat_Cover(const char *name);
Base_Tactical_Class *Make_Combat_ShootAndDuck(const char *name);
// Close combat and aircraft attack runs.
Base_Tactical_Class *Make_Combat_HandToHand(const char *name);
Base_Tactical_Class *Make_Combat5_Class3(const char *name);
Base_Tactical_Class *Make_Terrestrial_Aircraft_Combat1(const char *name);
// Path patrols along the unit's inherent path.
Base_Tactical_Class *Make_Patrol_Path1(const char *name);
Base_Tactical_Class *Make_Patrol_Path2(const char *name);
// The combat choice of a path patrol at point `index`: the nearest point to
// the threat that is at least `radius` from it, a point next to `index`
// counting 0.8 of its distance once chosen (a later point must beat that
// with its plain distance). `score` (may be null) gets the chosen score.
int Path_Combat_Choice(const Vector_3D_Class *points, int count, int index, Vector_3D_Class threat, double radius,
                       double *score);
// Space: surface walks (the first takes its detach interval and stay
// probability by registered name, the second never detaches by chance) and
// the flight tactics; those no registry build names last.
Base_Tactical_Class *Make_Space_WalkGraph(const char *name);
Base_Tactical_Class *Make_Space_WalkGraph_Anchored(const char *name);
Base_Tactical_Class *Make_Space_Flank(const char *name);
Base_Tactical_Class *Make_Space_Pursue(const char *name);
Base_Tactical_Class *Make_Space_Patrol(const char *name);
Base_Tactical_Class *Make_Space_DroneAttack(const char *name);
Base_Tactical_Class *Make_Space_TurnAndShoot(const char *name);
Base_Tactical_Class *Make_Space1_Combat1(const char *name);
Base_Tactical_Class *Make_Space1_Class3(const char *name);
Base_Tactical_Class *Make_Space_BackForth(const char *name);
Base_Tactical_Class *Make_Space1_TestLand(const char *name);
// The detach step the space tactics share: the unit leaves its surface
// (surface mark cleared, free flight for good, a push along its up axis).
// Nothing without a unit, context or physics record.
void Space_ExecuteDetach(Entity_Class *unit, CBrainContext *context);
// The space patrol's draw: one rand() draw r gives the sign (+ above 0.5)
// and the size low + span x r.
float Space_RandomRangeVal(float low, float span);
