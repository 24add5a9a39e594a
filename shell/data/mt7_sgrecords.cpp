/*
 * Copies campaign and instant-action state between the shell's live objects and the fixed-layout
 * save records. Full gear goes into a record through UpdateSGGear and comes back through
 * DowndateSGGear, with chassis and variant looked up by name. A squad mate's position in the pilot
 * inventory is also its index in the record's mates array, and the rosters hold those indexes.
 * Rebuilding the teams for a mission takes two steps in order: RedateSGAvailableMates fills the
 * reserve team, then RedateSGActiveMates draws the first team from it. The functions work on the
 * record they are handed; the two shared buffers are only defined here.
 */
#include "shell/data/mt7_sgrecords.h"

#include <cstring>
#include <string>

#include "host/data_transfer.h"
#include "shell/data/mt7_campaign.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_squadconstruction.h"

// Static storage starts both records zeroed, padding included. At 791,520 and 371,008 bytes they
// would weigh heavily on a thread's stack as locals.
SGSave g_SGSave;
SGSaveInstant g_SGSaveInstant;

void SGSetText(char (&field)[SG_TEXT_SIZE], const char *text)
{
    // Clearing the whole field keeps the tail of a longer earlier text out of the file image and
    // supplies the terminator, since the copy never reaches the last byte. The text must not lie
    // inside the field itself, as it would be wiped before it is copied.
    memset(field, 0, sizeof field);
    if (text)
        memcpy(field, text, strnlen(text, SG_TEXT_SIZE - 1));
}

bool SGTextEnds(const char (&field)[SG_TEXT_SIZE])
{
    return memchr(field, 0, sizeof field) != nullptr;
}

namespace {

// A text of a record as a string, never read past its field.
std::string RecordsText(const char (&field)[SG_TEXT_SIZE])
{
    // A field with no terminator yields all its 4,095 characters instead of running on into the
    // next member.
    return std::string(field, strnlen(field, SG_TEXT_SIZE));
}

// Guards the mates array: indexes 0 to 19 pass, while -1 and damaged values fail. It does not
// promise that the squad has a character at that position; Mate_Node answers that with null.
bool Is_Mate(int k)
{
    return k >= 0 && k < SG_MAX_MATES;
}

// The index must not be negative, as the cast would turn it into a huge position; callers test it
// with Is_Mate or count up from 0.
mt7_CharacterInventory::CharacterNode *Mate_Node(mt7_SquadConstruction *squad, int k)
{
    auto *link = squad->Inventory().Nodes().FindIndex(static_cast<uint32_t>(k));
    return link ? link->element : nullptr;
}

// The chassis's index in the gear inventory, or -1.
int Chassis_Index(mt7_GearConstruction *gears, const char *chassis)
{
    const mt7_GearInventory::ChassisNode *node = chassis ? gears->gearInventory.FindChassis(chassis) : nullptr;
    return node ? node->index : -1;
}

// The chassis node is needed besides the variant because it carries the vehicle class. When either
// is missing the threat is 0.
long Threat(mt7_GearConstruction *gears, const std::string &chassis, const std::string &variant)
{
    const mt7_GearInventory::ChassisNode *node = gears->gearInventory.FindChassis(chassis);
    mt7_GearInfo *info = gears->SelectGearInfo(nullptr, chassis.c_str(), variant.c_str());
    if (!node || !info)
        return 0;
    return gears->CalculateTotalThreat(info, static_cast<MT_VEHICLE_CLASS_DISTINCTION>(node->vehicleClass), nullptr,
                                       nullptr, nullptr);
}

// Fills a team member from the name of pilot k and the gear of mate k.
void Fill_From_Mate(mt7_Pilot &p, mt7_SquadConstruction *squad, mt7_GearConstruction *gears, const SGSave *save, int k)
{
    // k must have passed Is_Mate, since mates[k] is indexed unchecked below. The status is left
    // for the caller to set from the mate's time-out.
    const mt7_CharacterInventory::CharacterNode *node = Mate_Node(squad, k);
    p.m_name = node ? mt7_Text(node->name) : "";
    // The record keeps one name each for chassis and variant, so it serves as both the display
    // name and the file name of the member.
    const std::string chassis = RecordsText(save->mates[k].gear.chassis);
    const std::string variant = RecordsText(save->mates[k].gear.variant);
    p.m_chassisName = chassis.c_str();
    p.m_chassisFile = chassis.c_str();
    p.m_variantName = variant.c_str();
    p.m_variantFile = variant.c_str();
    p.m_threat = static_cast<int32_t>(Threat(gears, chassis, variant));
}

// The character index of a team member by name: -1 when not a squad mate.
int Character_Index(mt7_SquadConstruction *squad, const mt7_Pilot &p)
{
    if (!p.m_name.string())
        return -1;
    mt7_CharacterInventory &inventory = squad->Inventory();
    return inventory.FindCharacterIndex(inventory.FindCharacter(p.m_name.string()));
}

const char *Mate_Name(mt7_SquadConstruction *squad, int k)
{
    const mt7_CharacterInventory::CharacterNode *node = Mate_Node(squad, k);
    return node ? mt7_Text(node->name) : "";
}

}   // namespace

