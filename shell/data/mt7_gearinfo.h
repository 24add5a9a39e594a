// One gear variant: its chassis and variant names, up to seven mounted
// weapons, the detection values, the structure statistics and the perks and
// flaws (their values packed in a 64-bit mask, their keys in a list of
// eleven places). Stored under asset type "VAR" as text (entity-definition
// keywords, "cccc" in place of the CRC word) or as a scrambled binary
// record; the player's own variants are always binary. Binary reads and
// writes share one scratch buffer: main thread only.
#pragma once

#include <cstdint>
#include <cstdio>

#include "shell/astring.h"
#include "util/lexical.h"

class mt7_PerksFlawsInventory;

class mt7_GearInfo {
public:
    enum GEAR_INFO_TOKEN : int { GI_END = 0, GI_CHASSIS = 1, GI_VARIANT = 2 };
    // 1: missing data, a binary record that does not use up its body, or a
    // record whose perks and flaws are unsound; 2: no file; 3: unknown tag.
    enum ERRCODE { OK = 0, NO_DATA = 1, NO_FILE = 2, BAD_TAG = 3 };

    static constexpr int WEAPON_SLOTS = 7;
    static constexpr int PF_PLACES = 11;
    static constexpr unsigned int SCRATCH_SIZE = 1024;

    struct WPN {
        uint8_t used = 0;
        int32_t hardPoint = 0;
        int32_t weaponCode = 0;
        int32_t weaponKind = 0;
        astring fileName;
        float ammo = 0;
    };
    struct Weapons {
        int32_t amount = 0;
        int32_t mainWeapon = 0;
        WPN slots[WEAPON_SLOTS];
    };
    struct Stats {
        int32_t sensors = 0;
        int32_t fireControl = 0;
        int32_t armor = 0;
        int32_t size = 0;
        int32_t maneuverability = 0;
        int32_t movement1 = 0;
        int32_t movement2 = 0;
    };
    struct Perks_Flaws {
        uint32_t mask[2] = {0, 0};
        int32_t keys[PF_PLACES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    };

    astring chassis;
    astring variant;
    Weapons weapons;
    float detection[6] = {};
    Stats stats;
    Perks_Flaws perksFlaws;

    // Empties everything but the names.
    void ClearInfo();

    ERRCODE Write(FILE *file, bool text);
    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *file);
    ERRCODE ParseGearInformation(char *body, unsigned int len);
    ERRCODE WriteInBinaryFormat(FILE *file);
    ERRCODE ReadBinary(char *body, unsigned int len);

    // A key's value from the mask; -1 for a key outside 0 to 44.
    static int GetPFValue(const Perks_Flaws *pf, int key);
    // Stores the value cut to the key's width; other keys are ignored.
    static void SetPFValue(Perks_Flaws *pf, int key, int value);
    // The number of bits a key's value has in the mask; 0 outside 0 to 44.
    static int GetPFWidth(int key);
    // Makes mask and list agree; the number of corrections.
    int CheckPFCongruency();
    // Drops the keys the inventory does not offer; the number dropped.
    int CheckPFAvailability(mt7_PerksFlawsInventory *inventory);

    static const Lexical_Token_Table<GEAR_INFO_TOKEN> scm_GearInfoToken[];
    static const char *ASSET_TYPE;

private:
    // Bad data: the record is left empty, names and all, so that nothing
    // uses it as if it were sound.
    void Refuse();
};
