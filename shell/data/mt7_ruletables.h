// The rule tables of gear construction: numbers loaded once from the shell's
// data (asset type "TXT", the data-file envelope with a text or a binary
// body) and never written back by the game. The binary writers fix the form
// the readers take; our data tools write the tables with them.
//
//   mt7_MaximumSpeedTable   "MAXMPTBL"  maximum movement points by size
//   mt7_ManeuverScoreTable  "MNVRTABL"  maneuver score range per system
//   mt7_ArmorRatingTable    "ARMORTBL"  highest armour per vehicle class
//   mt7_WeaponTable         "WPNTABLE"  threat, ammunition threat, size
//   mt7_AmmunitionLoadTable "AMMLDTBL"  largest ammunition loads
//   mt7_PerksFlawsTable     "PERKSTBL"  perk and flaw cost formulas
//   mt7_MultiplierTable     "TGTMLTBL", "MNVMLTBL"
//   mt7_SimpleRatingTable   "SNSRRTBL", "FCRATTBL"
//   mt7_HardPointsDescTable "HPDSCTBL"  hard-point arcs per class
//   mt7_HpDesc              "HPTXTDSC"  hard-point texts per class
//   mt7_DescTable           "FCDSCTBL", "SNDSCTBL"
//
// Every table: Read (null buffer 1, mt7_HpDesc 2; a tag other than 'a' or
// 'b' is refused with RULE_BAD_DATA), Write (null file 1, mt7_HpDesc 2), the
// text reader Parse and the binary pair. Reading does not clear a table
// first. Results: 0 success; 2 or 3 (as each table says) when a binary body
// has bytes left over, which is still used; RULE_BAD_DATA for data the
// reader refuses. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/core/tech_array.h"
#include "util/lexical.h"
#include "util/state_keywords.h"

enum { RULE_OK = 0, RULE_NO_DATA = 1, RULE_BAD_DATA = 4, RULE_NO_WRITER = -1 };

class mt7_VehicleMovementSystem {
public:
    enum MT_VEHICLE_MOVEMENT_SYSTEM : int { MS_WALKER, MS_GROUND, MS_HOVER, MS_NAVAL, MS_SUBMARINE, MS_COUNT };
    virtual ~mt7_VehicleMovementSystem() = default;
};

class mt7_VehicleClassDistinction {
public:
    enum MT_VEHICLE_CLASS_DISTINCTION : int {
        VC_GEAR, VC_SMALLGEAR, VC_LARGEGEAR, VC_STRIDER, VC_FRAME, VC_MOUNT, VC_WHEELED, VC_HOVER, VC_VTOL, VC_COUNT
    };
    virtual ~mt7_VehicleClassDistinction() = default;
};

typedef mt7_VehicleMovementSystem::MT_VEHICLE_MOVEMENT_SYSTEM MT_VEHICLE_MOVEMENT_SYSTEM;
typedef mt7_VehicleClassDistinction::MT_VEHICLE_CLASS_DISTINCTION MT_VEHICLE_CLASS_DISTINCTION;

// The hard-point tokens of the entity-definition keywords: "HP1" to "HP8",
// then "GRE"; bit k of a hard-point mask stands for token 164 + k.
enum { HARD_POINT_FIRST = 164, HARD_POINT_LAST = 172, HARD_POINT_COUNT = 9 };

class mt7_MaximumSpeedTable : public mt7_VehicleMovementSystem {
public:
    enum MAXIMUM_SPEED_TOKEN : int {};
    typedef int ERRCODE;
    struct Size_to_MP {
        int32_t lower_size = 0;
        int32_t upper_size = 0;
        int32_t maximum_mp = 0;
    };

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE Parse(char *body, unsigned int len);
    ERRCODE ParseArray(char **cursor, unsigned int len, MT_VEHICLE_MOVEMENT_SYSTEM system);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *) { return RULE_NO_WRITER; }
    ERRCODE WriteInBinaryFormat(FILE *file);

    // 0 for a size outside every band, a system without bands or a system
    // outside 0 to 4.
    int GetMaxMP(MT_VEHICLE_MOVEMENT_SYSTEM system, int size) const;
    int MP_to_KPH(int mp) const { return mp * 6; }
    int KPH_to_MP(int kph) const { return static_cast<int>(kph / 6.0); }

    // The bands of a system; null when it has none.
    const std::vector<Size_to_MP> *Bands(int system) const;
    void SetBands(int system, const std::vector<Size_to_MP> &bands);

    static const Lexical_Token_Table<MAXIMUM_SPEED_TOKEN> scm_MaximumSpeedToken[];

