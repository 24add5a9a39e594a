/*
 * Defines the single copy of the texture detail switch, on at load.
 */
#include "gameobjs/detail_options.h"

bool DetailledTexturesEnable = true;
