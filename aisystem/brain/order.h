// COrder: one order given to a unit (move to a node, attack, follow ...),
// reference counted: the unit's order queue, the squad and the network each
// hold one with Add_Ref and drop it with Release. The creator sets the
// per-order time; the executor advances the status. Main thread only.
#pragma once

#include <cstdint>

#include "host/ref_class.h"
#include "math3d/math3d.h"

// The 28 order types, in the order the executors and the debug overlay
// take them. 14 to 20 are the space orders.
enum {
    ORDER_NOP = 0,
    ORDER_STAND = 1,
    ORDER_MOVETO = 2,
    ORDER_MOVETONODE = 3,
    ORDER_MOVE_DIRECT = 4,
    ORDER_FOLLOW_PATH = 5,
    ORDER_TURNTO = 6,
    ORDER_LOOKAT = 7,
    ORDER_TRACK = 8,
    ORDER_CHGWPN = 9,
    ORDER_FIREWPN_V = 10,
    ORDER_FIREWPN_A = 11,
    ORDER_POSITION = 12,
    ORDER_SPECIAL = 13,
    ORDER_SPACE_LAND = 14,
    ORDER_SPACE_TAKEOFF = 15,
    ORDER_SPACE_MOVETO = 16,
    ORDER_SPACE_FLYTO = 17,
    ORDER_SPACE_PATH = 18,
    ORDER_SPACE_TURNTO = 19,
    ORDER_SPACE_TRACK = 20,
    ORDER_FORM = 21,
    ORDER_CHG_FORM = 22,
    ORDER_SYNC = 23,
    ORDER_CHG_NONCOMBAT = 24,
    ORDER_CHG_ENGAGEMENT = 25,
    ORDER_CHG_BATTLE_TACTIC = 26,
    ORDER_CHG_TARGETING = 27,
    ORDER_TYPE_COUNT = 28
};

// Order status.
enum {
    ORDER_STATUS_NEW = 1,
    ORDER_STATUS_RUNNING = 2,
    ORDER_STATUS_DONE = 3
};

// Order flag bits (only the low 16 bits cross the network).
constexpr uint32_t ORDER_FLAG_POINT = 0x0001;          // param 1 is a point
constexpr uint32_t ORDER_FLAG_UNIT = 0x0002;           // param 1 is a unit
constexpr uint32_t ORDER_FLAG_FIRE_ENGAGED = 0x0008;   // fire while moving or turning when engaged
constexpr uint32_t ORDER_FLAG_TIMED = 0x0010;          // ends when the time has run out
constexpr uint32_t ORDER_FLAG_BACKWARDS = 0x0020;
constexpr uint32_t ORDER_FLAG_REPORT_PATH = 0x0040;    // the path's outcome goes to the brain context
constexpr uint32_t ORDER_FLAG_QUICK_PATH = 0x0080;
constexpr uint32_t ORDER_FLAG_AUTO_REVERSE = 0x0100;
constexpr uint32_t ORDER_FLAG_COMMANDED = 0x0200;      // accepted by a unit under the player's control too
constexpr uint32_t ORDER_FLAG_URGENT_PATH = 0x0400;
constexpr uint32_t ORDER_FLAG_LAND_HOME = 0x0800;
constexpr uint32_t ORDER_FLAG_MAY_CHEAT = 0x4000;      // may skip the turning limit while off screen
constexpr uint32_t ORDER_FLAG_FRAME = 0x8000;          // param 1 is a whole goal frame

// One parameter slot: an integer, a pointer, a point or a speed factor at
// its start, or a whole goal frame.
union order_param_union {
    int i;
    float f;
    double d;
    void *p;
    MAT_3D frame;
};
static_assert(sizeof(order_param_union) == sizeof(MAT_3D), "an order parameter holds a whole frame");

class COrder : public Ref_Class {
public:
    COrder(int type, unsigned int flags, order_param_union *a, order_param_union *b, order_param_union *c);

    int type;
    int status;
    int32_t abort;                     // non-zero: ends at its next turn, not carried out
    double time;                       // set by the creator
    void (*update_hook)(COrder *order);   // called at the start of each turn, or null
    uint32_t flags;
    order_param_union params[3];
    // The executor's own working fields, set and read by nobody else: a
    // countdown (burst time left), a phase word (a started mark), a latch
    // (the auto-reverse latch, the stop-before-turning latch) and a point
    // (start point, turning direction, direct-move goal).
    double work_time = 0.0;
    int32_t work_state = 0;
    int32_t work_latch = 0;
    Vector_3D_Class work_vector{0.0, 0.0, 0.0};
    // The frame of the order (a tactic's copy of its state's frame, a
    // space landing's goal); a second frame nobody reads.
    Matrix_3D_Class frame;
    Matrix_3D_Class frame2;
};

class Entity_Class;

// Issues an order: made with its parameters, its time set, marked new and
// handed to the unit's queue (which takes its own reference). Nothing for
// a null unit.
void Issue_Order(Entity_Class *unit, int type, unsigned int flags, double time, order_param_union *p1,
                 order_param_union *p2, order_param_union *p3);
