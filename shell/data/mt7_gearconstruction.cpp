/*
 * Loads the inventories and rule tables of gear construction and manages the variant and weapon
 * records being worked on. An inventory says which records exist and, for variants, in which file;
 * the caches hold the records themselves, grouped by chassis or weapon class. SelectGearInfo goes
 * from inventory to cache to item source and makes its find the current record, which the save and
 * delete methods then act on. The current pointers refer to records the caches own, so a record
 * has to leave its cache list before it is freed. The item source must be set before anything is
 * loaded, and the gear inventory must be read before the variant lists of its chassis.
 */
#include "shell/data/mt7_gearconstruction.h"

#include <cstdio>
#include <cstring>

#include "common/core/output.h"
#include "shell/data/mt7_datafile.h"

// ---------------------------------------------------------------------------
// Cache lists

mt7_GearInfo *mt7_GearConstruction::GearInfoList::FindByName(const char *variant) const
{
    // A null name fails the loop condition at once and finds nothing. mt7_Text turns an absent
    // variant text into "", so strcmp never gets a null, and a record not yet named matches only
    // an empty name.
    for (Link *l = GetHead(); variant && l; l = l->next)
        if (std::strcmp(mt7_Text(l->element->variant), variant) == 0)
            return l->element;
    return nullptr;
}

void mt7_GearConstruction::GearInfoList::Flush()
{
    // The list owns its records: each is unlinked before it is deleted, and pointers to them kept
    // elsewhere are stale afterwards.
    while (!IsEmpty())
        delete RemoveHead();
}

mt7_GearConstruction::Chassis *mt7_GearConstruction::GearChassisList::FindByName(const char *chassis) const
{
    // The first entry of that name wins; CacheEntry looks here before it adds one, which keeps
    // chassis names from repeating.
    for (Link *l = GetHead(); chassis && l; l = l->next)
        if (l->element->name == chassis)
            return l->element;
    return nullptr;
}

void mt7_GearConstruction::GearChassisList::Flush()
{
    while (!IsEmpty())
        delete RemoveHead();  // its own list first, by its destructor
}

mt7_WeaponInfo *mt7_GearConstruction::WeaponInfoList::FindByName(const char *name) const
{
    for (Link *l = GetHead(); name && l; l = l->next)
        if (l->element->m_weaponName == name)
            return l->element;
    return nullptr;
}

void mt7_GearConstruction::WeaponInfoList::Flush()
{
    while (!IsEmpty())
        delete RemoveHead();
}

mt7_GearConstruction::WeaponClass *mt7_GearConstruction::WeaponClassList::FindByName(const char *cls) const
{
    for (Link *l = GetHead(); cls && l; l = l->next)
        if (l->element->name == cls)
            return l->element;
    return nullptr;
}

void mt7_GearConstruction::WeaponClassList::Flush()
{
    while (!IsEmpty())
        delete RemoveHead();
}

// ---------------------------------------------------------------------------
// Loading

void mt7_GearConstruction::SetOutputTable(Output *output)
{
    outputTable = output;
    // The inventory gets the directory worked out once, as text, so a changed table takes effect
    // there only when this method is called again.
    gearInventory.m_outputDirectory = mt7_OutputDirectory(output, mt7_GearInventory::ASSET_TYPE);
}

void mt7_GearConstruction::LoadAll()
{
    LoadGearInventory("GRINVTRY");
    // Null means every chassis. This has to follow the line above, which fills the chassis list it
    // walks. Results are not looked at here, so one missing item does not keep the later tables
    // from loading.
    LoadGearInventoryEx(nullptr);
    LoadWeaponInventory("WPINVTRY");
    LoadPFInventory("PFINVTRY");
    LoadMaximumSpeedTable("MAXMPTBL");
    LoadManeuverScoreTable("MNVRTABL");
    LoadArmorRatingTable("ARMORTBL");
    LoadWeaponTable("WPNTABLE");
    LoadAmmunitionLoadTable("AMMLDTBL");
    LoadPerksFlawsTable("PERKSTBL");
    LoadTargetingSystemMultiplierTable("TGTMLTBL");
    LoadManeuverMultiplierTable("MNVMLTBL");
    LoadSensorsRatingTable("SNSRRTBL");
    LoadFireControlRatingTable("FCRATTBL");
    LoadHPDescTable("HPDSCTBL");
    LoadHpTextDescTable("HPTXTDSC");
    LoadFireControlDescTable("FCDSCTBL");
    LoadSensorDescTable("SNDSCTBL");
}

mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadGearInventory(const char *name)
{
    if (!name)
        return NO_ITEM_NAME;
    if (!memMap)
        return NO_MEMORY_MAP;
    // Two outcomes are kept apart: mt7_ReadItem returns false when there is no such item, while
    // result tells whether the bytes that were found could be read.
    int result = 0;
    if (!mt7_ReadItem(memMap, name, mt7_GearInventory::ASSET_TYPE, gearInventory, &result))
        return GEAR_INVENTORY_MISSING;
    return result == 0 ? OK : READ_FAILED;
}

mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadGearInventoryEx(const char *chassis)
{
    if (!memMap)
        return NO_MEMORY_MAP;
    // Stays NO_RESULT when no chassis matches or none of the matching ones has an item. With
    // several lists read, the caller gets the outcome of the last one.
    ERRCODE result = NO_RESULT;
    for (auto *l = gearInventory.m_chassis.GetHead(); l; l = l->next) {
        mt7_GearInventory::ChassisNode *node = l->element;
        if (chassis && !(*node == chassis))
            continue;
        char item[16];
        // The item is named by the chassis index as eight hex digits, which just fills the
        // source's eight significant characters: index 26 gives "0000001a".
        snprintf(item, sizeof item, "%08x", static_cast<unsigned int>(node->index));
        // A local array rather than a literal, because GetFileBits takes a writable char pointer.
        char type[] = "TXT";
        long length = 0;
        char *bits = memMap->GetFileBits(item, type, &length);
        // A chassis without a stored list is passed over and leaves the result of the earlier ones
        // as it is.
        if (!bits)
            continue;
        const int r = gearInventory.ReadVariantList(node, bits, static_cast<unsigned int>(length), false);
        memMap->ReleaseFileBits(item, type);
        result = r == 0 ? OK : READ_FAILED;
    }
    return result;
}

mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadWeaponInventory(const char *name)
{
    if (!name)
        return NO_ITEM_NAME;
    if (!memMap)
        return NO_MEMORY_MAP;
    int result = 0;
    if (!mt7_ReadItem(memMap, name, mt7_WeaponInventory::ASSET_TYPE, weaponInventory, &result))
        return WEAPON_INVENTORY_MISSING;
    return result == 0 ? OK : READ_FAILED;
}

template <class Table>
mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadRuleTable(const char *name, Table &table)
{
    if (!name)
        return NO_ITEM_NAME;
    if (!memMap)
        return NO_MEMORY_MAP;
    // The null pointer drops Read's result, and the answer is NO_RESULT whether or not the item
    // was there. Only the two checks above give a different code.
    mt7_ReadItem(memMap, name, MT7_RULE_ASSET_TYPE, table, nullptr);
    return NO_RESULT;
}

mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadPFInventory(const char *name)
{
    if (!name)
        return NO_ITEM_NAME;
    if (!memMap)
        return NO_MEMORY_MAP;
    // Works like LoadRuleTable but cannot go through it, as this inventory has an asset type of
    // its own.
    mt7_ReadItem(memMap, name, mt7_PerksFlawsInventory::ASSET_TYPE, pfInventory, nullptr);
    return NO_RESULT;
}

mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadMaximumSpeedTable(const char *name)
{
    return LoadRuleTable(name, maximumSpeedTable);
}
mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadManeuverScoreTable(const char *name)
{
    return LoadRuleTable(name, maneuverScoreTable);
}
mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadArmorRatingTable(const char *name)
{
    return LoadRuleTable(name, armorRatingTable);
}
mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadAmmunitionLoadTable(const char *name)
{
    return LoadRuleTable(name, ammunitionLoadTable);
}
mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadPerksFlawsTable(const char *name)
{
    return LoadRuleTable(name, perksFlawsTable);
}
mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadTargetingSystemMultiplierTable(const char *name)
{
    return LoadRuleTable(name, targetingMultiplierTable);
}
mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadManeuverMultiplierTable(const char *name)
{
    return LoadRuleTable(name, maneuverMultiplierTable);
}
mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadSensorsRatingTable(const char *name)
{
    return LoadRuleTable(name, sensorsRatingTable);
}
mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadFireControlRatingTable(const char *name)
{
    return LoadRuleTable(name, fireControlRatingTable);
}
mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadHPDescTable(const char *name)
{
    return LoadRuleTable(name, hardPointsDescTable);
}
mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadHpTextDescTable(const char *name)
{
    return LoadRuleTable(name, hpTextDesc);
}
mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadFireControlDescTable(const char *name)
{
    return LoadRuleTable(name, fireControlDescTable);
}
mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadSensorDescTable(const char *name)
{
    return LoadRuleTable(name, sensorDescTable);
}

mt7_GearConstruction::ERRCODE mt7_GearConstruction::LoadWeaponTable(const char *name)
{
    if (!name)
        return NO_ITEM_NAME;
    if (!memMap)
        return NO_MEMORY_MAP;
    if (!mt7_ReadItem(memMap, name, MT7_RULE_ASSET_TYPE, weaponTable, nullptr))
        return WEAPON_TABLE_MISSING;
    return READ_FAILED;
}

// ---------------------------------------------------------------------------
// Variant records

mt7_GearConstruction::Chassis *mt7_GearConstruction::CacheEntry(const char *chassis)
{
    // Finds the entry or makes an empty one, so the result is never null. The callers have already
    // ruled out a null chassis name. The new entry belongs to the cache.
    Chassis *entry = chassisCache.FindByName(chassis);
    if (!entry) {
        entry = new Chassis;
        entry->name = chassis;
        chassisCache.AddTail(entry);
    }
    return entry;
}

