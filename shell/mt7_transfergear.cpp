// A gear variant of the shell's gear construction as the simulation reads it
// from the transfer block.
#include <cstring>

#include "host/data_transfer.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/screens/mt7_shellbase.h"
#include "shell/transfer_block.h"

namespace {

const int kFirstHardPoint = 164;   // "HP1", the hand mount
const int kGroups = 9;             // "HP1" to "HP8" and "GRE"
const int kHandToken = 193;        // "HandHand"

void HandRecord(dt_GearHardPoint *out)
{
    std::memset(out, 0, sizeof *out);
    out->token = kHandToken;
    out->fileName.Set("hand");
    out->fileIndex = 0;
    out->ammo = out->maxAmmo = 2;
    out->hardPointType = kFirstHardPoint;
}

void WeaponRecord(mt7_GearConstruction *gears, dt_GearHardPoint *out,
                  const mt7_GearInfo::WPN &slot)
{
    std::memset(out, 0, sizeof *out);
    out->hardPointType = slot.hardPoint;
    out->token = slot.weaponKind;
    out->fileName.Set(slot.fileName.string());
    const mt7_WeaponInventory::WeaponNode *weapon =
        gears->weaponInventory.FindWeapon(slot.weaponCode);
    if (!weapon)
        return;
    if (slot.fileName.string())
        if (auto *geometry = weapon->m_geometries.FindByFileName(slot.fileName.string()))
            out->fileIndex = geometry->fileIndex;
    // An energy weapon carries no rounds of its own: the simulation gives
    // it the full count its definition has, which a count of 0 would stop.
    if (weapon->m_ammoless)
        out->ammo = out->maxAmmo = DT_ENERGY_WEAPON_AMMO;
    else
        out->ammo = out->maxAmmo = static_cast<int32_t>(weapon->m_value3 * slot.ammo + 0.5f);
}

// The lobby's flags are one per weapon sub-class, as its game window and
// ready check read them; a weapon of no sub-class is not theirs to refuse.
bool TransferClassAllowed(mt7_GearConstruction *gears, const mt7_GearInfo::WPN &slot, const bool *allowed)
{
    const mt7_WeaponInventory::WeaponNode *weapon = gears->weaponInventory.FindWeapon(slot.weaponCode);
    if (!weapon || weapon->m_subClass < 0 || weapon->m_subClass >= MT7_WEAPON_CLASS_COUNT)
        return true;
    return allowed[weapon->m_subClass];
}

}  // namespace

void mt7_transferGearData(mt7_ShellBase *shell, dt_Gear *gear, const char *chassis,
                          const char *variant, const bool *weaponFilter)
{
    if (!shell || !gear || !chassis || !variant)
        return;
    mt7_GearConstruction *gears = shell->GetGearConstruction();
    if (!gears)
        return;
    const mt7_GearInventory::ChassisNode *chassisNode = gears->gearInventory.FindChassis(chassis);
    if (!chassisNode || !chassisNode->variants.FindVariant(variant))
        return;
    mt7_GearInfo *info = gears->SelectGearInfo(nullptr, chassis, variant);
    if (!info)
        return;

    dt_GearVariant &out = gear->variant;
    gear->chassis.Set(chassis);
    out.name.Set(variant);
    gear->camouflage.Clear();
    gear->chassisIndex = chassisNode->index;
    out.stateSaved = 0;
    out.nWeapons = info->weapons.amount;
    out.activeWeapon = info->weapons.mainWeapon;
    if (out.activeWeapon == 0 && out.nWeapons == 0)
        out.activeWeapon = 1;

    // The present slots by mount, in slot order within each mount.
    const mt7_GearInfo::WPN *groups[kGroups][mt7_GearInfo::WEAPON_SLOTS];
    int counts[kGroups] = {};
    const mt7_GearInfo::WPN *firstKept = nullptr;
    for (const mt7_GearInfo::WPN &slot : info->weapons.slots) {
        if (!slot.used)
            continue;
        int group = slot.hardPoint - kFirstHardPoint;
        if (group < 0 || group >= kGroups)
            continue;
        if (weaponFilter && !TransferClassAllowed(gears, slot, weaponFilter)) {
            --out.nWeapons;
            continue;
        }
        groups[group][counts[group]++] = &slot;
        if (!firstKept)
            firstKept = &slot;
    }

    // The simulation's order: the first hand-mount weapon, every other
    // mount's weapons, then the rest of the hand mount.
    const mt7_GearInfo::WPN *order[mt7_GearInfo::WEAPON_SLOTS];
    int n = 0;
    if (counts[0] > 0)
        order[n++] = groups[0][0];
    for (int g = 1; g < kGroups; ++g)
        for (int i = 0; i < counts[g]; ++i)
            order[n++] = groups[g][i];
    for (int i = 1; i < counts[0]; ++i)
        order[n++] = groups[0][i];

    // The hand takes index 0 when no weapon sits on the hand mount. The
    // record holds seven weapons, the hand included: with seven weapons
    // kept and none on the hand mount, the last weapon in the order gives
    // way to the hand, and the count is always the records written.
    int at = 0;
    if (counts[0] == 0)
        HandRecord(&out.weapons[at++]);
    for (int i = 0; i < n && at < DT_MAX_WEAPONS; ++i, ++at) {
        WeaponRecord(gears, &out.weapons[at], *order[i]);
        if (order[i] == firstKept)
            out.activeWeapon = at + 1;
    }
    if (counts[0] > 0 && out.nWeapons <= DT_MAX_WEAPONS - 1 && at < DT_MAX_WEAPONS)
        HandRecord(&out.weapons[at++]);
    out.nWeapons = at;
    if (out.activeWeapon < 1 || out.activeWeapon > out.nWeapons)
        out.activeWeapon = 1;

    out.iruv = info->detection[0];
    out.radar = info->detection[1];
    out.heat = info->detection[2];
    out.motion = info->detection[3];
    out.mag = info->detection[4];
    out.sensors = info->stats.sensors;
    out.fireControl = info->stats.fireControl;
    out.armor = info->stats.armor;
    out.size = info->stats.size;
    out.maneuver = info->stats.maneuverability;
    out.movement1 = info->stats.movement1;
    out.movement2 = info->stats.movement2;
    out.perks = info->perksFlaws.mask[0];
    out.flaws = info->perksFlaws.mask[1];
}
