// COrder: one order given to a unit (move to a node, attack, follow ...),
// reference counted: the unit's order queue, the squad and the network each
// hold one with Add_Ref and drop it with Release. The creator sets the
// per-order time; the executor advances the status. Main thread only.
// Bodies filled by the AI subsystem; until then an order is only carried, never executed.
#pragma once

#include <cstdint>

#include "host/ref_class.h"

// Order types the runtime and the units create.
constexpr int ORDER_MOVETONODE = 3;

// Order status.
enum {
    ORDER_STATUS_NEW = 1,
    ORDER_STATUS_RUNNING = 2,
    ORDER_STATUS_DONE = 3
};

// Order flag bits.
constexpr unsigned char ORDER_FLAG_UNDER_WAY = 0x02;    // sets the brain's orders-under-way bit
constexpr unsigned char ORDER_FLAG_OFF_SCREEN = 0x40;   // may be cheated while off screen

union order_param_union {
    int i;
    float f;
    void *p;
};

class COrder : public Ref_Class {
public:
    COrder(int type, unsigned int flags, order_param_union *a, order_param_union *b, order_param_union *c);

    int type;
    int status;
    bool abort;
    double time;                       // set by the creator
    void (*callback)(COrder *order);   // per frame, or null
    unsigned char flags;
    order_param_union params[3];
};