// A variant listed in the inventory comes from the cache or, the first time, from its item. One
// that is not listed can only be found in the cache, as with a record that was created and named
// but not saved. On failure the result is null and the current record stays as it was; out may be
// null.
mt7_GearInfo *mt7_GearConstruction::SelectGearInfo(ERRCODE *out, const char *chassis, const char *variant)
{
    ERRCODE code = OK;
    mt7_GearInfo *record = nullptr;
    if (!chassis)
        code = NO_CHASSIS_NAME;
    else if (!variant)
        code = NO_VARIANT_NAME;
    else if (!memMap)
        code = NO_MEMORY_MAP;
    else {
        mt7_GearInventory::ChassisNode *node = gearInventory.FindChassis(chassis);
        mt7_GearInventory::VariantNode *listed = node ? node->variants.FindVariant(variant) : nullptr;
        if (listed) {
            Chassis *entry = CacheEntry(chassis);
            record = entry->list.FindByName(variant);
            if (!record) {
                // Copies, since GetFileBits wants writable names and the inventory's own text
                // should not be handed out for that.
                std::string item = listed->fileName;
                std::string type = mt7_GearInfo::ASSET_TYPE;
                long length = 0;
                char *bits = memMap->GetFileBits(&item[0], &type[0], &length);
                mt7_GearInfo *fresh = new mt7_GearInfo;
                // Stands for a missing item, so an absent file and an unreadable one both end as
                // READ_FAILED below.
                int result = -1;
                if (bits) {
                    result = fresh->Read(bits, static_cast<unsigned int>(length));
                    memMap->ReleaseFileBits(&item[0], &type[0]);
                }
                // Only a record that was read in full enters the cache; after a failure the next
                // call tries the item again.
                if (result != 0) {
                    delete fresh;
                    code = READ_FAILED;
                } else {
                    // The names asked for replace whatever the file holds. FindByName compares the
                    // variant text, so without this a differing name in the file would make every
                    // later call read and cache the record again.
                    fresh->chassis = chassis;
                    fresh->variant = variant;
                    // The chassis entry decides here, not the file: with sms 0 the record's
                    // movement2 is cleared once, when it is loaded.
                    if (node->sms == 0)
                        fresh->stats.movement2 = 0;
                    entry->list.AddTail(fresh);
                    record = fresh;
                }
            }
            // Record and file name change together, because DeleteCurrentGearInfo builds the path
            // to remove from currentGearFile.
            if (record) {
                currentGear = record;
                currentGearFile = listed->fileName;
            }
        } else {
            Chassis *entry = chassisCache.FindByName(chassis);
            record = entry ? entry->list.FindByName(variant) : nullptr;
            if (record) {
                currentGear = record;
                // An unlisted variant has no file name in the inventory; SaveCurrentGearInfo gives
                // it one.
                currentGearFile.clear();
            } else {
                code = VARIANT_NOT_FOUND;
            }
        }
    }
    // Runs for cached records as well, so each selection is checked against the perks and flaws
    // inventory as it is now.
    if (record)
        record->CheckPFAvailability(&pfInventory);
    if (out)
        *out = code;
    return record;
}

mt7_GearInfo *mt7_GearConstruction::NewGearInfo(const char *chassis)
{
    // Without a chassis nothing is created: the caller gets the current record, which may be null.
    if (!chassis)
        return currentGear;
    Chassis *entry = CacheEntry(chassis);
    mt7_GearInfo *record = new mt7_GearInfo;
    // The record is cached before this method has given it any name; SaveCurrentGearInfo can set
    // both names later. The cache owns it, so callers must not delete it.
    entry->list.AddTail(record);
    currentGear = record;
    return record;
}

mt7_GearConstruction::ERRCODE mt7_GearConstruction::SaveCurrentGearInfo(const char *chassis, const char *variant,
                                                                        bool overwrite)
{
    if (!currentGear)
        return NO_CURRENT_VARIANT;
    // The names are set before the checks below, so a save that is then refused still leaves the
    // record renamed. A null argument keeps the name it has.
    if (chassis)
        currentGear->chassis = chassis;
    if (variant)
        currentGear->variant = variant;
    const std::string chassisName = mt7_Text(currentGear->chassis);
    const std::string variantName = mt7_Text(currentGear->variant);
    if (chassisName.empty())
        return NO_CHASSIS_NAME;
    if (variantName.empty())
        return NO_VARIANT_NAME;

    mt7_GearInventory::ChassisNode *node = gearInventory.FindChassis(chassisName);
    mt7_GearInventory::VariantNode *listed = node ? node->variants.FindVariant(variantName) : nullptr;
    std::string fileName;
    if (listed) {
        // Tested before overwrite, so that flag cannot force a write over a read-only or invisible
        // variant.
        if (listed->readOnly || listed->invisible)
            return VARIANT_READ_ONLY;
        if (!overwrite)
            return VARIANT_EXISTS;
        fileName = listed->fileName;
    } else {
        char name[16];
        // The counter moves on as the name is made: at 26 the file is "0000001a" and the next one
        // gets 27. A write that fails afterwards does not give its number back.
        snprintf(name, sizeof name, "%08x", gearInventory.m_variantFilesCount++);
        fileName = name;
    }
    currentGearFile = fileName;

    const std::string path = mt7_SavedFilePath(outputTable, mt7_GearInfo::ASSET_TYPE, fileName.c_str());
    // An existing variant's file is replaced whole or kept as it was.
    int written = 0;
    // A non-zero result from the record's own Write gives WRITE_FAILED. If that went well but the
    // file could not be put in place, written is still 0 and the answer is VARIANT_NOT_FOUND.
    if (!mt7_WriteWhole(path, [this](FILE *f) { return int(currentGear->Write(f, false)); }, &written))
        return written ? WRITE_FAILED : VARIANT_NOT_FOUND;
    // The variant is listed only once its file is in place, so a failed write adds no entry
    // without a file behind it. An overwritten variant already has its entry and is not registered
    // again.
    if (!listed) {
        if (gearInventory.AddGear(chassisName.c_str(), variantName.c_str(), fileName.c_str(), false, false) != 0)
            return WRITE_FAILED;
        if (mt7_RegisterNewFile)
            mt7_RegisterNewFile(path.c_str());
    }
    return OK;
}

