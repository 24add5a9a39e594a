// The chassis a gear can be built on and, per chassis, its variants. The
// master inventory (item "GRINVTRY") names every chassis with its vehicle
// class, movement kinds, weight group, hard points, picture and notes, and
// the variants that come with the game (read-only, some invisible). The
// player's own variants live in one variant-list file per chassis in the
// preference directory, named by the chassis's 1-based index; a counter file
// numbers new variant files. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/core/tech_wllist.h"
#include "shell/data/mt7_ruletables.h"

class mt7_GearInventory : public mt7_VehicleClassDistinction {
public:
    enum GEAR_INVENTORY_TOKEN : int {};
    // 1 missing data, binary bytes left over or bad data; 2 no file;
    // 3 no such chassis; 4 the variant exists; 5 the variant is read-only;
    // -1 nothing to remove.
    enum ERRCODE { OK = 0, NO_DATA = 1, NO_FILE = 2, NO_CHASSIS = 3, EXISTS = 4, READ_ONLY = 5, NOT_FOUND = -1 };
    enum { MAX_GROUP = 4 };

    static const char READ_ONLY_TOKEN = '~';
    static const char INVISIBLE_TOKEN = '^';
    // Per weight group: (unused), walker MP, ground MP, armour, sensors,
    // maneuver, fire control.
    static const int ChassisAttributeMaxTable[5][7];

    struct VariantNode {
        bool invisible = false;
        bool readOnly = false;
        std::string name;
        std::string fileName;
        bool operator==(const VariantNode &other) const;
        bool operator==(const char *other) const;
    };

    class VariantList : public tech_WLList<VariantNode> {
    public:
        VariantList() : tech_WLList<VariantNode>(20) {}
        ~VariantList() override { DeleteAll(); }
        VariantNode *FindVariant(const char *name) const;
        VariantNode *FindVariant(const std::string &name) const { return FindVariant(name.c_str()); }
        VariantNode *FindVariantByFileName(const char *fileName) const;
    };

    struct ChassisNode {
        int index = 0;
        std::string name;
        std::string fileName;
        int sms = 0;
        int r = 0;
        int grp = 0;
        int maxWalkerMP = 0, maxGroundMP = 0, maxArmor = 0, maxSensors = 0, maxManeuver = 0, maxFireControl = 0;
        int vehicleClass = 0;
        uint16_t hardPointMask = 0;
        std::string picture;
        std::string notes;
        VariantList variants;

        void SetGroup(int group);
        bool operator==(const char *other) const;
    };

    mt7_GearInventory() : m_chassis(20) {}
    ~mt7_GearInventory() override { FlushInventory(); }
    mt7_GearInventory(const mt7_GearInventory &) = delete;
    mt7_GearInventory &operator=(const mt7_GearInventory &) = delete;

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE ParseGearInventory(char *body, unsigned int len);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *file);
    ERRCODE WriteInBinaryFormat(FILE *file);

    ERRCODE ReadVariantList(ChassisNode *chassis, char *buf, unsigned int len, bool);
    ERRCODE WriteVariantList(ChassisNode *chassis, bool text);
    ERRCODE ReadVariantListText(ChassisNode *chassis, char *body, unsigned int len);
    ERRCODE ReadVariantListBinary(ChassisNode *chassis, char *body, unsigned int len);
    ERRCODE WriteVariantListText(ChassisNode *chassis, FILE *file);
    ERRCODE WriteVariantListBinary(ChassisNode *chassis, FILE *file);
    int ReadVariantFilesCount();
    int WriteVariantFilesCount();

    ERRCODE AddGear(const char *chassis, const char *variant, const char *file, bool invisible, bool readOnly);
    ERRCODE RemoveGear(const char *chassis, const char *variant);
    ERRCODE Merge(const mt7_GearInventory &other);
    bool IsGearInInventory(const char *chassis, const char *variant) const;

    ChassisNode *FindChassis(const char *name) const;
    ChassisNode *FindChassis(const std::string &name) const { return FindChassis(name.c_str()); }
    ChassisNode *FindChassisByFileName(const char *fileName) const;
    void FlushInventory();

    // The path of a chassis's variant-list file, and of the counter file.
    std::string VariantListPath(const ChassisNode *chassis) const;
    std::string CounterPath() const;

    uint32_t m_variantFilesCount = 0;
    tech_WLList<ChassisNode *> m_chassis;
    std::string m_outputDirectory;
    std::string m_counterFileName;
    bool m_changed = false;
    bool m_headerRead = false;

    static const Lexical_Token_Table<GEAR_INVENTORY_TOKEN> INVENTORY_KEYS[];
    static const char *ASSET_TYPE;
};
