// Threat values and perk/flaw costs of gear variants: the calculation
// members of gear construction gather the inputs from the record and the
// rule tables, and the exported formulas combine them.
#include <cmath>

#include "shell/data/mt7_gearconstruction.h"

// Rounds up, not to the nearest: 2.1 gives 3, 2.0 gives 2 and -2.5 gives -2. The value must fit an
// int, as the conversion is undefined beyond that.
extern "C" int RoundInt(double x)
{
    return static_cast<int>(std::ceil(x));
}

// The mean of the three scores, each raised to at least 1 first. Scores of 0, 7 and 10 give (1 + 7
// + 10) / 3 = 6. The result is therefore never below 1, which leaves a total of 0 to mean that
// there was no gear.
extern "C" double TotalThreatValue(double offensive, double defensive, double miscellaneous)
{
    return (std::fmax(offensive, 1.0) + std::fmax(defensive, 1.0) + std::fmax(miscellaneous, 1.0)) / 3.0;
}

// The three parts simply add up; the weighting was done where each was calculated.
extern "C" double OffensiveMultiplier(double weaponThreat, double punchRating, double ammo)
{
    return weaponThreat + punchRating + ammo;
}

// The targeting value scales the whole sum, so weapons, punch and ammunition all gain or lose by
// the same factor.
extern "C" double OffensiveScore(double targetingMultiplier, double offensiveMultiplier)
{
    return targetingMultiplier * offensiveMultiplier;
}

extern "C" double DefensiveMultiplier(double armorRating, int, double topSpeed, double otherSpeeds)
{
    return armorRating + topSpeed + otherSpeeds;
}

// Built like OffensiveScore, with manoeuvring as the factor on armour and speeds.
extern "C" double DefensiveScore(double maneuverMultiplier, double defensiveMultiplier)
{
    return maneuverMultiplier * defensiveMultiplier;
}

extern "C" double MiscellaneousScore(double crewAction, double commRange, double sensorRange, double deploymentRange,
                                     double sensorScore, double commScore, double perksFlawsCost)
{
    // These three may offset one another before the square is taken. The sum is held at 0 because
    // squaring a negative one would turn a drawback into a gain: -3 would add 9. Values of 2, 1
    // and 2 add 25, while 1, -4 and 1 add nothing.
    double s = sensorScore + commScore + perksFlawsCost;
    if (s < 0)
        s = 0;
    return crewAction + commRange + sensorRange + deploymentRange + s * s;
}

// A quarter of the square: 6 gives 9. CalculateTotalPunchRating counts twice this amount for its
// own x.
extern "C" double PunchRating(double x)
{
    return (x * 0.5) * (x * 0.5);
}

// The factor is a float widened to double, slightly above 0.6, so 10 gives about 6.0000002. A
// double 0.6 would give other results, and a value just above a whole number matters once it is
// rounded up.
extern "C" double WeaponsWithFFArcScore(double x)
{
    return x * static_cast<double>(0.6f);
}

// Here the widened float lies slightly below 1.8, so 10 gives about 17.9999995.
extern "C" double WeaponWithTArcScore(double x)
{
    return x * static_cast<double>(1.8f);
}

