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

// The unit definitions our tools make: the catalogue's chassis and the
// scenery's text definitions, as tokenised records.
std::vector<Fuzz_Bytes> Sim_Entity_Records();
// The weapon buffers units' records select, ended by a null entry.
char **Sim_Weapon_Buffers();
