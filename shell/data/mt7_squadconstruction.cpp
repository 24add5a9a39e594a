/*
 * Builds the default squad for a mission. AssignDefaultTeams fills the reserve team first and then
 * copies its leading members into the first team, so the two steps cannot be swapped. The reserve
 * is filled in two passes, first the squad mates of the player's latest history entry, then the
 * candidates still missing. Both passes share one running count, so members 0 to count - 1 are
 * IN_TEAM and those behind them stay EMPTY. Pilot records are read on first use and kept in
 * m_cache, and m_memMap has to be set before anything can be loaded.
 */
#include "shell/data/mt7_squadconstruction.h"

#include <cstring>
#include <new>
#include <string>

#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_gearconstruction.h"
#include "shell/data/mt7_missioninfo.h"

namespace {

// An exact copy, absent included (assigning an absent astring keeps the
// old text).
void Copy_Text(astring &to, const astring &from)
{
    // The old text is destroyed before the new one is built from it, so copying a text onto itself
    // would read a dead object.
    if (&to == &from)
        return;
    to.~astring();
    new (&to) astring(from);
}

// Historical games fly these chassis (0-based inventory positions) in place
// of the first six.
const int HISTORICAL_CHASSIS[6] = {9, 45, 34, 38, 65, 62};

// Position is 0-based. A position past the end gives null, which the callers use as "no such
// gear".
mt7_GearInventory::ChassisNode *Chassis_At(const mt7_GearInventory &inventory, int position)
{
    auto *link = inventory.m_chassis.FindIndex(static_cast<uint32_t>(position));
    return link ? link->element : nullptr;
}

// A null chassis or one without variants gives null, so the result of Chassis_At can be passed in
// unchecked.
const mt7_GearInventory::VariantNode *First_Variant(const mt7_GearInventory::ChassisNode *chassis)
{
    auto *link = chassis ? chassis->variants.GetHead() : nullptr;
    return link ? &link->element : nullptr;
}

// Needs a chassis that is not null and the member's m_variantName already set, because chassis
// name and variant name together select the gear record. If no record is found the threat is 0.
// The three null arguments drop the partial scores, as only the total is kept.
void Set_Threat(mt7_Pilot &member, mt7_GearConstruction *gears, const mt7_GearInventory::ChassisNode *chassis)
{
    mt7_GearConstruction::ERRCODE err;
    mt7_GearInfo *gear = gears->SelectGearInfo(&err, chassis->name.c_str(), mt7_Text(member.m_variantName));
    member.m_threat = gear ? static_cast<int32_t>(gears->CalculateTotalThreat(
                                 gear, MT_VEHICLE_CLASS_DISTINCTION(chassis->vehicleClass), nullptr, nullptr, nullptr))
                           : 0;
}

} // namespace

// Written out because the texts have to go through Copy_Text: a member overwritten with an empty
// one must lose its old name and gear, which both operator[] and the copying of reserve members
// rely on.
mt7_Pilot &mt7_Pilot::operator=(const mt7_Pilot &other)
{
    if (this != &other) {
        Copy_Text(m_name, other.m_name);
        Copy_Text(m_chassisName, other.m_chassisName);
        Copy_Text(m_chassisFile, other.m_chassisFile);
        Copy_Text(m_variantName, other.m_variantName);
        Copy_Text(m_variantFile, other.m_variantFile);
        m_threat = other.m_threat;
        m_status = other.m_status;
    }
    return *this;
}

// ---------------------------------------------------------------------------

void mt7_Team::Init(int n)
{
    // Clearing first makes resize build each member anew; resize alone would keep the old pilots
    // in the leading slots. Pointers and references to earlier members are invalid afterwards.
    m_pilots.clear();
    m_pilots.resize(n > 0 ? static_cast<size_t>(n) : 0);
}

// An index outside the team gives m_spare, emptied at each such call, so whatever a caller wrote
// to it before is gone. Use GetPilot where a bad index has to be noticed.
mt7_Pilot &mt7_Team::operator[](int i)
{
    if (i < 0 || i >= Count()) {
        m_spare = mt7_Pilot();
        return m_spare;
    }
    return m_pilots[static_cast<size_t>(i)];
}

mt7_Pilot *mt7_Team::GetPilot(int i)
{
    return (i >= 0 && i < Count()) ? &m_pilots[static_cast<size_t>(i)] : nullptr;
}

mt7_Pilot *mt7_Team::FindPilot(const char *name, int *index, int flag)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < Count(); ++i) {
        mt7_Pilot &p = m_pilots[static_cast<size_t>(i)];
        // With a flag, a SWITCHED_OFF member is passed over; without one, he is found as well.
        const bool status = flag ? p.m_status == mt7_Pilot::IN_TEAM : p.m_status != mt7_Pilot::EMPTY;
        // The name may be absent, and strcmp must not be given a null pointer.
        if (status && p.m_name.string() && strcmp(p.m_name.string(), name) == 0) {
            if (index)
                *index = i;
            return &p;
        }
    }
    return nullptr;
}

