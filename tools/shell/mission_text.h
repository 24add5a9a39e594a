// The text form of a mission record, which the game reads but never writes:
// the mission tool prints records with it and checks that what it wrote
// reads back the same. Every field with a keyword gets its line; absent
// texts are left out.
#pragma once

#include <cstdio>
#include <string>

#include "shell/data/mt7_missioninfo.h"
#include "shell/data/mt7_ruletables.h"

// A text as a quoted value. The reader keeps line feeds inside quotes and
// takes no escapes, and no text it read can hold a quote or a "}".
inline std::string Mission_Quoted(const char *text) { return std::string("\"") + text + "\""; }

inline void Write_Mission_Text(FILE *file, const mt7_MissionInfo &m)
{
    auto value = [&](const char *keyword, const astring &s) {
        if (s.string())
            fprintf(file, "%s %s\n", keyword, Mission_Quoted(s.string()).c_str());
    };
    auto block = [&](const char *keyword, const astring &s) {
        if (s.string())
            fprintf(file, "%s {\n\t%s\n}\n", keyword, Mission_Quoted(s.string()).c_str());
    };
    value("title", m.m_title);
    value("filename", m.m_fileName);
    block("brief", m.m_brief);
    value("brief_video", m.m_briefVideo);
    value("brief_image", m.m_briefImage);
    block("dbrf_fail", m.m_debriefFail);
    block("dbrf_success", m.m_debriefSuccess);
    block("dbrf_partial_success", m.m_debriefPartialSuccess);
    if (m.m_introVideo.string())
        fprintf(file, "intro_video %s %dX%d\n", Mission_Quoted(m.m_introVideo.string()).c_str(), m.m_introVideoWidth,
                m.m_introVideoHeight);
    if (m.m_outroVideo.string())
        fprintf(file, "outro_video %s %dX%d\n", Mission_Quoted(m.m_outroVideo.string()).c_str(), m.m_outroVideoWidth,
                m.m_outroVideoHeight);
    const char *results[3] = {"fail", "success", "partial_success"};
    for (int r = 0; r < 3; ++r)
        if (const char *next = m.GetNextMission(r))
            fprintf(file, "mission_result %s %s\n", results[r], Mission_Quoted(next).c_str());
    value("squad", m.m_squad);
    fprintf(file, "squad_limit %d\nsquad_minimum %d\n", m.m_squadLimit, m.m_squadMinimum);
    if (m.m_allSquadAllowed == 0) {
        fprintf(file, "squad_allowed %zu {\n", m.m_squadAllowed.size());
        for (size_t i = 0; i < m.m_squadAllowed.size(); ++i) {
            const bool must = i < m.m_squadMustAllow.size() && m.m_squadMustAllow[i] == 1;
            fprintf(file, "\t%s %s\n", Mission_Quoted(mt7_Text(m.m_squadAllowed[i])).c_str(),
                    must ? "squad_must_allow" : "squad_cond_allow");
        }
        fprintf(file, "}\n");
    }
    fprintf(file, "suspension_period %d\n", m.m_suspensionPeriod);
    value("gears", m.m_gears);
    value("weapons", m.m_weapons);
    fprintf(file, "weapon_filter filter_accept {\n");
    for (int code = 0; code < mt7_MissionInfo::FILTER_SIZE; ++code)
        if (m.m_weaponFilter[code] == 1)
            fprintf(file, "\t%s\n", mt7_WeaponTable::CodeName(code));
    fprintf(file, "}\n");
    if (m.m_space)
        fprintf(file, "space\n");
    if (m.m_requiredGearChassis.string() && m.m_requiredGearVariant.string())
        fprintf(file, "required_gear %s %s\n", Mission_Quoted(m.m_requiredGearChassis.string()).c_str(),
                Mission_Quoted(m.m_requiredGearVariant.string()).c_str());
    fprintf(file, "threat_max_gear %d\nthreat_max_limit %d\n", m.m_threatMaxGear, m.m_threatMaxLimit);
}
