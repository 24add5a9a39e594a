// Pilot records ("CHR" items): name, statistics, presentation texts, the
// default gear, the save counters and the mission history; and pilot
// inventories ("TXT" items) that list pilots by name and record file. Both
// are stored in the data-file envelope, in a text or a binary body. A text
// field may be absent (never assigned), which the writers show by leaving
// it out. UI thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/core/tech_wllist.h"
#include "shell/astring.h"

class mt7_CharacterInfo {
public:
    enum ERRCODE { OK = 0, EXTRA_DATA = 1, NO_DATA = 2, WRITE_FAILED = 3 };
    enum { MAX_PILOTS = 5 };

    struct Stats {
        int32_t difficulty = 1;
        int32_t kills = 0;
        int32_t killed = 0;
        int32_t nfired = 0;
        int32_t nhit = 0;
        float accuracy = 0.0f;
        int32_t sorties = 0;
    };

    struct History {
        astring mission;
        int32_t msnsituation = -1;   // 0 launch, 1 sim, 2 return
        int32_t npilots = 0;
        astring pilots[MAX_PILOTS];
        astring chassis[MAX_PILOTS];
        astring variant[MAX_PILOTS];
        int32_t suspension[MAX_PILOTS] = {0, 0, 0, 0, 0};

        History() = default;
        History(const History &) = default;
        History &operator=(const History &other);
    };

    enum CHARACTER_INFO_TOKEN {
        CI_NONE = 0, CI_CLOSE = 1, CI_OPEN, CI_NAME, CI_DIFFICULTY, CI_KILLS, CI_KILLED, CI_NFIRED, CI_NHIT,
        CI_ACCURACY, CI_SORTIES, CI_BIOGRAPHY, CI_PICTURE, CI_SAYNAME, CI_SAVECOUNT, CI_BRANCHCOUNT, CI_BRANCH,
        CI_LASTSAVE, CI_HISTORY, CI_MISSION, CI_MSNSITUATION, CI_LAUNCH, CI_SIM, CI_RETURN, CI_NPILOTS,
        CI_PILOTS, CI_CHASSIS, CI_VARIANT, CI_SUSPENSION, CI_DFLTGEAR,
    };

    mt7_CharacterInfo();
    mt7_CharacterInfo(const mt7_CharacterInfo &) = default;
    // Every field, absent texts included; the history is replaced.
    mt7_CharacterInfo &operator=(const mt7_CharacterInfo &other);

    // Appends to what the record holds; callers pass a new record.
    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE Parse(char *body, unsigned int len);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *file);
    ERRCODE WriteInBinaryFormat(FILE *file);

    // 0: the squad mate is still held back; 2: available, with the entry in
    // out; 1: not in any return entry (out unchanged).
    int PilotStatusInHistory(const char *name, History &out) const;
    int32_t NextSaveCount() { return savecount++; }
    int32_t NextBranchCount() { return branchcount++; }

    astring name;
    Stats stats;
    astring sayname;
    astring picture;
    astring gearChassis;
    astring gearVariant;
    astring biography;
    std::vector<History> history;
    int32_t savecount = 0;
    int32_t branchcount = 0;
    int32_t branch = 0;
    astring lastsave;

    static const char *ASSET_TYPE;   // "CHR"
};

class mt7_CharacterInventory {
public:
    enum { VALUE_SIZE = 64 };
    // Write: 2 without a file, 3 when the stream did not take the list.
    enum { WRITE_FAILED = 3 };
    enum CHARACTER_INVENTORY_TOKEN { CV_NONE = 0, CV_CLOSE = 1, CV_OPEN, CV_COLON, CV_PLUS };

    struct CharacterNode {
        bool readOnly = false;
        astring name;
        astring file;
    };

    mt7_CharacterInventory() : m_nodes(20) {}
    ~mt7_CharacterInventory();
    mt7_CharacterInventory(const mt7_CharacterInventory &) = delete;
    mt7_CharacterInventory &operator=(const mt7_CharacterInventory &) = delete;

    int Read(char *buf, unsigned int len);
    int Write(FILE *file, bool text);
    int Parse(char *body, unsigned int len);
    int ReadBinary(char *body, unsigned int len);
    int WriteInTextFormat(FILE *file);
    int WriteInBinaryFormat(FILE *file);

    CharacterNode *FindCharacter(const char *name) const;
    int FindCharacterIndex(const CharacterNode *node) const;
    // 2 for a null text; appends without looking for the name.
    int AddCharacter(const char *name, const char *file, bool readOnly);
    // 2 null name, 3 not found; removes the first node of that name.
    int RemoveCharacter(const char *name);

    const tech_WLList<CharacterNode *> &Nodes() const { return m_nodes; }

    uint32_t m_counter = 0;
    bool m_dirty = false;

    static const char *ASSET_TYPE;   // "TXT"
    static const char READ_ONLY_TOKEN = '~';

private:
    int Written(FILE *file);

    tech_WLList<CharacterNode *> m_nodes;
};