int mt7_Team::GetNPilotsInTeam() const
{
    int n = 0;
    for (const mt7_Pilot &p : m_pilots)
        n += p.m_status == mt7_Pilot::IN_TEAM;
    return n;
}

// ---------------------------------------------------------------------------

mt7_SquadConstruction::ERRCODE mt7_SquadConstruction::LoadCharacterInventory(const char *item)
{
    if (!item)
        return NULL_ITEM;
    if (!m_memMap)
        return NO_MEMMAP;
    int result = 0;
    // Two kinds of failure are told apart: false from the read gives NO_INVENTORY_ITEM, while a
    // non-zero result from an item that was reached gives CANNOT_READ.
    if (!mt7_ReadItem(m_memMap, item, mt7_CharacterInventory::ASSET_TYPE, m_inventory, &result))
        return NO_INVENTORY_ITEM;
    return result ? CANNOT_READ : OK;
}

// Returns the cached record or reads it by the file name in the inventory node. The checks run in
// order and the first that fails sets the code; the result is then null. The caller must not
// delete the record, since m_cache keeps the same pointer for later calls.
mt7_CharacterInfo *mt7_SquadConstruction::SelectCharacterInfo(ERRCODE *err, const char *name)
{
    ERRCODE code = OK;
    mt7_CharacterInfo *record = nullptr;
    const mt7_CharacterInventory::CharacterNode *node = nullptr;
    if (!name)
        code = NO_NAME;
    else if (!m_memMap)
        code = NO_MEMMAP;
    else if (!(node = m_inventory.FindCharacter(name)))
        code = NOT_IN_INVENTORY;
    else if (!(record = m_cache.FindByName(name))) {
        mt7_CharacterInfo *loaded = new mt7_CharacterInfo;
        int result = 0;
        const std::string file = mt7_Text(node->file);
        // A file name with a slash is not looked up at all and ends as CANNOT_READ. A failed
        // record is deleted and never cached, so the next call tries the read again.
        if (file.find('/') == std::string::npos &&
            mt7_ReadItem(m_memMap, file.c_str(), mt7_CharacterInfo::ASSET_TYPE, *loaded, &result) && result == 0) {
            m_cache.AddTail(loaded);
            record = loaded;
        } else {
            delete loaded;
            code = CANNOT_READ;
        }
    }
    if (err)
        *err = code;
    return record;
}

