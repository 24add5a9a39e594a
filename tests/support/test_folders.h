// The folders the tests read: the data tree the build made, the sources, the
// built programs and the front end's item folders. They are looked up when a
// test runs, in the list the build writes beside the test programs
// (test_folders.txt in the programs' folder), not compiled in: an object
// then carries no path of the clone, and a fresh clone in another folder
// takes the test programs from the compiler cache. A program run by hand
// finds the list through its own location, as one run by CTest does.
#pragma once

// The folder the list names NAME (one of the macros below); a test program
// whose list lacks it, or that finds no list, stops with a message naming
// what is missing.
const char *Test_Folder(const char *name);

#define MT7_BUILD_DATA_DIR Test_Folder("MT7_BUILD_DATA_DIR")
#define MT7_COCKPIT_DATA_DIR Test_Folder("MT7_BUILD_DATA_DIR")
#define MT7_PARTICLE_DATA_DIR Test_Folder("MT7_BUILD_DATA_DIR")
#define MT7_SOURCE_DIR Test_Folder("MT7_SOURCE_DIR")
#define MT7_BIN_DIR Test_Folder("MT7_BIN_DIR")
#define MT7_SHELL_ITEMS Test_Folder("MT7_SHELL_ITEMS")
#define MT7_SHELL_ITEMS_DIR Test_Folder("MT7_SHELL_ITEMS_DIR")
#define MT7_SHELL_LAYOUTS Test_Folder("MT7_SHELL_LAYOUTS")
#define MT7_SHELL_SHEET Test_Folder("MT7_SHELL_SHEET")
#define MT7_CATALOGUE_DIR Test_Folder("MT7_CATALOGUE_DIR")
#define MT7_MISSION_SOURCES Test_Folder("MT7_MISSION_SOURCES")
#define MT7_PARTICLE_SOURCES Test_Folder("MT7_PARTICLE_SOURCES")
#define MT7_PLAY_DIR Test_Folder("MT7_PLAY_DIR")