// Gathers the inputs, lets the formulas combine them and returns the rounded total. The three
// output pointers are optional and receive the partial scores rounded up; without a gear they are
// left untouched and 0 is returned.
long mt7_GearConstruction::CalculateTotalThreat(mt7_GearInfo *gear, MT_VEHICLE_CLASS_DISTINCTION vehicleClass,
                                                long *offensive, long *defensive, long *miscellaneous)
{
    if (!gear)
        return 0;
    const double weapons = CalculateWeaponThreat(gear, vehicleClass);
    const double punch = CalculateTotalPunchRating(gear);
    const double ammo = CalculateTotalAmmo(gear);
    const double offence = OffensiveScore(CalculateTargetingMultiplier(gear), OffensiveMultiplier(weapons, punch, ammo));
    if (offensive)
        *offensive = RoundInt(offence);

    const double armor = CalculateArmorRating(gear);
    const bool groundOnly = CalculateGroundOnlyMode(gear, vehicleClass);
    const double top = CalculateTopSpeed(gear);
    const double other = CalculateOtherSpeeds(gear);
    const double defence =
        DefensiveScore(CalculateManeuverMultiplier(gear), DefensiveMultiplier(armor, groundOnly, top, other));
    if (defensive)
        *defensive = RoundInt(defence);

    const double crew = CalculateCrewAction(gear);
    const double comm = CalculateCommRange(gear);
    const double sensorRange = CalculateSensorRange(gear);
    const double deployment = CalculateDeploymentRange(gear);
    const double sensorScore = CalculateSensorScore(gear);
    const double commScore = CalculateCommScore(gear);
    const double cost = CalculateTotalPFCost(gear);
    const double misc = MiscellaneousScore(crew, comm, sensorRange, deployment, sensorScore, commScore, cost);
    if (miscellaneous)
        *miscellaneous = RoundInt(misc);

    // The total uses the unrounded scores, so it cannot be rebuilt from the outputs. Scores of
    // 2.25, 2.25 and 1.5 give a total of 2, although the outputs 3, 3 and 2 would average to more
    // than 2 and round up to 3.
    return RoundInt(TotalThreatValue(offence, defence, misc));
}

double mt7_GearConstruction::CalculateWeaponThreat(mt7_GearInfo *gear, MT_VEHICLE_CLASS_DISTINCTION)
{
    if (!gear)
        return 0;
    double sum = 0;
    // Used slots may have gaps between them. With an amount of 2 and slots 0 and 3 in use, slots 1
    // and 2 are skipped and the loop ends after slot 3. If fewer slots are used than the amount
    // says, WEAPON_SLOTS ends it.
    int toFind = gear->weapons.amount;
    for (int i = 0; i < mt7_GearInfo::WEAPON_SLOTS && toFind > 0; ++i) {
        const mt7_GearInfo::WPN &slot = gear->weapons.slots[i];
        if (!slot.used)
            continue;
        --toFind;
        // The weapon code is the index into the rule table, so it has to be a code the table
        // knows.
        sum += weaponTable[slot.weaponCode].threat;
    }
    return sum;
}

double mt7_GearConstruction::CalculateTotalPunchRating(mt7_GearInfo *gear)
{
    if (!gear)
        return 0;
    // The value stored under key 16 counts double. Size 6 with a value of 1 gives x = 6 and a
    // rating of 6 * 6 * 0.25 * 2 = 18.
    const double x = gear->stats.size + 2.0 * mt7_GearInfo::GetPFValue(&gear->perksFlaws, 16) - 2.0;
    return (x * x * 0.25) * 2.0;
}

double mt7_GearConstruction::CalculateTotalAmmo(mt7_GearInfo *gear)
{
    if (!gear)
        return 0;
    double sum = 0;
    int toFind = gear->weapons.amount;
    for (int i = 0; i < mt7_GearInfo::WEAPON_SLOTS && toFind > 0; ++i) {
        const mt7_GearInfo::WPN &slot = gear->weapons.slots[i];
        if (!slot.used)
            continue;
        // Counted before the inventory check, so a weapon the inventory does not know still uses
        // up one of the amount but adds no ammunition threat.
        --toFind;
        if (weaponInventory.FindWeapon(slot.weaponCode))
            sum += slot.ammo * weaponTable[slot.weaponCode].ammo_threat;
    }
    return sum;
}

double mt7_GearConstruction::CalculateTargetingMultiplier(mt7_GearInfo *gear)
{
    return gear ? targetingMultiplierTable[gear->stats.fireControl] : 0;
}

double mt7_GearConstruction::CalculateArmorRating(mt7_GearInfo *gear)
{
    // The cast makes the square a double multiplication, so a large armour value cannot overflow
    // an int.
    return gear ? static_cast<double>(gear->stats.armor) * gear->stats.armor : 0;
}

double mt7_GearConstruction::CalculateTopSpeed(mt7_GearInfo *gear)
{
    if (!gear)
        return 0;
    // Only the faster of the two movement values counts here, cubed; CalculateOtherSpeeds squares
    // the slower one. Movements of 10 and 6 give 13.824 here and 36 there.
    const double m = std::fmax(gear->stats.movement1, gear->stats.movement2);
    return m * m * m * 0.013824;
}

