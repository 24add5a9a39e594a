// Our mutation fuzzer: each target is one reader of outside input (a file
// the player can edit or receive), run over damaged copies of what our own
// writers produce. A case is the target's seeds, a run seed and an
// iteration number: the same three give the same damaged input, so a
// failure reported in CI is replayed by hand with its seed and iteration.
//
// A target registers itself with MT7_FUZZ_TARGET in a file of its fuzz
// program; the program's main is Fuzz_Main. Single-threaded; a target may
// keep state of its own between cases (a cache, a scratch folder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Fuzz_Bytes;

struct Fuzz_Target {
    const char *name;
    // The undamaged inputs: what our writers make (tools/ and the build's
    // data tree). Called once, before the first case.
    std::vector<Fuzz_Bytes> (*seeds)();
    // The reader over one input. Whatever the reader answers is right; a
    // crash, a sanitizer report, an assertion, an exit or a hang is not.
    void (*run)(const Fuzz_Bytes &input);
    // Null, or the text of the one fatal log line the reader's own design
    // ends the program with for some damaged input (none of ours now: a
    // reader refuses such input). Such a target's damaged cases each run in
    // a child process, and a case that ends with that line has been refused.
    const char *designedExit;
};

// Adds a target to the program's registry; answers true so that it can
// initialise a static.
bool Fuzz_Register(const Fuzz_Target &target);

#define MT7_FUZZ_TARGET(ident, seeds, run) \
    static const bool fuzz_registered_##ident = Fuzz_Register(Fuzz_Target{#ident, seeds, run, nullptr})
#define MT7_FUZZ_TARGET_ENDING_ON(ident, seeds, run, fatalText) \
    static const bool fuzz_registered_##ident = Fuzz_Register(Fuzz_Target{#ident, seeds, run, fatalText})

// The damaged input of one case: one to four mutations of one seed (bit
// flips; bytes set to 0, 0xFF or a boundary; 32-bit words set to extremes;
// numbers in text set to extremes; truncation; chunks duplicated, inserted
// or removed). Deterministic in its arguments.
Fuzz_Bytes Fuzz_Mutate(const std::vector<Fuzz_Bytes> &seeds, uint64_t caseSeed);

// The case seed of `iteration` of `target` under the run seed.
uint64_t Fuzz_Case_Seed(const char *target, uint64_t runSeed, uint64_t iteration);

// Helpers for targets.
Fuzz_Bytes Fuzz_Read_File(const std::string &path);
// The files of `paths` that read and hold something, in order: the seeds of
// a target whose inputs are files of the data tree.
std::vector<Fuzz_Bytes> Fuzz_Read_Files(const std::vector<std::string> &paths);
bool Fuzz_Write_File(const std::string &path, const Fuzz_Bytes &bytes);
// Every regular file of a folder whose name ends in `suffix`, sorted by name.
std::vector<std::string> Fuzz_List_Files(const std::string &folder, const std::string &suffix);
// A scratch folder of the run, removed at exit.
const std::string &Fuzz_Scratch_Dir();

// Runs the registered targets: see the usage text in fuzz_driver.cpp.
// `defaultSeconds` is the program's time budget when neither the command
// line nor MT7_FUZZ_SECONDS gives one.
int Fuzz_Main(int argc, char **argv, double defaultSeconds);
