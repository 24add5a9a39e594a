// The front end's one owner of gear data: the gear, weapon and perks/flaws
// inventories, the rule and description tables, and a cache of the gear
// variant records opened so far. It loads everything at start, hands out
// variant records by chassis and variant name, creates, saves and deletes
// the player's variants with their files, and scores them (threat value and
// perk/flaw cost). Records it hands out stay its own; callers copy them.
// Main thread only.
#pragma once

#include <string>

#include "common/core/tech_wllist.h"
#include "shell/data/mt7_gearinfo.h"
#include "shell/data/mt7_gearinventory.h"
#include "shell/data/mt7_pfinventory.h"
#include "shell/data/mt7_ruletables.h"
#include "shell/data/mt7_weaponinventory.h"

class Output;
class mt7_ItemSource;

class mt7_GearConstruction {
public:
    // Zero is success, and NO_RESULT is the one negative value, apart from the numbered failures.
    // The numbers are set by hand and 10 has no name, so a new code can take a free number without
    // shifting the others.
    enum ERRCODE {
        NO_RESULT = -1,
        OK = 0,
        NO_ITEM_NAME = 1,
        NO_CHASSIS_NAME = 2,
        NO_VARIANT_NAME = 3,
        VARIANT_NOT_FOUND = 4,
        GEAR_INVENTORY_MISSING = 5,
        NO_WEAPON_CLASS = 6,
        NO_WEAPON_NAME = 7,
        WEAPON_NOT_LISTED = 8,
        WEAPON_INVENTORY_MISSING = 9,
        WEAPON_TABLE_MISSING = 11,
        NO_MEMORY_MAP = 12,
        VARIANT_EXISTS = 13,
        VARIANT_READ_ONLY = 14,
        READ_FAILED = 15,
        WRITE_FAILED = 16,
        DELETE_FAILED = 17,
        NO_CURRENT_VARIANT = 18,
    };

    // The list holds pointers, not records, so a record keeps its address while others are added.
    // The destructor runs Flush, so a pointer got from FindByName must not be used once the list
    // is gone.
    class GearInfoList : public tech_WLList<mt7_GearInfo *> {
    public:
        GearInfoList() : tech_WLList<mt7_GearInfo *>(20) {}
        ~GearInfoList() override { Flush(); }
        mt7_GearInfo *FindByName(const char *variant) const;
        void Flush();
    };
    // One cache entry: a chassis name and the variant records filed under it. A look-up therefore
    // takes two steps, GearChassisList::FindByName for the chassis and then list.FindByName for
    // the variant. Destroying an entry also destroys its list, which flushes the records.
    struct Chassis {
        std::string name;
        GearInfoList list;
    };
    class GearChassisList : public tech_WLList<Chassis *> {
    public:
        GearChassisList() : tech_WLList<Chassis *>(20) {}
        ~GearChassisList() override { Flush(); }
        Chassis *FindByName(const char *chassis) const;
        void Flush();
    };
    // The weapon cache has the same two levels as the gear cache: the weapon class is found first,
    // then the weapon by name within that class.
    class WeaponInfoList : public tech_WLList<mt7_WeaponInfo *> {
    public:
        WeaponInfoList() : tech_WLList<mt7_WeaponInfo *>(20) {}
        ~WeaponInfoList() override { Flush(); }
        mt7_WeaponInfo *FindByName(const char *name) const;
        void Flush();
    };
    struct WeaponClass {
        std::string name;
        WeaponInfoList list;
    };
    class WeaponClassList : public tech_WLList<WeaponClass *> {
    public:
        WeaponClassList() : tech_WLList<WeaponClass *>(20) {}
        ~WeaponClassList() override { Flush(); }
        WeaponClass *FindByName(const char *weaponClass) const;
        void Flush();
    };

