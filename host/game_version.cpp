/*
 * Defines the version text; the header's extern declaration gives this const array external
 * linkage.
 */
#include "host/game_version.h"

const char game_version[] = "mt7 0.1.0 (Linux x86-64)\n";
