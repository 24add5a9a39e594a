// The simulation's fuzz targets share one workspace: a scratch folder made
// current, which holds the data tree's folders and files as links and
// takes the damaged files the targets write (the game opens many files by
// fixed names relative to the current folder, and the data tree itself is
// never written). The mesh caches live for the run.
#pragma once

#include <string>
#include <vector>

#include "tests/fuzz/fuzz_driver.h"

// Sets the workspace up on the first call; the scratch folder's path.
const std::string &Sim_Workspace();

// A file of the build's data tree, read whole ("" path parts relative to it).
Fuzz_Bytes Sim_Data_File(const std::string &relative);
// The files of the data tree that are there and not empty, in order.
std::vector<Fuzz_Bytes> Sim_Data_Files(const std::vector<std::string> &relative);
// Writes a damaged case into the workspace under `name`, with the base path
// cleared so that the game reads it from there by that name; false when it
// cannot be written.
bool Sim_Write_Case(const Fuzz_Bytes &input, const std::string &name);

// The unit definitions our tools make: the catalogue's chassis and the
// scenery's text definitions, as tokenised records.
std::vector<Fuzz_Bytes> Sim_Entity_Records();
// The weapon buffers units' records select, ended by a null entry.
char **Sim_Weapon_Buffers();