mt7_GearConstruction::ERRCODE mt7_GearConstruction::DeleteCurrentGearInfo()
{
    if (!currentGear)
        return NO_CURRENT_VARIANT;
    const std::string chassisName = mt7_Text(currentGear->chassis);
    // The inventory has the first say: if it does not remove the variant, nothing on disk or in
    // the cache has been touched yet.
    if (gearInventory.RemoveGear(chassisName.c_str(), mt7_Text(currentGear->variant)) != 0)
        return NO_RESULT;
    // The lists are written before the file goes, so an interruption between the two leaves an
    // unlisted file rather than an entry pointing at nothing.
    SaveGearInventoryEx(chassisName.c_str());
    gearInventory.WriteVariantFilesCount();

    std::string path = mt7_SavedFilePath(outputTable, mt7_GearInfo::ASSET_TYPE, currentGearFile.c_str());
    if (path.size() > 255)
        path.resize(255);
    // Kept for the return value only: the record is dropped from memory below even when its file
    // could not be removed.
    const ERRCODE result = remove(path.c_str()) == 0 ? OK : DELETE_FAILED;

    // The record may sit in an entry other than its present chassis name (it was
    // renamed after it was cached): take it out of every entry before freeing it,
    // so no later lookup walks onto freed memory.
    for (auto *c = chassisCache.GetHead(); c; c = c->next) {
        GearInfoList &list = c->element->list;
        for (auto *l = list.GetHead(); l;) {
            // Fetched first, because DeleteAt takes the link out of the list and l must not be
            // followed after that.
            auto *next = l->next;
            if (l->element == currentGear)
                list.DeleteAt(l);
            l = next;
        }
    }
    // The lists no longer refer to the record, so this is its one release. Pointers that callers
    // got from SelectGearInfo or NewGearInfo end here too.
    delete currentGear;
    currentGear = nullptr;
    currentGearFile.clear();
    return result;
}

mt7_GearConstruction::ERRCODE mt7_GearConstruction::SaveGearInventoryEx(const char *chassis)
{
    // The value that is judged when no chassis matches the name. A null chassis writes every list,
    // and the first failure stops the walk, leaving the later ones unwritten.
    int result = mt7_GearInventory::NO_FILE;
    for (auto *l = gearInventory.m_chassis.GetHead(); l; l = l->next) {
        if (chassis && !(*l->element == chassis))
            continue;
        result = gearInventory.WriteVariantList(l->element, false);
        if (result != 0)
            break;
    }
    return result == 0 ? OK : WRITE_FAILED;
}

mt7_GearConstruction::ERRCODE mt7_GearConstruction::SaveGearInventory(const char *name)
{
    if (!name)
        return NO_ITEM_NAME;
    if (!memMap)
        return NO_MEMORY_MAP;
    const std::string path = mt7_SavedFilePath(outputTable, mt7_GearInventory::ASSET_TYPE, name);
    FILE *file = fopen(path.c_str(), "wt");
    if (!file)
        return GEAR_INVENTORY_MISSING;
    const int written = gearInventory.Write(file, true);
    // The file is closed whatever Write returned, and the close counts as well: buffered bytes may
    // reach the disk only then, so a full disk can first show up here.
    const bool closed = fclose(file) == 0;
    return written == 0 && closed ? OK : WRITE_FAILED;
}