// Packs the used weapons to the front of the record in slot order. A variant with amount 2 and
// weapons in slots 1 and 3 gives weapons[0] and weapons[1], the rest zeroed.
void UpdateSGGear(SGGear *gear, mt7_GearInfo *variant, int chassisIndex)
{
    gear->chassisIndex = chassisIndex;
    SGSetText(gear->chassis, variant->chassis.string());
    SGSetText(gear->variant, variant->variant.string());
    gear->amount = variant->weapons.amount;
    gear->mainWeapon = variant->weapons.mainWeapon;
    int copied = 0;
    // Until the loop ends, gear->amount is the variant's own claim and works as an upper limit:
    // with a claim of 1 and two used slots, only the first is copied.
    for (int s = 0; s < SG_WEAPON_SLOTS && copied < gear->amount; ++s) {
        const mt7_GearInfo::WPN &from = variant->weapons.slots[s];
        if (from.used != 1)
            continue;
        SGWeapon &to = gear->weapons[copied++];
        // Clears the padding bytes too, which no assignment below reaches and which would
        // otherwise carry old memory into the file.
        memset(&to, 0, sizeof to);
        to.used = 1;
        to.hardPoint = from.hardPoint;
        to.weaponCode = from.weaponCode;
        to.weaponKind = from.weaponKind;
        SGSetText(to.fileName, from.fileName.string());
        to.ammo = from.ammo;
    }
    // The record may still hold an earlier gear with more weapons, so the slots past the packed
    // ones are wiped.
    for (int s = copied; s < SG_WEAPON_SLOTS; ++s)
        memset(&gear->weapons[s], 0, sizeof gear->weapons[s]);
    // The record counts the weapons it holds: a variant whose amount line
    // claimed more than it fitted (or fewer than none) would otherwise give
    // a save that no reader takes back.
    gear->amount = copied;
    const mt7_GearInfo::Stats &st = variant->stats;
    // The position of each value is part of the file format: DowndateSGGear reads the same seven
    // back by index, so the order here and there must stay alike.
    const int32_t stats[7] = {st.sensors,         st.fireControl, st.armor,    st.size,
                              st.maneuverability, st.movement1,   st.movement2};
    memcpy(gear->stats, stats, sizeof stats);
    // The byte counts come from the record's arrays, 8 for the mask and 44 for the keys, so the
    // variant's arrays must be at least that large, here and in DowndateSGGear.
    memcpy(gear->perksFlawsMask, variant->perksFlaws.mask, sizeof gear->perksFlawsMask);
    memcpy(gear->perksFlawsKeys, variant->perksFlaws.keys, sizeof gear->perksFlawsKeys);
}