private:
    std::vector<Size_to_MP> m_bands[MS_COUNT];
    bool m_has[MS_COUNT] = {};
};

class mt7_ManeuverScoreTable : public mt7_VehicleMovementSystem {
public:
    enum MANEUVER_SCORE_TOKEN : int {};
    typedef int ERRCODE;
    struct Range {
        int32_t lower = 0;
        int32_t upper = 0;
    };

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE Parse(char *body, unsigned int len);
    ERRCODE ParseBlock(char **cursor, unsigned int len, MT_VEHICLE_MOVEMENT_SYSTEM system);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *) { return RULE_NO_WRITER; }
    ERRCODE WriteInBinaryFormat(FILE *file);

    Range m_range[MS_COUNT];

    static const Lexical_Token_Table<MANEUVER_SCORE_TOKEN> scm_ManeuverScoreToken[];
};

class mt7_ArmorRatingTable : public mt7_VehicleClassDistinction {
public:
    enum ARMOR_RATING_TOKEN : int {};
    typedef int ERRCODE;
    static constexpr int MINIMUM_ARMOR_RATING = 1;

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE Parse(char *body, unsigned int len);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *) { return RULE_NO_WRITER; }
    ERRCODE WriteInBinaryFormat(FILE *file);

    int32_t m_maximum[VC_COUNT] = {};

    static const Lexical_Token_Table<ARMOR_RATING_TOKEN> scm_ArmorRatingToken[];
};

class mt7_WeaponTable {
public:
    enum WEAPON_TOKEN : int { WT_FIRST_CODE = 6, WT_LAST_CODE = 95 };
    typedef int WEAPON_CODE;
    typedef int ERRCODE;
    static constexpr int WEAPON_COUNT = 90;

    struct WeaponRecord {
        WEAPON_CODE code = -1;
        std::string name;
        int32_t threat = 0;
        float ammo_threat = 0;
        int32_t size = 0;
        uint32_t bits = 0;
    };

    mt7_WeaponTable() : m_records(static_cast<uint32_t>(WEAPON_COUNT)) {}

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE Parse(char *body, unsigned int len);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *) { return RULE_NO_WRITER; }
    ERRCODE WriteInBinaryFormat(FILE *file);

    // The spare record (code -1, all zero) for a code outside 0 to 89.
    WeaponRecord &operator[](int code) { return m_records[code]; }
    const WeaponRecord &operator[](int code) const { return m_records[code]; }

    // The keyword of a code ("AAM" for 0), null outside 0 to 89; the code of
    // a keyword (ignoring case), -1 when it is none.
    static const char *CodeName(int code);
    static int CodeOf(const char *keyword);

    static const Lexical_Token_Table<WEAPON_TOKEN> scm_WeaponToken[];

private:
    tech_Array<WeaponRecord> m_records;
};

class mt7_AmmunitionLoadTable {
public:
    enum AMMUNITION_LOAD_TOKEN : int {};
    typedef int ERRCODE;

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE Parse(char *body, unsigned int len);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *) { return RULE_NO_WRITER; }
    ERRCODE WriteInBinaryFormat(FILE *file);

    // The largest load of a weapon of size `size` on a vehicle of size `load`.
    int GetMaxAmmunitionLoad(int load, int size) const;

    int32_t increase_count = 0;
    int32_t entry_count = 0;
    // Row r (1 to entry_count) is m_rows[r - 1], increase_count ints.
    std::vector<std::vector<int32_t>> m_rows;

    static const Lexical_Token_Table<AMMUNITION_LOAD_TOKEN> scm_AmmunitionLoadToken[];

private:
    void MakeRows();
};

class mt7_PerksFlawsTable {
public:
    enum PERKS_FLAWS_TOKEN : int { PFT_FIRST_ENTRY = 29, PFT_LAST_ENTRY = 81 };
    typedef int MT_PERK_FLAW;
    typedef int ERRCODE;
    static constexpr int ENTRY_COUNT = 53;
    static constexpr int STACK_SIZE = 10;