bool mt7_GearConstruction::CalculateGroundOnlyMode(mt7_GearInfo *gear, MT_VEHICLE_CLASS_DISTINCTION vehicleClass)
{
    return gear && vehicleClass == mt7_VehicleClassDistinction::VC_WHEELED;
}

double mt7_GearConstruction::CalculateOtherSpeeds(mt7_GearInfo *gear)
{
    if (!gear)
        return 0;
    const double n = std::fmin(gear->stats.movement1, gear->stats.movement2);
    return n * n;
}

double mt7_GearConstruction::CalculateManeuverMultiplier(mt7_GearInfo *gear)
{
    // A table lookup by the raw stat, which must be a valid index. A factor of 0 wipes out the
    // whole defensive score, which TotalThreatValue then lifts to 1.
    return gear ? maneuverMultiplierTable[gear->stats.maneuverability] : 0;
}

namespace {

// How a perk or flaw asks the cost table for its cost.
enum Arguments {
    ARG_NONE,        // null parameter format
    ARG_VALUE,       // "%R" v
    ARG_TWICE_VALUE, // "%R" 2v
    ARG_ONE,         // "%R" 1
    ARG_ARMOR,       // "%R" armour
    ARG_CREW,        // "%C" 0
    ARG_CREW_PASS,   // "%C%P" 1, 0
    ARG_RANGE_SIZE,  // "%h%S" v, size
    ARG_RATING_SIZE, // "%R%S" v, size
    ARG_LIMITED,     // "%L" 0
    ARG_WEAPONS,     // "%w" sniper weapon count
    ARG_RANGE_11,    // "%h" 11
    ARG_FIXED_TWO,   // no call: 2.0
};

// One row ties a perk or flaw of the gear record to the way its cost is looked up;
// CalculateTotalPFCost walks the rows.
struct Cost_Call {
    // The key under which GetPFValue finds the gear's value.
    int key;
    // The row of the cost table. It differs from the key, and several keys may share one.
    int entry;
    Arguments args;
    // True adds the cost to the flaws, which are subtracted at the end.
    bool flaw;
    // How many times the cost is added once it has been looked up.
    int times;
};

// Keys 0 to 44 each stand here once, with 27 out of sequence. Keys 17 to 20 share entry 24 and
// keys 41 to 44 share entry 51. Key 13 has entry -1 because its cost is fixed and the table is not
// asked. Key 5 is the one row whose cost is added twice.
const Cost_Call kCostCalls[] = {
    {0, 1, ARG_NONE, false, 1},         {27, 2, ARG_NONE, false, 1},       {1, 3, ARG_NONE, false, 1},
    {2, 4, ARG_NONE, false, 1},         {3, 5, ARG_NONE, false, 1},        {4, 6, ARG_NONE, false, 1},
    {5, 7, ARG_VALUE, false, 2},        {6, 8, ARG_NONE, false, 1},        {7, 9, ARG_CREW, false, 1},
    {8, 10, ARG_VALUE, false, 1},       {9, 11, ARG_VALUE, false, 1},      {10, 12, ARG_CREW_PASS, false, 1},
    {11, 14, ARG_NONE, false, 1},       {12, 15, ARG_VALUE, false, 1},     {13, -1, ARG_FIXED_TWO, false, 1},
    {14, 21, ARG_RANGE_SIZE, false, 1}, {15, 22, ARG_LIMITED, false, 1},   {16, 23, ARG_RATING_SIZE, false, 1},
    {17, 24, ARG_TWICE_VALUE, false, 1}, {18, 24, ARG_TWICE_VALUE, false, 1}, {19, 24, ARG_TWICE_VALUE, false, 1},
    {20, 24, ARG_TWICE_VALUE, false, 1}, {21, 25, ARG_NONE, false, 1},     {22, 26, ARG_NONE, false, 1},
    {23, 27, ARG_NONE, false, 1},       {24, 29, ARG_NONE, false, 1},      {25, 30, ARG_WEAPONS, false, 1},
    {26, 31, ARG_VALUE, false, 1},      {28, 32, ARG_RANGE_11, false, 1},  {29, 34, ARG_NONE, false, 1},
    {30, 35, ARG_TWICE_VALUE, true, 1}, {31, 36, ARG_TWICE_VALUE, true, 1}, {32, 37, ARG_NONE, true, 1},
    {33, 39, ARG_NONE, true, 1},        {34, 38, ARG_NONE, true, 1},       {35, 40, ARG_NONE, true, 1},
    {36, 42, ARG_NONE, true, 1},        {37, 43, ARG_NONE, true, 1},       {38, 45, ARG_ONE, true, 1},
    {39, 49, ARG_NONE, true, 1},        {40, 50, ARG_NONE, true, 1},       {41, 51, ARG_ARMOR, true, 1},
    {42, 51, ARG_ARMOR, true, 1},       {43, 51, ARG_ARMOR, true, 1},      {44, 51, ARG_ARMOR, true, 1},
};

// Weapons that do not count for the sniper systems: hand-held and melee
// arms (HG, HHG, HWG, SDG, CS, VB, VR, VS, VA).
bool sniper_exempt(int code)
{
    static const int kCodes[] = {18, 22, 34, 74, 7, 77, 88, 89, 76};
    for (int c : kCodes)
        if (c == code)
            return true;
    return false;
}

} // namespace

