// The weapons a gear can mount: four weapon classes, each weapon with its
// code in the weapon rule table, its names, family and sub-class, its full
// ammunition load and the geometries by which it mounts (one vehicle class
// and a set of hard points each). Read from the item "WPINVTRY". Also the
// weapon record in the keyword form of the simulation's weapon definition
// files (asset type "WPN", plain text). Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/core/tech_wllist.h"
#include "shell/data/mt7_ruletables.h"

// Main thread inventory that keeps its weapon classes as a list of pointers and flushes that list
// when it is destroyed. A class node holds its weapons, and a weapon holds its geometries, so a
// lookup by class, code or name returns a pointer into this tree and must not be kept past
// FlushInventory.
class mt7_WeaponInventory : public mt7_VehicleClassDistinction {
public:
    enum WEAPON_INVENTORY_TOKEN : int {};
    enum eWeaponClass : int { WC_NONE = -1, WC_PROJECTILE = 0, WC_ENERGY = 1, WC_INDIRECT = 2, WC_MISSILE = 3 };
    // These numbers belong to this class alone: NO_DATA is 2 here but 1 in mt7_WeaponInfo, so
    // compare results by name and not by number across the two.
    enum ERRCODE { OK = 0, LEFT_OVER = 1, NO_DATA = 2, BAD_DATA = 3 };
    static const char READ_ONLY_TOKEN = '~';

    struct WeaponGeometryNode {
        int32_t vehicleClass = -1;
        uint8_t readOnly = 0;
        // One bit for a hard point, so 16 bits allow at most sixteen of them. The default 0 names
        // none.
        uint16_t hardPointMask = 0;
        std::string fileName;
        int32_t fileIndex = -1;
    };
    class WeaponGeometryList : public tech_WLList<WeaponGeometryNode> {
    public:
        WeaponGeometryList() : tech_WLList<WeaponGeometryNode>(20) {}
        // Empties the list while the derived part still exists, so a WeaponNode that goes away
        // takes its geometries with it.
        ~WeaponGeometryList() override { DeleteAll(); }
        WeaponGeometryNode *FindByVehicleClass(int vehicleClass) const;
        WeaponGeometryNode *FindByFileName(const char *fileName) const;
        WeaponGeometryNode *FindByHardPointMasking(uint16_t mask) const;
        WeaponGeometryNode *FindByVehicleClassAndHardPointMasking(int vehicleClass, uint16_t mask) const;
    };

    struct WeaponNode {
        int32_t m_kind = 0;
        int32_t m_subClass = -1;
        // Starts at -1, the same value that mt7_WeaponTable::CodeOf returns for an unknown
        // keyword; real codes start at 0.
        int32_t m_code = -1;
        int32_t m_ammoless = 0;
        std::string m_name;
        std::string m_secondName;
        std::string m_thirdString;
        std::string m_fourthString;
        int32_t m_value1 = 0, m_value2 = 0, m_value3 = 0;
        // A plain number beside the list. Nothing in this struct ties the two, so changing
        // m_geometries leaves it as it was.
        int32_t m_geometryCount = 0;
        WeaponGeometryList m_geometries;
    };
    class WeaponList : public tech_WLList<WeaponNode> {
    public:
        WeaponList() : tech_WLList<WeaponNode>(20) {}
        ~WeaponList() override { DeleteAll(); }
        WeaponNode *FindWeapon(int code) const;
        WeaponNode *FindWeapon(const char *name) const;
    };

    struct WeaponClassNode {
        int32_t m_class = WC_NONE;
        std::string m_name;
        WeaponList m_weapons;
    };

    mt7_WeaponInventory() : m_weaponClasses(20) {}
    ~mt7_WeaponInventory() override { FlushInventory(); }
    // Copying is barred because the class list holds raw pointers: a memberwise copy could leave
    // two inventories flushing the same nodes.
    mt7_WeaponInventory(const mt7_WeaponInventory &) = delete;
    mt7_WeaponInventory &operator=(const mt7_WeaponInventory &) = delete;

    ERRCODE Read(char *buf, unsigned int len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE ParseWeaponInventory(char *body, unsigned int len);
    ERRCODE ReadBinary(char *body, unsigned int len);
    ERRCODE WriteInTextFormat(FILE *file);
    ERRCODE WriteInBinaryFormat(FILE *file);

    WeaponClassNode *FindWeaponClass(eWeaponClass cls) const;
    WeaponClassNode *FindWeaponClass(const char *name) const;
    WeaponClassNode *FindWeaponClass(const std::string &name) const { return FindWeaponClass(name.c_str()); }
    WeaponNode *FindWeapon(int code) const;

    uint32_t GetWeaponFilesCount() const { return m_weaponFilesCounter; }
    // Returns the count before raising it: with the counter at 4 the caller gets 4 and the counter
    // becomes 5.
    uint32_t NextWeaponFilesCount() { return m_weaponFilesCounter++; }
    int GetWpnFileIndex(const char *name) const;
    ERRCODE Merge(const mt7_WeaponInventory &other);
    void FlushInventory();

    uint32_t m_weaponFilesCounter = 0;
    tech_WLList<WeaponClassNode *> m_weaponClasses;
    std::vector<std::string> m_weaponFiles;
    uint8_t m_changed = 0;
    uint8_t m_counterRead = 0;

    static const Lexical_Token_Table<WEAPON_INVENTORY_TOKEN> INVENTORY_KEYS[];
    static const char *ASSET_TYPE;
};

// One weapon record made of plain values, so unlike the inventory it can be copied freely. The
// numbers start at 0, and a field that was not filled therefore looks the same as one given as 0.
class mt7_WeaponInfo {
public:
    enum ERRCODE { OK = 0, NO_DATA = 1, NO_FILE = 2, NO_WRITER = -1 };

    std::string m_weaponName;
    std::string m_pof;
    float m_bulletVelocity = 0;
    float m_minRange = 0;
    float m_maxRange = 0;
    float m_nextRoundTime = 0;
    int32_t m_burst = 0;
    float m_nextBurst = 0;
    int32_t m_damages = 0;
    int32_t m_ammunition = 0;
    std::string m_firingSound;
    int32_t m_reticle = 0;
    std::string m_scriptFile;
    std::string m_geometryBlock;
    std::string m_alternateGeometryBlock;
    std::string m_bulletGeometryBlock;

    ERRCODE Read(char *buf, unsigned long len);
    ERRCODE Write(FILE *file, bool text);
    ERRCODE ParseWeaponInformation(char *body, unsigned long len);
    ERRCODE WriteInTextFormat(FILE *file);
    // Refuses without touching the file. NO_WRITER is negative, so a caller must test against OK
    // and not for a result above zero.
    ERRCODE WriteInBinaryFormat(FILE *) { return NO_WRITER; }

    static const char *ASSET_TYPE;
};