int mt7_SquadConstruction::AssignDefaultReserveTeam(mt7_MissionInfo *mission, mt7_CharacterInfo *player,
                                                    mt7_GearConstruction *gears, int historical)
{
    std::vector<std::string> candidates;
    // The order of the candidates decides the order of the second pass, and their number is the
    // size of the reserve team.
    if (mission->m_allSquadAllowed == 1) {
        for (auto *l = m_inventory.Nodes().GetHead(); l; l = l->next)
            candidates.push_back(mt7_Text(l->element->name));
    } else {
        for (const astring &name : mission->m_squadAllowed)
            candidates.push_back(mt7_Text(name));
    }
    m_reserveTeam.Init(static_cast<int>(candidates.size()));
    int count = 0;

    mt7_GearInventory &inventory = gears->gearInventory;
    // Without any chassis there is no gear to give: members keep none.
    const mt7_GearInventory::ChassisNode *defaultChassis = Chassis_At(inventory, 0);
    const mt7_GearInventory::VariantNode *defaultVariant = First_Variant(defaultChassis);
    const bool hasHistory = player && !player->history.empty();

    // First pass: the squad of the player's last mission.
    if (hasHistory) {
        const mt7_CharacterInfo::History &last = player->history.back();
        // Slot 0 is the player's own, so the squad mates start at 1. The second bound keeps a
        // large npilots inside the arrays.
        for (int i = 1; i < last.npilots && i < mt7_CharacterInfo::MAX_PILOTS; ++i) {
            const char *name = mt7_Text(last.pilots[i]);
            int must = 0;
            if (!mission->IsPilotAllowed(name, &must))
                continue;
            const int32_t s = last.suspension[i];
            // A suspension of -1 bars the pilot here; one above 0 bars him unless the mission sets
            // must. With 2 and must 1 he is taken, with 2 and must 0 he is not. If he is a
            // candidate, the second pass judges him again.
            if (s == -1 || (s > 0 && must == 0))
                continue;
            if (count >= m_reserveTeam.Count())
                break;   // no free member left
            mt7_Pilot &member = m_reserveTeam[count];
            member.m_name = name;
            // There is no fallback gear here: if the catalogue lacks the chassis, the member joins
            // without one and his threat stays 0.
            if (auto *chassis = inventory.FindChassisByFileName(mt7_Text(last.chassis[i]))) {
                member.m_chassisFile = chassis->fileName.c_str();
                member.m_chassisName = chassis->name.c_str();
                if (auto *variant = chassis->variants.FindVariantByFileName(mt7_Text(last.variant[i]))) {
                    member.m_variantFile = variant->fileName.c_str();
                    member.m_variantName = variant->name.c_str();
                }
                Set_Threat(member, gears, chassis);
            }
            member.m_status = mt7_Pilot::IN_TEAM;
            ++count;
        }
    }

    // Second pass: every candidate not placed yet.
    for (const std::string &name : candidates) {
        // Skips those placed by the first pass, and also a name that stands twice among the
        // candidates.
        if (m_reserveTeam.FindPilot(name.c_str(), nullptr, 1))
            continue;
        mt7_CharacterInfo::History entry;
        // Without a history each candidate counts as status 1 and gets the gear of his record or
        // the default. Status 0 leaves him out, and 2 means that entry is searched for his slot.
        const int status = hasHistory ? player->PilotStatusInHistory(name.c_str(), entry) : 1;
        if (status == 0)
            continue;
        if (count >= m_reserveTeam.Count())
            break;
        mt7_Pilot &member = m_reserveTeam[count];
        member.m_name = name.c_str();
        mt7_CharacterInfo *record = SelectCharacterInfo(nullptr, name.c_str());

        // The pilot's slot in the entry that gave the status.
        int slot = -1;
        for (int i = 1; status == 2 && i < entry.npilots && i < mt7_CharacterInfo::MAX_PILOTS; ++i)
            if (entry.pilots[i].string() && name == entry.pilots[i].string()) {
                slot = i;
                break;
            }

        const mt7_GearInventory::ChassisNode *chassis = nullptr;
        if (slot > 0)
            chassis = inventory.FindChassisByFileName(mt7_Text(entry.chassis[slot]));
        else if (record && record->gearChassis.string())
            chassis = inventory.FindChassis(record->gearChassis.string());
        else
            chassis = defaultChassis;

        bool replaced = false;
        // The table is indexed by chassis->index - 1. For example, index 3 reads
        // HISTORICAL_CHASSIS[2], which is 34, and takes the chassis at position 34.
        if (historical && chassis && chassis->index >= 1 && chassis->index <= 6) {
            // A historical gear past the end of the catalogue leaves the
            // pilot in his own: a member without a chassis cannot fly.
            if (const mt7_GearInventory::ChassisNode *period =
                    Chassis_At(inventory, HISTORICAL_CHASSIS[chassis->index - 1])) {
                chassis = period;
                replaced = true;
            }
        }
        if (chassis) {
            member.m_chassisFile = chassis->fileName.c_str();
            member.m_chassisName = chassis->name.c_str();
            const mt7_GearInventory::VariantNode *variant = nullptr;
            // A replaced chassis takes its own first variant, since the variant named by the
            // history or the record belongs to the chassis it replaced.
            if (replaced)
                variant = First_Variant(chassis);
            else if (slot > 0)
                variant = chassis->variants.FindVariantByFileName(mt7_Text(entry.variant[slot]));
            else if (record && record->gearVariant.string())
                variant = chassis->variants.FindVariant(record->gearVariant.string());
            else
                variant = chassis == defaultChassis ? defaultVariant : First_Variant(chassis);
            if (variant) {
                member.m_variantFile = variant->fileName.c_str();
                member.m_variantName = variant->name.c_str();
            }
            Set_Threat(member, gears, chassis);
        }
        member.m_status = mt7_Pilot::IN_TEAM;
        ++count;
    }
    return count;
}

void mt7_SquadConstruction::AssignDefaultFirstTeam(mt7_MissionInfo *mission)
{
    const int limit = mission->m_squadLimit;
    m_firstTeam.Init(limit);
    // Slot s takes reserve member s - 1: with a limit of 4, slots 1 to 3 get members 0 to 2 and
    // slot 0 stays empty. If the reserve is shorter, the remaining slots stay empty too. These are
    // copies, so a later status change in one team does not show in the other.
    for (int s = 1; s < limit; ++s)
        if (s - 1 < m_reserveTeam.Count())
            m_firstTeam[s] = m_reserveTeam[s - 1];
}

int mt7_SquadConstruction::AssignDefaultTeams(mt7_MissionInfo *mission, mt7_CharacterInfo *player,
                                              mt7_GearConstruction *gears, int historical)
{
    const int count = AssignDefaultReserveTeam(mission, player, gears, historical);
    AssignDefaultFirstTeam(mission);
    return count;
}