void DowndateSGGear(mt7_GearInfo *variant, SGGear *gear)
{
    variant->chassis = RecordsText(gear->chassis).c_str();
    // Writes the record's variant name over the one the object had, which is how a gear newly made
    // by RestoreSGGear for a bare chassis gets its name.
    variant->variant = RecordsText(gear->variant).c_str();
    variant->weapons.amount = gear->amount;
    variant->weapons.mainWeapon = gear->mainWeapon;
    // A damaged record's amount never takes the copy past the seven slots.
    const int amount = gear->amount < 0 ? 0 : (gear->amount > SG_WEAPON_SLOTS ? SG_WEAPON_SLOTS : gear->amount);
    for (int s = 0; s < amount; ++s) {
        const SGWeapon &from = gear->weapons[s];
        mt7_GearInfo::WPN &to = variant->weapons.slots[s];
        to.used = from.used;
        to.hardPoint = from.hardPoint;
        to.weaponCode = from.weaponCode;
        to.weaponKind = from.weaponKind;
        to.fileName = RecordsText(from.fileName).c_str();
        to.ammo = from.ammo;
    }
    // The record holds its weapons packed to the front, so a variant whose
    // weapons sat further back (one taken off slot 0) would keep a copy of
    // its last weapon past the amount: those slots hold no weapon now.
    for (int s = amount; s < SG_WEAPON_SLOTS; ++s)
        variant->weapons.slots[s].used = 0;
    mt7_GearInfo::Stats &st = variant->stats;
    st.sensors = gear->stats[0];
    st.fireControl = gear->stats[1];
    st.armor = gear->stats[2];
    st.size = gear->stats[3];
    st.maneuverability = gear->stats[4];
    st.movement1 = gear->stats[5];
    st.movement2 = gear->stats[6];
    memcpy(variant->perksFlaws.mask, gear->perksFlawsMask, sizeof gear->perksFlawsMask);
    memcpy(variant->perksFlaws.keys, gear->perksFlawsKeys, sizeof gear->perksFlawsKeys);
}

void RestoreSGGear(mt7_GearConstruction *gears, SGGear *gear)
{
    const std::string chassis = RecordsText(gear->chassis);
    const std::string variant = RecordsText(gear->variant);
    // A mate slot that no pilot filled holds no gear to restore.
    if (chassis.empty())
        return;
    // The lookup goes by name alone, so a save still finds its gear when the chassis stands at
    // another index than the one recorded.
    mt7_GearInfo *info = gears->SelectGearInfo(nullptr, chassis.c_str(), variant.c_str());
    if (!info)
        info = gears->NewGearInfo(chassis.c_str());
    if (info)
        DowndateSGGear(info, gear);
}

void InitSGMates(SGSave *save, mt7_SquadConstruction *squad)
{
    // The count is stored uncapped: a squad of 25 records 25 although the mates array holds 20.
    // Code that walks the array by this count has to apply the limit itself.
    save->mateCount = static_cast<int32_t>(squad->Inventory().Nodes().GetCount());
}

