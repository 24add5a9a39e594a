// The two balance tests of the tree's rebalancing step. A balance is a
// 16-bit value, so the argument is taken as one.
#include "util/avltree.h"

int check_value(int balance)
{
    return static_cast<int16_t>(balance) < -1 ? 1 : 0;
}

int check_value2(int balance)
{
    return static_cast<int16_t>(balance) > 1 ? 1 : 0;
}
