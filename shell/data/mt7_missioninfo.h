// Mission records ("MSN" items): briefing and debriefing texts and media,
// the world to start, the mission that follows each result, the squad rules
// and the weapon filter; read from a text or binary body in the envelope.
// Mission inventories ("TXT", plain text) list the missions of a set by
// name with the item that holds each record. UI thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/core/tech_wllist.h"
#include "shell/astring.h"

class mt7_MissionInfo {
public:
    enum eMissionResult { FAIL = 0, SUCCESS = 1, PARTIAL_SUCCESS = 2, FIRST_MISSION = 3 };
    enum { FILTER_SIZE = 89 };
    enum MISSION_INFO_TOKEN {
        MI_NONE = 0, MI_CLOSE = 1, MI_OPEN, MI_TITLE, MI_FILENAME, MI_BRIEF, MI_BRIEF_VIDEO, MI_BRIEF_IMAGE,
        MI_DBRF_FAIL, MI_DBRF_SUCCESS, MI_DBRF_PARTIAL, MI_INTRO_VIDEO, MI_OUTRO_VIDEO, MI_MISSION_RESULT,
        MI_FAIL, MI_SUCCESS, MI_PARTIAL_SUCCESS, MI_SQUAD, MI_SQUAD_MINIMUM, MI_SQUAD_LIMIT, MI_SQUAD_ALLOWED,
        MI_SQUAD_MUST_ALLOW = 22, MI_SQUAD_COND_ALLOW, MI_SUSPENSION_PERIOD, MI_GEARS, MI_WEAPONS,
        MI_WEAPON_FILTER, MI_FILTER_ACCEPT, MI_FILTER_REJECT, MI_SPACE, MI_REQUIRED_GEAR, MI_THREAT_MAX_GEAR,
        MI_THREAT_MAX_LIMIT,
    };
    static const char *ASSET_TYPE;   // "MSN"

    mt7_MissionInfo();

    int Read(char *buf, unsigned int len);
    // The text form has no writer (-1); the binary form is the one written:
    // 0, or WRITE_FAILED when the stream did not take it all.
    enum { WRITE_FAILED = 3 };
    int Write(FILE *file, bool text);
    int Parse(char *body, unsigned int len);
    int ReadBinary(char *body, unsigned int len);
    int WriteInTextFormat(FILE *) { return -1; }
    int WriteInBinaryFormat(FILE *file);

    const char *GetNextMission(int result) const;
    const char *GetDebrief(int result) const;
    int IsPilotAllowed(const char *name, int *mustAllow) const;
    int MustPilotBeAllowed(const char *name) const;
    // Whether a weapon code may be mounted. Codes without a flag of their
    // own follow the record: allowed when it had no filter.
    bool IsWeaponAllowed(int code) const;

    astring m_brief, m_briefVideo, m_briefImage;
    astring m_debriefFail, m_debriefSuccess, m_debriefPartialSuccess;
    astring m_introVideo;
    int32_t m_introVideoWidth = 0, m_introVideoHeight = 0;
    astring m_outroVideo;
    int32_t m_outroVideoWidth = 0, m_outroVideoHeight = 0;
    astring m_title, m_fileName;
    astring m_nextMissionFail, m_nextMissionSuccess, m_nextMissionPartialSuccess;
    astring m_squad;
    int32_t m_squadLimit = 1;
    int32_t m_squadMinimum = 1;
    std::vector<astring> m_squadAllowed;
    std::vector<int32_t> m_squadMustAllow;
    int32_t m_allSquadAllowed = 1;
    int32_t m_suspensionPeriod = 1;
    astring m_requiredGearChassis, m_requiredGearVariant;
    astring m_gears, m_weapons;
    int32_t m_threatMaxLimit = 0;
    int32_t m_threatMaxGear = 0;
    int32_t m_weaponFilter[FILTER_SIZE] = {};
    int32_t m_space = 0;

private:
    bool m_filterRead = false;
};

class mt7_MissionInventory {
public:
    enum MISSION_INVENTORY_TOKEN { MV_NONE = 0, MV_CLOSE = 1, MV_OPEN, MV_MISSION };
    struct MissionNode {
        astring m_name;
        astring m_second;
        astring m_itemName;
    };
    static const char *ASSET_TYPE;   // "TXT"

    mt7_MissionInventory() : m_missions(20) {}
    // Appends; reading twice lists every mission twice.
    int Read(char *buf, unsigned int len);
    int Write(FILE *file, bool) { return file ? -1 : 2; }
    int Parse(char *body, unsigned int len);
    const MissionNode *FindMission(const char *name) const;
    const tech_WLList<MissionNode> &Missions() const { return m_missions; }
    void AddMission(const MissionNode &node) { m_missions.AddTail(node); }

private:
    tech_WLList<MissionNode> m_missions;
};