// Walks the inventory in list order so that mates[k] belongs to character k. Only the gear is
// written; the injury time-outs are left alone.
void InitSGMatesGears(SGMate *mates, mt7_GearConstruction *gears, mt7_SquadConstruction *squad)
{
    int k = 0;
    // Mates past the twentieth have no place in the record and are left out.
    for (auto *l = squad->Inventory().Nodes().GetHead(); l && k < SG_MAX_MATES; l = l->next, ++k) {
        mt7_GearInfo *variant = nullptr;
        int chassisIndex = -1;
        mt7_CharacterInfo *record = squad->SelectCharacterInfo(nullptr, mt7_Text(l->element->name));
        if (record && record->gearChassis.string() && record->gearVariant.string()) {
            chassisIndex = Chassis_Index(gears, record->gearChassis.string());
            if (chassisIndex >= 0)
                variant = gears->SelectGearInfo(nullptr, record->gearChassis.string(), record->gearVariant.string());
        }
        // A pilot without a gear of its own, or whose chassis or variant is not found, gets the
        // first variant of the first chassis. The chassis index is replaced along with it, as it
        // may already name the pilot's own chassis. If that fails too, the mate's gear in the
        // record stays as it was.
        if (!variant) {
            auto *first = gears->gearInventory.m_chassis.GetHead();
            if (first && first->element->variants.GetHead()) {
                chassisIndex = first->element->index;
                variant = gears->SelectGearInfo(nullptr, first->element->name.c_str(),
                                                first->element->variants.GetHead()->element.name.c_str());
            }
        }
        if (variant)
            UpdateSGGear(&mates[k].gear, variant, chassisIndex);
    }
}

void UpdateSGMatesGears(SGMate *mates, mt7_GearConstruction *gears, mt7_SquadConstruction *squad)
{
    mt7_Team &team = squad->FirstTeam();
    for (int s = 0; s < team.Count(); ++s) {
        mt7_Pilot &p = team[s];
        // Members that are empty or switched off are passed over, so the record keeps the gear it
        // already had for them.
        if (p.m_status != mt7_Pilot::IN_TEAM)
            continue;
        mt7_GearInfo *variant = gears->SelectGearInfo(nullptr, mt7_Text(p.m_chassisName), mt7_Text(p.m_variantName));
        // The loop includes slot 0, the player; a name that belongs to no squad mate gives -1 and
        // is dropped by Is_Mate.
        const int k = Character_Index(squad, p);
        if (variant && Is_Mate(k))
            UpdateSGGear(&mates[k].gear, variant, Chassis_Index(gears, mt7_Text(p.m_chassisName)));
    }
}

// Counts each sidelined mate one mission nearer to fitness: 2 becomes 1, then 0, while -1 stays
// for good. A time-out that UpdateSGMatesReturnStatus sets before this runs loses a mission at
// once.
void UpdateSGMatesInjuryTimeOut(SGMate *mates)
{
    for (int k = 0; k < SG_MAX_MATES; ++k)
        if (mates[k].injuryTimeOut > 0)
            --mates[k].injuryTimeOut;
}

void UpdateSGMatesReturnStatus(SGMate *mates, const ShellData *shellData, const mt7_MissionInfo *mission)
{
    // Starts at 1 because slot 0 is the player, who has no entry among the mates. The roster gives
    // the character index of the mate who flew in each slot.
    for (int s = 1; s < DT_SQUAD_SLOTS; ++s) {
        const int k = shellData->squadRoster[s];
        if (!Is_Mate(k))
            continue;
        // Death sets -1, which the countdown never touches. An injury takes the mission's
        // suspension period, and without a mission the old time-out stands, as it does for any
        // other status.
        if (shellData->pilotStatus[s] == PILOT_STATUS_KILLED)
            mates[k].injuryTimeOut = -1;
        else if (shellData->pilotStatus[s] == PILOT_STATUS_INJURED && mission)
            mates[k].injuryTimeOut = mission->m_suspensionPeriod;
    }
}

void UpdateSGPlayerStats(SGPlayer *player, const mt7_CharacterInfo *pilot)
{
    const mt7_CharacterInfo::Stats &s = pilot->stats;
    // The braces fill the members by position, so this list has to follow the declaration order of
    // SGPlayerStats.
    player->stats = {s.difficulty, s.kills, s.killed, s.nfired, s.nhit, s.accuracy, s.sorties};
}

// Entries past count become -1 and surplus ones are dropped: count 2 with indexes 5 and 9 gives 5,
// 9, -1, -1. With count 0 the indexes pointer is never read.
void UpdateSGPlayerActiveMates(SGPlayer *player, int count, const int *indexes)
{
    for (int i = 0; i < SG_ACTIVE_MATES; ++i)
        player->activeMates[i] = i < count ? indexes[i] : -1;
}