    struct PerksFlaws {
        int32_t key = 0;
        std::string name;
        std::string cost;
    };

    mt7_PerksFlawsTable() : m_entries(static_cast<uint32_t>(ENTRY_COUNT)) {}

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE Parse(char *body, unsigned int len);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *) { return RULE_NO_WRITER; }
    ERRCODE WriteInBinaryFormat(FILE *file);

    // The cost of the entry at position pf under the parameters that params
    // names ("%R", "%C%P", ...), each given as an int. A formula that needs
    // more than ten values at once or pops more than it pushed costs 0.
    float GetCost(MT_PERK_FLAW pf, const char *params, ...);

    PerksFlaws &operator[](int position) { return m_entries[position]; }

    // The entry keyword of a position, null outside 0 to 52.
    static const char *EntryName(int position);

    static const Lexical_Token_Table<PERKS_FLAWS_TOKEN> scm_PerksFlawsToken[];

private:
    tech_Array<PerksFlaws> m_entries;
};

class mt7_MultiplierTable {
public:
    enum MULTIPLIER_TOKEN : int {};
    typedef int ERRCODE;

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE Parse(char *body, unsigned int len);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *) { return RULE_NO_WRITER; }
    ERRCODE WriteInBinaryFormat(FILE *file);

    // 0 outside lower to upper.
    float operator[](int value) const { return m_values[value]; }
    void Set(int lower, int upper, const std::vector<float> &values);

    int32_t lower = 0;
    int32_t upper = 0;

    static const Lexical_Token_Table<MULTIPLIER_TOKEN> scm_MultiplierToken[];

private:
    tech_Array<float> m_values;
};

class mt7_SimpleRatingTable {
public:
    enum RATING_TOKEN : int {};
    typedef int ERRCODE;

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    // RULE_BAD_DATA unless both bounds are given and in order.
    ERRCODE Parse(char *body, unsigned int len);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *) { return RULE_NO_WRITER; }
    ERRCODE WriteInBinaryFormat(FILE *file);

    int32_t m_minimum = 0;
    int32_t m_maximum = 0;

    static const Lexical_Token_Table<RATING_TOKEN> scm_SimpleRatingToken[];
};

class mt7_DescTable {
public:
    enum DESC_TOKEN : int {};
    typedef int ERRCODE;
    struct desc {
        int32_t value = 0;
        std::string texts[3];
    };

    virtual ~mt7_DescTable() = default;

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    // RULE_BAD_DATA for a count below 1.
    ERRCODE Parse(char *body, unsigned int len);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *) { return RULE_NO_WRITER; }
    ERRCODE WriteInBinaryFormat(FILE *file);

    desc *GetDesc(int value);

    std::vector<desc> m_entries;

    static const Lexical_Token_Table<DESC_TOKEN> scm_DescToken[];
};

class mt7_HardPointsDescTable : public mt7_VehicleClassDistinction {
public:
    enum HP_DESC_TOKEN : int {};
    enum ARC_TYPE : int { ARC_FF = 0, ARC_T = 1 };
    typedef int ERRCODE;

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE Parse(char *body, unsigned int len);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *) { return RULE_NO_WRITER; }
    ERRCODE WriteInBinaryFormat(FILE *file);

    std::vector<int32_t> m_arcs[VC_COUNT];

    static const Lexical_Token_Table<HP_DESC_TOKEN> scm_HPDescToken[];
};

class mt7_HpDesc : public mt7_VehicleClassDistinction {
public:
    enum HP_DESC_TOKEN : int {};
    enum ERRCODE_VALUES { NO_DATA = 2 };
    typedef int ERRCODE;

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE Parse(char *body, unsigned int len);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *) { return RULE_NO_WRITER; }
    ERRCODE WriteInBinaryFormat(FILE *file);

    // Null for an empty text, a class outside 0 to 8 or a token outside
    // 164 to 172.
    const char *GetHpDesc(int cls, int token) const;
    // The lowest hard-point token whose text for cls is text (with case);
    // -1 when none.
    int GetHpToken(int cls, const char *text) const;

    std::string m_texts[VC_COUNT][HARD_POINT_COUNT];

    static const Lexical_Token_Table<HP_DESC_TOKEN> scm_HpDescToken[];
};

// Every rule table's asset type.
extern const char *const MT7_RULE_ASSET_TYPE;