// Sums the perks and the flaws the gear has and returns the difference, held at 0: perks of 5
// against flaws of 8 cost 0, not -3. Flaws can thus pay for perks but never lower the rest of the
// miscellaneous score.
double mt7_GearConstruction::CalculateTotalPFCost(mt7_GearInfo *gear)
{
    if (!gear)
        return 0;
    float perks = 0, flaws = 0;
    const int size = gear->stats.size;
    const int armor = gear->stats.armor;
    // Starts from all weapons and takes off the exempt ones: an amount of 4 with one exempt slot
    // leaves 3 for the "%w" lookup.
    int sniperWeapons = gear->weapons.amount;
    for (const mt7_GearInfo::WPN &slot : gear->weapons.slots)
        if (slot.used && sniper_exempt(slot.weaponCode))
            --sniperWeapons;
    for (const Cost_Call &call : kCostCalls) {
        const int v = mt7_GearInfo::GetPFValue(&gear->perksFlaws, call.key);
        // A value of 0 means the gear does not have this perk or flaw. The test has to come before
        // the lookup, since many rows ignore the value and would charge their cost to any gear.
        if (v == 0)
            continue;
        float cost = 0;
        mt7_PerksFlawsTable &t = perksFlawsTable;
        // The integers after a format stand in the order of its letters, so format and arguments
        // must be changed together.
        switch (call.args) {
        case ARG_NONE: cost = t.GetCost(call.entry, nullptr); break;
        case ARG_VALUE: cost = t.GetCost(call.entry, "%R", v); break;
        case ARG_TWICE_VALUE: cost = t.GetCost(call.entry, "%R", 2 * v); break;
        case ARG_ONE: cost = t.GetCost(call.entry, "%R", 1); break;
        case ARG_ARMOR: cost = t.GetCost(call.entry, "%R", armor); break;
        case ARG_CREW: cost = t.GetCost(call.entry, "%C", 0); break;
        case ARG_CREW_PASS: cost = t.GetCost(call.entry, "%C%P", 1, 0); break;
        case ARG_RANGE_SIZE: cost = t.GetCost(call.entry, "%h%S", v, size); break;
        case ARG_RATING_SIZE: cost = t.GetCost(call.entry, "%R%S", v, size); break;
        case ARG_LIMITED: cost = t.GetCost(call.entry, "%L", 0); break;
        case ARG_WEAPONS: cost = t.GetCost(call.entry, "%w", sniperWeapons); break;
        case ARG_RANGE_11: cost = t.GetCost(call.entry, "%h", 11); break;
        case ARG_FIXED_TWO: cost = 2.0f; break;
        }
        for (int i = 0; i < call.times; ++i)
            (call.flaw ? flaws : perks) += cost;
    }
    const float total = perks - flaws;
    return total < 0 ? 0 : total;
}
