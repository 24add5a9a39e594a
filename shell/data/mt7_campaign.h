// One set of missions: its mission inventory ("SPRMSNDB" for the campaign,
// "SPTMSNDB" for training), the records loaded so far (cached by title),
// the selected mission, and which mission follows a mission and a result.
// Training missions have no successor. UI thread only.
#pragma once

#include <string>

#include "common/core/tech_wllist.h"
#include "shell/data/mt7_missioninfo.h"

class Output;
class mt7_ItemSource;

class mt7_Campaign {
public:
    enum ERRCODE {
        OK = 0,
        NULL_INVENTORY = 1,
        NO_MEMMAP = 2,
        NULL_MISSION = 3,
        NO_INVENTORY_ITEM = 4,
        NOT_IN_INVENTORY = 5,
        CANNOT_READ = 7,
    };

    // Owns its records.
    class MissionInfoList : public tech_WLList<mt7_MissionInfo *> {
    public:
        MissionInfoList() : tech_WLList(20) {}
        ~MissionInfoList() override { Flush(); }
        void Flush();
        mt7_MissionInfo *FindByName(const char *name) const;
    };

    mt7_Campaign() = default;
    virtual ~mt7_Campaign() = default;
    mt7_Campaign(const mt7_Campaign &) = delete;
    mt7_Campaign &operator=(const mt7_Campaign &) = delete;

    void RegisterOutputPath(Output *output) { m_output = output; }
    void RegisterMemMap(mt7_ItemSource *memMap) { m_memMap = memMap; }

    ERRCODE LoadMissionInventory(const char *item);
    mt7_MissionInfo *SelectMissionInfo(ERRCODE *err, const char *name);
    mt7_MissionInventory &GetMissionInventory() { return m_missionInventory; }
    mt7_MissionInfo *GetCurrentMissionInfo() const { return m_currentMission; }
    const char *GetCurrentMissionName() const { return m_currentMissionName.c_str(); }

    // The mission after `name` for a result (0 fail, 1 success, 2 partial
    // success; 3 asks for the set's first mission); null when there is none.
    virtual const char *GetNextMission(const char *name, int result);

protected:
    Output *m_output = nullptr;
    mt7_ItemSource *m_memMap = nullptr;
    mt7_MissionInventory m_missionInventory;
    mt7_MissionInfo *m_currentMission = nullptr;
    std::string m_currentMissionName;
    MissionInfoList m_missionInfoList;
};

class mt7_Training : public mt7_Campaign {
public:
    const char *GetNextMission(const char *, int) override { return nullptr; }
};