void UpdateSGPlayerAvailableMates(SGPlayer *player, int count, const int *indexes)
{
    for (int i = 0; i < SG_MAX_MATES; ++i)
        player->availableMates[i] = i < count ? indexes[i] : -1;
}

void DowndateSGPlayerStats(mt7_CharacterInfo *pilot, const SGPlayer *player)
{
    const SGPlayerStats &s = player->stats;
    pilot->stats = {s.difficulty, s.kills, s.killed, s.nfired, s.nhit, s.accuracy, s.sorties};
}

void DowndateSGPlayerGear(mt7_GearConstruction *gears, SGPlayer *player)
{
    RestoreSGGear(gears, &player->gear);
}

void DowndateSGMatesGears(mt7_GearConstruction *gears, SGMate *mates, int count)
{
    // The second test matters because a recorded mate count can exceed the 20 places of the array.
    for (int k = 0; k < count && k < SG_MAX_MATES; ++k)
        RestoreSGGear(gears, &mates[k].gear);
}

void DowndateSGMission(mt7_Campaign *campaign, const SGSave *save)
{
    campaign->SelectMissionInfo(nullptr, RecordsText(save->missionName).c_str());
}

long DowndateSGPlayerPilotInfo(mt7_SquadConstruction *squad, mt7_GearConstruction *gears, mt7_CharacterInfo *pilot,
                               SGPlayer *player)
{
    // Slot 0 of the first team is the player's; the functions that place mates start at slot 1.
    // The pilot's name comes from the live pilot, the gear names from the record.
    mt7_Pilot &p = squad->FirstTeam()[0];
    const std::string chassis = RecordsText(player->gear.chassis);
    const std::string variant = RecordsText(player->gear.variant);
    p.m_name = mt7_Text(pilot->name);
    p.m_chassisName = chassis.c_str();
    p.m_chassisFile = chassis.c_str();
    p.m_variantName = variant.c_str();
    p.m_variantFile = variant.c_str();
    p.m_threat = static_cast<int32_t>(Threat(gears, chassis, variant));
    p.m_status = mt7_Pilot::IN_TEAM;
    return p.m_threat;
}

void DowndateSGActiveMates(mt7_SquadConstruction *squad, mt7_GearConstruction *gears, SGSave *save)
{
    mt7_Team &team = squad->FirstTeam();
    team.Init(DT_SQUAD_SLOTS);
    int next = 1;
    for (int e = 0; e < SG_ACTIVE_MATES && next < DT_SQUAD_SLOTS; ++e) {
        const int k = save->player.activeMates[e];
        if (!Is_Mate(k))
            continue;
        // The slot is filled before the time-out is looked at, and next moves on only for a mate
        // still in the campaign. With active mates 3, 7, 5 and mate 7 at -1, mate 3 takes slot 1,
        // mate 7 is written to slot 2 and mate 5 then overwrites it.
        mt7_Pilot &p = team[next];
        Fill_From_Mate(p, squad, gears, save, k);
        const int timeOut = save->mates[k].injuryTimeOut;
        if (timeOut >= 0) {
            p.m_status = timeOut == 0 ? mt7_Pilot::IN_TEAM : mt7_Pilot::SWITCHED_OFF;
            ++next;
        }
    }
    // Also covers a slot that was filled for a mate out of the campaign and never overwritten: its
    // names stay, but it counts as empty.
    for (int s = next; s < DT_SQUAD_SLOTS; ++s)
        team[s].m_status = mt7_Pilot::EMPTY;
}

