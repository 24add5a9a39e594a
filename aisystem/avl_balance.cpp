// The balance tests of the AVL tree (util/avltree.h), kept with the path
// planner whose search sets are its main user. A balance is a 16-bit value.
#include <cstdint>

#include "util/avltree.h"

int check_value(int balance)
{
    return static_cast<int16_t>(balance) < -1 ? 1 : 0;
}

int check_value2(int balance)
{
    return static_cast<int16_t>(balance) > 1 ? 1 : 0;
}
