#include "aisystem/brain/order.h"

COrder::COrder(int type_, unsigned int flags_, order_param_union *a, order_param_union *b, order_param_union *c)
    : type(type_), status(ORDER_STATUS_NEW), abort(false), time(0), callback(nullptr),
      flags(flags_), params{}, work_time(0), work_state(0), work_latch(0), work_vector(0, 0, 0)
{
    order_param_union *given[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        if (given[i])
            params[i] = *given[i];
}