void DowndateSGAvailableMates(mt7_SquadConstruction *squad, mt7_GearConstruction *gears, SGSave *save)
{
    // Counts the entries to size the team. This may exceed the number placed, since out-of-range
    // indexes and mates out of the campaign are skipped later; the spare places end up EMPTY.
    int n = 0;
    for (int e = 0; e < SG_MAX_MATES; ++e)
        if (save->player.availableMates[e] >= 0)
            ++n;
    if (n == 0)
        return;
    mt7_Team &team = squad->ReserveTeam();
    team.Init(n);
    int i = 0;
    for (int e = 0; e < SG_MAX_MATES && i < n; ++e) {
        const int k = save->player.availableMates[e];
        if (!Is_Mate(k))
            continue;
        mt7_Pilot &p = team[i];
        Fill_From_Mate(p, squad, gears, save, k);
        const int timeOut = save->mates[k].injuryTimeOut;
        if (timeOut >= 0) {
            p.m_status = timeOut == 0 ? mt7_Pilot::IN_TEAM : mt7_Pilot::SWITCHED_OFF;
            ++i;
        }
    }
    for (; i < n; ++i)
        team[i].m_status = mt7_Pilot::EMPTY;
}

void RedateSGAvailableMates(mt7_SquadConstruction *squad, mt7_GearConstruction *gears, mt7_Campaign *campaign,
                            SGSave *save)
{
    // The squad rules come from the campaign's current mission, so it has to be selected before
    // this runs. Without one the reserve team is left as it was.
    const mt7_MissionInfo *mission = campaign->GetCurrentMissionInfo();
    if (!mission)
        return;
    // The reserve team gets as many places as the mission could admit: the whole squad, or the
    // length of its list of allowed pilots, 20 at most.
    int n = mission->m_allSquadAllowed ? save->mateCount : static_cast<int>(mission->m_squadAllowed.size());
    if (n > SG_MAX_MATES)
        n = SG_MAX_MATES;
    if (n <= 0)
        return;
    mt7_Team &team = squad->ReserveTeam();
    team.Init(n);
    int i = 0;
    int mustAllow = 0;
    auto allowed = [&](int k) {
        const int timeOut = save->mates[k].injuryTimeOut;
        // Comes before the mission's rules, so even a mate the mission insists on stays out once
        // he is out of the campaign.
        if (timeOut == -1)
            return false;
        if (!mission->IsPilotAllowed(Mate_Name(squad, k), &mustAllow))
            return false;
        // With -1 already turned away, the time-out test fails only for values below -1, so
        // mustAllow makes a difference for those alone. An injured mate passes and is placed
        // switched off.
        return mustAllow == 1 || timeOut >= 0;
    };
    auto place = [&](int k) {
        mt7_Pilot &p = team[i++];
        Fill_From_Mate(p, squad, gears, save, k);
        p.m_status = save->mates[k].injuryTimeOut == 0 ? mt7_Pilot::IN_TEAM : mt7_Pilot::SWITCHED_OFF;
    };
    // The active mates go first, so they get the places when there are too few and
    // RedateSGActiveMates can find them. With 3 places, active mates 4 and 1 and everyone fit and
    // allowed, the reserve team becomes 4, 1, 0.
    for (int e = 0; e < SG_ACTIVE_MATES && i < n; ++e) {
        const int k = save->player.activeMates[e];
        if (Is_Mate(k) && allowed(k))
            place(k);
    }
    const int mates = save->mateCount < SG_MAX_MATES ? save->mateCount : SG_MAX_MATES;
    // The search by name skips the mates that the first loop has already placed.
    for (int k = 0; k < mates && i < n; ++k)
        if (!team.FindPilot(Mate_Name(squad, k), nullptr, 0) && allowed(k))
            place(k);
    for (; i < n; ++i)
        team[i].m_status = mt7_Pilot::EMPTY;
}

