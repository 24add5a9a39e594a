/*
 * Builds an order from its type, flags and parameters and passes it to the unit's queue, which
 * keeps it from then on.
 */
#include "aisystem/brain/order.h"

#include "gameobjs/entity/entity.h"

COrder::COrder(int type_, unsigned int flags_, order_param_union *a, order_param_union *b, order_param_union *c)
    : type(type_), status(ORDER_STATUS_NEW), abort(0), time(0), update_hook(nullptr),
      flags(flags_), params{}, work_time(0), work_state(0), work_latch(0), work_vector(0, 0, 0)
{
    // Slots are copied, so callers may pass locals.
    order_param_union *given[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        if (given[i])
            params[i] = *given[i];
}

void Issue_Order(Entity_Class *unit, int type, unsigned int flags, double time, order_param_union *p1,
                 order_param_union *p2, order_param_union *p3)
{
    if (!unit)
        return;
    COrder *order = new COrder(type, flags, p1, p2, p3);
    order->time = time;
    order->status = ORDER_STATUS_NEW;
    unit->AddOrder(order);
    // Drops the creator's reference; the queue holds its own.
    order->Release();
}