    mt7_GearConstruction() = default;
    // The caches hold their entries by raw pointer. A member-wise copy would leave two objects
    // flushing the same entries, so copying is ruled out.
    mt7_GearConstruction(const mt7_GearConstruction &) = delete;
    mt7_GearConstruction &operator=(const mt7_GearConstruction &) = delete;

    // The output table also gives the gear inventory its directory.
    void SetOutputTable(Output *output);
    // Just the pointer is kept. This class declares no destructor, so the source is not deleted
    // here and must outlive its use through memMap.
    void SetItemSource(mt7_ItemSource *source) { memMap = source; }
    // Every loader in start-up order, results ignored.
    void LoadAll();

    ERRCODE LoadGearInventory(const char *name);
    // Takes a chassis name, where the loaders around it take the name of the table or inventory to
    // load.
    ERRCODE LoadGearInventoryEx(const char *chassis);
    ERRCODE LoadWeaponInventory(const char *name);
    ERRCODE LoadPFInventory(const char *name);
    ERRCODE LoadMaximumSpeedTable(const char *name);
    ERRCODE LoadManeuverScoreTable(const char *name);
    ERRCODE LoadArmorRatingTable(const char *name);
    ERRCODE LoadWeaponTable(const char *name);
    ERRCODE LoadAmmunitionLoadTable(const char *name);
    ERRCODE LoadPerksFlawsTable(const char *name);
    ERRCODE LoadTargetingSystemMultiplierTable(const char *name);
    ERRCODE LoadManeuverMultiplierTable(const char *name);
    ERRCODE LoadSensorsRatingTable(const char *name);
    ERRCODE LoadFireControlRatingTable(const char *name);
    ERRCODE LoadHPDescTable(const char *name);
    ERRCODE LoadHpTextDescTable(const char *name);
    ERRCODE LoadFireControlDescTable(const char *name);
    ERRCODE LoadSensorDescTable(const char *name);

    mt7_GearInfo *SelectGearInfo(ERRCODE *out, const char *chassis, const char *variant);
    mt7_GearInfo *NewGearInfo(const char *chassis);
    ERRCODE SaveCurrentGearInfo(const char *chassis, const char *variant, bool overwrite);
    ERRCODE DeleteCurrentGearInfo();
    ERRCODE SaveGearInventoryEx(const char *chassis);
    ERRCODE SaveGearInventory(const char *name);

    mt7_WeaponInfo *SelectWeaponInfo(ERRCODE *out, const char *weaponClass, const char *weapon);
    ERRCODE SaveCurrentWeaponInfo(const char *weaponClass, const char *weapon, bool overwrite);
    ERRCODE SaveWeaponInventory(const char *name);
    ERRCODE SavePFInventory(const char *) { return NO_RESULT; }

    // Scores (null record: 0, nothing stored).
    long CalculateTotalThreat(mt7_GearInfo *gear, MT_VEHICLE_CLASS_DISTINCTION vehicleClass, long *offensive,
                              long *defensive, long *miscellaneous);
    double CalculateWeaponThreat(mt7_GearInfo *gear, MT_VEHICLE_CLASS_DISTINCTION vehicleClass);
    double CalculateTotalPunchRating(mt7_GearInfo *gear);
    double CalculateTotalAmmo(mt7_GearInfo *gear);
    double CalculateTargetingMultiplier(mt7_GearInfo *gear);
    double CalculateArmorRating(mt7_GearInfo *gear);
    double CalculateTopSpeed(mt7_GearInfo *gear);
    // The result is a bool, while DefensiveMultiplier takes groundOnly as an int; the conversion
    // gives it 0 or 1.
    bool CalculateGroundOnlyMode(mt7_GearInfo *gear, MT_VEHICLE_CLASS_DISTINCTION vehicleClass);
    double CalculateOtherSpeeds(mt7_GearInfo *gear);
    double CalculateManeuverMultiplier(mt7_GearInfo *gear);
    // A fixed term: any record gives 1 and null gives 0, whatever the record holds. The
    // communication and sensor range, deployment range and communication score below work the same
    // way, with 100 for the deployment range.
    double CalculateCrewAction(mt7_GearInfo *gear) { return gear ? 1 : 0; }
    double CalculateCommRange(mt7_GearInfo *gear) { return gear ? 1 : 0; }
    double CalculateSensorRange(mt7_GearInfo *gear) { return gear ? 1 : 0; }
    double CalculateDeploymentRange(mt7_GearInfo *gear) { return gear ? 100 : 0; }
    // The sensors statistic is used as it stands, with no table look-up: a record with sensors at
    // 3 scores 3.0.
    double CalculateSensorScore(mt7_GearInfo *gear) { return gear ? gear->stats.sensors : 0; }
    double CalculateCommScore(mt7_GearInfo *gear) { return gear ? 1 : 0; }
    double CalculateTotalPFCost(mt7_GearInfo *gear);

