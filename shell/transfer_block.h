// The front end's side of the transfer block: the accessors behind the
// shell object's GetDataTransfer, GetShellDataTransfer and
// GetSimDataTransfer (null without a block), the debug dump, and the reader
// of the shell-save path that a simulation save carries. The launch actions
// fill the block in place through these; main thread only.
#pragma once

#include "host/data_transfer.h"

#include <cstdio>

ShellData *mt7_GetShellDataTransfer(DataTransfer *transfer);
SimData *mt7_GetSimDataTransfer(DataTransfer *transfer);

// Lists the game type, the session, the world and, for a campaign launch,
// every pilot with its gear through DEBUG_printf. Nothing for a null block.
extern "C" void DumpDataTransfer(DataTransfer *transfer);

// Reads the 64-byte shell-save path stored in a simulation save (".ann")
// into out (64 bytes): after the section whose length is the word at byte 8,
// and one string. A file that ends early leaves out with what could be read,
// terminated; nothing happens for a null argument.
void GetLastShellSaveFromANNFile(char *out, FILE *file);
enum { ANN_SHELL_SAVE_PATH_SIZE = 64 };

class mt7_ShellBase;
struct dt_Gear;
struct dt_GearHardPoint;

// Fills gear from the named chassis and variant of the shell's gear
// construction: names, chassis index, the weapons in the simulation's order
// (the first hand-mount weapon, the other mounts in mount order, the rest of
// the hand mounts, with the bare hand added where there is room), the
// signatures and ratings. weaponFilter, when given, holds
// MT7_WEAPON_CLASS_COUNT entries indexed by weapon sub-class (hand-to-hand,
// projectile, energy, indirect, rockets, guided missiles: the lobby game's
// valid-weapon flags) and leaves out the weapons whose sub-class it marks
// false; a weapon with no sub-class in the weapon inventory is not the
// filter's to refuse. Nothing for a null argument or a chassis, variant or
// record that cannot be found.
const int MT7_WEAPON_CLASS_COUNT = 6;
void mt7_transferGearData(mt7_ShellBase *shell, dt_Gear *gear, const char *chassis,
                          const char *variant, const bool *weaponFilter);