void RedateSGActiveMates(mt7_SquadConstruction *squad, mt7_GearConstruction *, mt7_Campaign *campaign, SGSave *save)
{
    mt7_Team &team = squad->FirstTeam();
    team.Init(DT_SQUAD_SLOTS);
    const mt7_MissionInfo *mission = campaign->GetCurrentMissionInfo();
    // The limit counts the player too: 3 leaves slots 1 and 2 for mates. Without a mission it is
    // 1, so no mate is placed.
    int limit = mission ? mission->m_squadLimit : 1;
    if (limit > DT_SQUAD_SLOTS)
        limit = DT_SQUAD_SLOTS;
    int next = 1;
    for (int e = 0; e < SG_ACTIVE_MATES && next < limit; ++e) {
        const int k = save->player.activeMates[e];
        mt7_Pilot *reserve = nullptr;
        // Only a fit mate who made it into the reserve team can fly, so RedateSGAvailableMates
        // must have rebuilt that team first; the mission's pilot rules reach the first team only
        // this way.
        if (Is_Mate(k) && save->mates[k].injuryTimeOut == 0)
            reserve = squad->ReserveTeam().FindPilot(Mate_Name(squad, k), nullptr, 1);
        if (reserve) {
            team[next] = *reserve;
            team[next].m_status = mt7_Pilot::IN_TEAM;
            ++next;
        } else {
            // next stays put, so a later mate can still take the slot. With limit 3 and active
            // mates 2, 6, 8 of whom 6 is injured, mate 2 gets slot 1, slot 2 is marked empty for 6
            // and then filled by 8.
            team[next].m_status = mt7_Pilot::EMPTY;
        }
    }
}

namespace {

void Save_Team(SGInstantSlot *slots, mt7_Team *team, mt7_GearConstruction *gears)
{
    // A null team fails the loop's first test, which leaves its slots in the record untouched.
    for (int i = 0; team && i < SG_INSTANT_SLOTS; ++i) {
        mt7_Pilot *p = team->GetPilot(i);
        if (!p)
            continue;
        mt7_GearInfo *variant = gears->SelectGearInfo(nullptr, mt7_Text(p->m_chassisName), mt7_Text(p->m_variantName));
        const int chassis = Chassis_Index(gears, mt7_Text(p->m_chassisName));
        // An unknown chassis or variant leaves the slot's recorded gear as it was, while the
        // status below is written regardless.
        if (variant && chassis >= 0)
            UpdateSGGear(&slots[i].gear, variant, chassis);
        slots[i].status = p->m_status;
    }
}

void Load_Team(SGInstantSlot *slots, mt7_Team *team, mt7_GearConstruction *gears)
{
    for (int i = 0; team && i < SG_INSTANT_SLOTS; ++i) {
        mt7_Pilot *p = team->GetPilot(i);
        if (!p)
            continue;
        const std::string chassis = RecordsText(slots[i].gear.chassis);
        const std::string variant = RecordsText(slots[i].gear.variant);
        p->m_chassisName = chassis.c_str();
        p->m_chassisFile = chassis.c_str();
        p->m_variantName = variant.c_str();
        p->m_variantFile = variant.c_str();
        // Threat would give 0 for a gear that is not found; this test keeps the member's previous
        // threat instead, although the names have already been replaced.
        if (gears->gearInventory.FindChassis(chassis) &&
            gears->SelectGearInfo(nullptr, chassis.c_str(), variant.c_str()))
            p->m_threat = static_cast<int32_t>(Threat(gears, chassis, variant));
    }
}

}   // namespace

void SaveInstantActionTeams(SGSaveInstant *record, mt7_Team *actioneers, mt7_Team *enemies, mt7_GearConstruction *gears)
{
    Save_Team(record->actioneers, actioneers, gears);
    Save_Team(record->enemies, enemies, gears);
}

void LoadInstantActionGears(SGSaveInstant *record, mt7_Team *actioneers, mt7_Team *enemies, mt7_GearConstruction *gears)
{
    Load_Team(record->actioneers, actioneers, gears);
    Load_Team(record->enemies, enemies, gears);
}