    Output *outputTable = nullptr;
    mt7_ItemSource *memMap = nullptr;
    mt7_GearInventory gearInventory;
    mt7_WeaponInventory weaponInventory;
    mt7_PerksFlawsInventory pfInventory;
    GearChassisList chassisCache;
    // A plain pointer that starts as null, so test it before use. Nothing is deleted through it
    // when this object goes away.
    mt7_GearInfo *currentGear = nullptr;
    std::string currentGearFile;
    WeaponClassList weaponClassCache;
    mt7_WeaponInfo *currentWeapon = nullptr;
    std::string currentWeaponFile;
    mt7_MaximumSpeedTable maximumSpeedTable;
    mt7_ManeuverScoreTable maneuverScoreTable;
    mt7_ArmorRatingTable armorRatingTable;
    mt7_WeaponTable weaponTable;
    mt7_AmmunitionLoadTable ammunitionLoadTable;
    mt7_PerksFlawsTable perksFlawsTable;
    // The two multiplier tables share one type, as do the two rating tables and the two
    // description tables further down. Passing the wrong one of a pair to a loader compiles
    // without complaint.
    mt7_MultiplierTable targetingMultiplierTable;
    mt7_MultiplierTable maneuverMultiplierTable;
    mt7_SimpleRatingTable sensorsRatingTable;
    mt7_SimpleRatingTable fireControlRatingTable;
    mt7_HardPointsDescTable hardPointsDescTable;
    mt7_HpDesc hpTextDesc;
    mt7_DescTable fireControlDescTable;
    mt7_DescTable sensorDescTable;

private:
    // Declared here without a body, so it can be instantiated just where its definition is
    // visible.
    template <class Table>
    ERRCODE LoadRuleTable(const char *name, Table &table);
    Chassis *CacheEntry(const char *chassis);
};

// The threat formulas, exported by the shell library.
extern "C" {
// C linkage leaves parameter types out of the exported names. These functions cannot be
// overloaded, and a caller built against an old parameter list would still link after a change, so
// rebuild callers with it.
int RoundInt(double x);
double TotalThreatValue(double offensive, double defensive, double miscellaneous);
double OffensiveMultiplier(double weaponThreat, double punchRating, double ammo);
double OffensiveScore(double targetingMultiplier, double offensiveMultiplier);
double DefensiveMultiplier(double armorRating, int groundOnly, double topSpeed, double otherSpeeds);
double DefensiveScore(double maneuverMultiplier, double defensiveMultiplier);
// All seven arguments are doubles, so a swapped pair compiles. The Calculate methods above supply
// terms of the same names: for a record with sensors at 3 the first six come to 1, 1, 1, 100, 3
// and 1, and CalculateTotalPFCost gives a cost for the last.
double MiscellaneousScore(double crewAction, double commRange, double sensorRange, double deploymentRange,
                          double sensorScore, double commScore, double perksFlawsCost);
double PunchRating(double x);
double WeaponsWithFFArcScore(double x);
double WeaponWithTArcScore(double x);
}
