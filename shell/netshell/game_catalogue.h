// ns_GameSpecs: the lobby's catalogue of what a network game is played with.
// Missions come from the world files "mission/*.ann" (their checksum word,
// their display name, briefing file and lobby type flags) and are listed per
// game type 0 to 4; gears and their variants are added from the shell's gear
// inventory, each gear taking the value of its place in "mstrgear.bin". Peers
// name entries by these values or by position, so every player must read the
// same files. The lists are static members: the one object (g_gamespecs)
// builds them and its destruction frees them. Files are read relative to the
// current directory. UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/netfunc/netfunc.h"

class ns_GameSpecs {
public:
    // Game types 0 to 4; one mission list each.
    typedef int Type;
    enum { TYPE_COUNT = 5 };
    typedef int VictoryCondition;

    struct Name {
        Name() { text[0] = '\0'; }
        explicit Name(const char *value);
        bool Equals(const Name *other) const;
        bool Equals(const char *other) const;
        char text[64];
    };

    struct Variant {
        Name name;
        bool stock = false;   // read-only in the shell's gear inventory
    };
    typedef NETFunc::List<Variant> Variants;

    struct Gear : Variants {
        Name name;
        uint32_t crc = 0;   // the gear's value from "mstrgear.bin"
        bool Equals(const Gear *other) const;
        Variant *GetVariant(long index);
    };

    class Gears : public NETFunc::List<Gear> {
    public:
        // Reads the gear values of "mstrgear.bin" (none when it is missing
        // or does not read).
        Gears();
        void AddGear(const char *name);
        // On the last gear; nothing while there is none.
        void AddVariant(const char *name, bool stock);
        // The value of the gear at a position: the file's, or past its
        // values one that no gear of the file has.
        uint32_t ValueAt(size_t index) const;
        std::vector<uint32_t> crcs;
    };

    struct Mission {
        Mission();
        Mission(const Mission &other);
        Mission &operator=(const Mission &other);
        ~Mission();
        bool Equals(const Mission *other) const { return other && crc == other->crc; }
        Name name;
        bool zeroG;          // the briefing began with the line "<space>"
        uint32_t crc;        // the world file's checksum word
        char fileName[256];  // inside "mission/"
        char *briefing;      // owned, or null
    };
    typedef NETFunc::List<Mission> Missions;

    ns_GameSpecs();
    ~ns_GameSpecs();
    ns_GameSpecs(const ns_GameSpecs &) = delete;
    ns_GameSpecs &operator=(const ns_GameSpecs &) = delete;

    static int GetMissionIndex(long crc, Type type);
    static Mission *GetMission(long index, Type type);
    static int GetGearIndex(long crc);
    static int GetGearIndex(const char *name);
    static int GetVariantIndex(int gear, const char *name);
    static Gear *GetGear(long index);
    static int GearCount();
    static void AddMission(const char *fileName);

    static Missions *missions[TYPE_COUNT + 1];
    static Gears *gears;
};

extern ns_GameSpecs *g_gamespecs;