mt7_GearConstruction::ERRCODE mt7_GearConstruction::SaveWeaponInventory(const char *name)
{
    if (!name)
        return NO_ITEM_NAME;
    if (!memMap)
        return NO_MEMORY_MAP;
    const std::string path = mt7_SavedFilePath(outputTable, mt7_WeaponInventory::ASSET_TYPE, name);
    FILE *file = fopen(path.c_str(), "w+");
    if (!file)
        return WEAPON_INVENTORY_MISSING;
    const int written = weaponInventory.Write(file, true);
    const bool closed = fclose(file) == 0;
    return written == 0 && closed ? OK : WRITE_FAILED;
}

// ---------------------------------------------------------------------------
// Weapon records

mt7_WeaponInfo *mt7_GearConstruction::SelectWeaponInfo(ERRCODE *out, const char *weaponClass, const char *weapon)
{
    ERRCODE code = OK;
    mt7_WeaponInfo *record = nullptr;
    if (!weaponClass)
        code = NO_WEAPON_CLASS;
    else if (!weapon)
        code = NO_WEAPON_NAME;
    else if (!memMap)
        code = NO_MEMORY_MAP;
    else {
        mt7_WeaponInventory::WeaponClassNode *cls = weaponInventory.FindWeaponClass(weaponClass);
        // The weapon must be listed under this very class; the same name under another class does
        // not count.
        if (!cls || !cls->m_weapons.FindWeapon(weapon)) {
            code = WEAPON_NOT_LISTED;
        } else {
            WeaponClass *entry = weaponClassCache.FindByName(weaponClass);
            // The class entry is made on first request and stays in the cache, so later calls for
            // the class find it.
            if (!entry) {
                entry = new WeaponClass;
                entry->name = weaponClass;
                weaponClassCache.AddTail(entry);
            }
            record = entry->list.FindByName(weapon);
            // Only a hit changes the current weapon; otherwise the earlier selection stays.
            if (record)
                currentWeapon = record;
        }
    }
    if (out)
        *out = code;
    return record;
}

mt7_GearConstruction::ERRCODE mt7_GearConstruction::SaveCurrentWeaponInfo(const char *weaponClass,
                                                                          const char *weapon, bool)
{
    // Class and weapon names answer with the codes used for chassis and variant names, so callers
    // have to read them in that sense. The unnamed flag has no effect, since a listed weapon is
    // never rewritten.
    if (!weaponClass || !*weaponClass)
        return NO_CHASSIS_NAME;
    if (!weapon || !*weapon)
        return NO_VARIANT_NAME;
    if (!currentWeapon)
        return NO_CURRENT_VARIANT;
    mt7_WeaponInventory::WeaponClassNode *cls = weaponInventory.FindWeaponClass(weaponClass);
    // A weapon the inventory lists already has its own file, which the
    // game never rewrites: nothing is saved for it.
    if (cls && cls->m_weapons.FindWeapon(weapon))
        return NO_RESULT;
    char name[16];
    // A number is asked for only after all checks have passed. It is not padded, unlike the names
    // of variant files: 26 gives "1a" here.
    snprintf(name, sizeof name, "%x", weaponInventory.NextWeaponFilesCount());
    currentWeaponFile = name;
    const std::string path = mt7_SavedFilePath(outputTable, mt7_WeaponInfo::ASSET_TYPE, name);
    FILE *file = fopen(path.c_str(), "wt");
    if (!file)
        return VARIANT_NOT_FOUND;
    const int written = currentWeapon->Write(file, true);
    const bool closed = fclose(file) == 0;
    return written == 0 && closed ? OK : WRITE_FAILED;
}
