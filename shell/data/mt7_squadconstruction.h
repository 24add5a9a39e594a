// The squad for a single-player mission: the squad mates the game offers
// (inventory "GAMECHRS" and their pilot records), the reserve team of those
// available for the mission and the first team that flies it (slot 0 is the
// player's). Default teams come from the mission's squad rules, the player's
// mission history and the pilots' default gears, each gear with its threat
// value. UI thread only.
#pragma once

#include <vector>

#include "shell/astring.h"
#include "shell/data/mt7_characterconstruction.h"

class Output;
class mt7_GearConstruction;
class mt7_ItemSource;
class mt7_MissionInfo;

class mt7_Pilot {
public:
    enum { EMPTY = -1, IN_TEAM = 0, SWITCHED_OFF = 2 };

    mt7_Pilot() = default;
    mt7_Pilot(const mt7_Pilot &) = default;
    mt7_Pilot &operator=(const mt7_Pilot &other);
    virtual ~mt7_Pilot() = default;

    astring m_name;
    astring m_chassisName;
    astring m_chassisFile;
    astring m_variantName;
    astring m_variantFile;
    int32_t m_threat = 0;
    int32_t m_status = EMPTY;
};

class mt7_Team {
public:
    virtual ~mt7_Team() = default;
    // n default (empty) members.
    void Init(int n);
    int Count() const { return static_cast<int>(m_pilots.size()); }
    // A spare empty member for an index outside the team.
    mt7_Pilot &operator[](int i);
    mt7_Pilot *GetPilot(int i);
    // flag != 0: members in the team only; 0: any member but an empty slot.
    mt7_Pilot *FindPilot(const char *name, int *index, int flag);
    int GetNPilotsInTeam() const;

private:
    std::vector<mt7_Pilot> m_pilots;
    mt7_Pilot m_spare;
};

class mt7_SquadConstruction {
public:
    enum ERRCODE {
        OK = 0,
        NULL_ITEM = 1,
        NO_MEMMAP = 2,
        NO_INVENTORY_ITEM = 3,
        NO_NAME = 4,
        CANNOT_READ = 6,
        NOT_IN_INVENTORY = 8,
    };

    mt7_SquadConstruction() = default;
    mt7_SquadConstruction(const mt7_SquadConstruction &) = delete;
    mt7_SquadConstruction &operator=(const mt7_SquadConstruction &) = delete;

    ERRCODE LoadCharacterInventory(const char *item);
    mt7_CharacterInfo *SelectCharacterInfo(ERRCODE *err, const char *name);

    int AssignDefaultReserveTeam(mt7_MissionInfo *mission, mt7_CharacterInfo *player, mt7_GearConstruction *gears,
                                 int historical);
    void AssignDefaultFirstTeam(mt7_MissionInfo *mission);
    int AssignDefaultTeams(mt7_MissionInfo *mission, mt7_CharacterInfo *player, mt7_GearConstruction *gears,
                           int historical);

    mt7_CharacterInventory &Inventory() { return m_inventory; }
    mt7_Team &FirstTeam() { return m_firstTeam; }
    mt7_Team &ReserveTeam() { return m_reserveTeam; }

    mt7_ItemSource *m_memMap = nullptr;
    Output *m_output = nullptr;

private:
    mt7_CharacterConstruction::CharacterInfoList m_cache;
    mt7_CharacterInventory m_inventory;
    mt7_Team m_firstTeam;
    mt7_Team m_reserveTeam;
};
