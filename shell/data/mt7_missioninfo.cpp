/*
 * Loads a mission description into mt7_MissionInfo from keyword text or from a binary body, saves
 * it in the binary form, and answers questions about pilots, weapons, debriefings and the next
 * mission from the loaded fields. Read opens the envelope and hands the body to Parse or
 * ReadBinary; Write wraps WriteInBinaryFormat, whose field order ReadBinary repeats exactly. Both
 * readers lay their values over what the object already holds, so a field the input leaves out
 * keeps its old value. mt7_MissionInventory is the simpler half: it collects mission entries from
 * text into a list and finds them by name.
 */
#include "shell/data/mt7_missioninfo.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/data_transfer.h"
#include "host/mt7_log.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_ruletable_io.h"
#include "shell/data/mt7_ruletables.h"
#include "util/byte_cursor.h"
#include "util/byte_writer.h"
#include "util/lexical.h"

const char *mt7_MissionInfo::ASSET_TYPE = "MSN";
const char *mt7_MissionInventory::ASSET_TYPE = "TXT";

namespace {

using MIT = mt7_MissionInfo::MISSION_INFO_TOKEN;
using MI = mt7_MissionInfo;

// The null keyword ends the table, so new words go before it. MI_NONE, its token, is also what
// stops the loops in Parse.
const Lexical_Token_Table<MIT> MISSION_INFO_KEYS[] = {
    {"}", MI::MI_CLOSE}, {"{", MI::MI_OPEN}, {"title", MI::MI_TITLE}, {"filename", MI::MI_FILENAME},
    {"brief", MI::MI_BRIEF}, {"brief_video", MI::MI_BRIEF_VIDEO}, {"brief_image", MI::MI_BRIEF_IMAGE},
    {"dbrf_fail", MI::MI_DBRF_FAIL}, {"dbrf_success", MI::MI_DBRF_SUCCESS},
    {"dbrf_partial_success", MI::MI_DBRF_PARTIAL}, {"intro_video", MI::MI_INTRO_VIDEO},
    {"outro_video", MI::MI_OUTRO_VIDEO}, {"mission_result", MI::MI_MISSION_RESULT}, {"fail", MI::MI_FAIL},
    {"success", MI::MI_SUCCESS}, {"partial_success", MI::MI_PARTIAL_SUCCESS}, {"squad", MI::MI_SQUAD},
    {"squad_limit", MI::MI_SQUAD_LIMIT}, {"squad_minimum", MI::MI_SQUAD_MINIMUM},
    {"squad_allowed", MI::MI_SQUAD_ALLOWED}, {"squad_must_allow", MI::MI_SQUAD_MUST_ALLOW},
    {"squad_cond_allow", MI::MI_SQUAD_COND_ALLOW}, {"suspension_period", MI::MI_SUSPENSION_PERIOD},
    {"gears", MI::MI_GEARS}, {"weapons", MI::MI_WEAPONS}, {"weapon_filter", MI::MI_WEAPON_FILTER},
    {"filter_accept", MI::MI_FILTER_ACCEPT}, {"filter_reject", MI::MI_FILTER_REJECT}, {"space", MI::MI_SPACE},
    {"required_gear", MI::MI_REQUIRED_GEAR}, {"threat_max_gear", MI::MI_THREAT_MAX_GEAR},
    {"threat_max_limit", MI::MI_THREAT_MAX_LIMIT}, {nullptr, MI::MI_NONE},
};

using MVT = mt7_MissionInventory::MISSION_INVENTORY_TOKEN;
const Lexical_Token_Table<MVT> MISSION_INVENTORY_KEYS[] = {
    {"}", mt7_MissionInventory::MV_CLOSE}, {"{", mt7_MissionInventory::MV_OPEN},
    {"mission", mt7_MissionInventory::MV_MISSION}, {nullptr, mt7_MissionInventory::MV_NONE},
};

// The result may be null even for a valid outcome, so callers of GetNextMission and GetDebrief
// have to test it.
const char *Text_Or_Null(const astring &s) { return s.string(); }

// A squad has one to five places (the player's among them): a limit
// outside them, from a damaged mission, is held to them.
int32_t Squad_Places(int32_t limit)
{
    if (limit >= 1 && limit <= DT_MAX_PILOTS)
        return limit;
    // The value is logged as it was read, then clamped: 0 and -3 both become 1, and 9 becomes
    // DT_MAX_PILOTS. Loading carries on.
    mt7_log(MT7_LOG_ERROR, "mission: squad_limit %d is outside 1 to %d", limit, static_cast<int>(DT_MAX_PILOTS));
    return limit < 1 ? 1 : DT_MAX_PILOTS;
}

// A stored string of length 0 leaves the field as it was.
void MissionInfo_Get_Kept(Byte_Cursor &in, astring &out)
{
    std::string text;
    // A failed read is treated like an empty string. Reading into an object already in use
    // therefore cannot clear a text field.
    if (mt7_GetString(in, text) && !text.empty())
        out = text.c_str();
}

// Two %i numbers joined by a capital X ("640X480"), straight from the
// cursor; the cursor moves only when both were scanned.
void Read_Size(char **cursor, int32_t *width, int32_t *height)
{
    int w = 0, h = 0, used = 0;
    // %n is not counted in the result, so a full match gives 2 and sets used to the characters
    // consumed, leading blanks included. "640X480" gives 640, 480 and moves the cursor by 7.
    // "640x480" stops at the small x: width 640, height 0, cursor unmoved. %i also accepts octal
    // and hexadecimal, so a leading 0 changes the number.
    const int got = sscanf(*cursor, "%iX%i%n", &w, &h, &used);
    *width = got >= 1 ? w : 0;
    *height = got >= 2 ? h : 0;
    if (got == 2)
        *cursor += used;
}

} // namespace

mt7_MissionInfo::mt7_MissionInfo() = default;

// Returns 2 for a missing buffer or an envelope tag of neither kind; otherwise the chosen reader's
// own result, which is 0 from Parse and 0 or 1 from ReadBinary.
int mt7_MissionInfo::Read(char *buf, unsigned int len)
{
    if (!buf)
        return 2;
    mt7_Envelope e = mt7_OpenEnvelope(buf, len);
    if (e.tag == MT7_ASCII_TAG)
        return Parse(e.body, e.length);
    if (e.tag == MT7_BINARY_TAG)
        return ReadBinary(e.body, e.length);
    return 2;
}

int mt7_MissionInfo::Write(FILE *file, bool text)
{
    if (!file)
        return 2;
    // There is no text writer: a request for text is refused before the file is touched.
    if (text)
        return -1;
    return mt7_WriteEnvelope(file, false, [this](FILE *f) { return WriteInBinaryFormat(f); });
}

// A closing brace met by the main loop ends the mission, so each case that opens a block must
// consume that block's own brace, or the rest of the text would be lost.
int mt7_MissionInfo::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    // One byte longer than the whole text, so that any string in it fits together with its
    // terminator.
    std::vector<char> value(text.size() + 1);
    const int size = static_cast<int>(value.size());
    char *cursor = text.data();
    Lexical_Class<MIT> lexer(MISSION_INFO_KEYS);
    // Every call returns the same buffer, and the next call overwrites it. Use or store a result
    // before reading another value.
    auto read_value = [&]() -> const char * {
        lexer.Get_String(&cursor, value.data(), size);
        return value.data();
    };
    // Takes the string that follows the opening brace and runs on through the closing one,
    // skipping other tokens, so the main loop does not mistake that brace for the end of the
    // mission.
    auto read_block = [&](astring &field) {
        for (MIT t; (t = lexer.Get_Token(&cursor)) != MI_NONE && t != MI_CLOSE;)
            if (t == MI_OPEN)
                field = read_value();
    };
    bool filterRead = false;
    for (MIT token; (token = lexer.Get_Token(&cursor)) != MI_NONE && token != MI_CLOSE;) {
        switch (token) {
        case MI_TITLE: m_title = read_value(); break;
        case MI_FILENAME: m_fileName = read_value(); break;
        case MI_BRIEF: read_block(m_brief); break;
        case MI_BRIEF_VIDEO: m_briefVideo = read_value(); break;
        case MI_BRIEF_IMAGE: m_briefImage = read_value(); break;
        case MI_DBRF_FAIL: read_block(m_debriefFail); break;
        case MI_DBRF_SUCCESS: read_block(m_debriefSuccess); break;
        case MI_DBRF_PARTIAL: read_block(m_debriefPartialSuccess); break;
        case MI_INTRO_VIDEO:
            m_introVideo = read_value();
            Read_Size(&cursor, &m_introVideoWidth, &m_introVideoHeight);
            break;
        case MI_OUTRO_VIDEO:
            m_outroVideo = read_value();
            Read_Size(&cursor, &m_outroVideoWidth, &m_outroVideoHeight);
            break;
        // The outcome word comes before the mission name. After any other word no name is read and
        // the three fields stay as they are.
        case MI_MISSION_RESULT: {
            const MIT which = lexer.Get_Token(&cursor);
            if (which == MI_FAIL)
                m_nextMissionFail = read_value();
            else if (which == MI_SUCCESS)
                m_nextMissionSuccess = read_value();
            else if (which == MI_PARTIAL_SUCCESS)
                m_nextMissionPartialSuccess = read_value();
            break;
        }
        case MI_SQUAD: m_squad = read_value(); break;
        // atoi gives 0 for text that is not a number, which Squad_Places turns into 1. The minimum
        // below is stored without such a check.
        case MI_SQUAD_LIMIT: m_squadLimit = Squad_Places(atoi(read_value())); break;
        case MI_SQUAD_MINIMUM: m_squadMinimum = atoi(read_value()); break;
        case MI_SUSPENSION_PERIOD: m_suspensionPeriod = atoi(read_value()); break;
        // The presence of this list switches IsPilotAllowed from accepting everyone to searching
        // the names. The layout is a count, a brace, then a name and an allow word for each pilot.
        case MI_SQUAD_ALLOWED: {
            m_allSquadAllowed = 0;
            int n = atoi(read_value());
            // The list cannot be longer than the text that holds it.
            if (n < 0)
                n = 0;
            if (static_cast<size_t>(n) > text.size())
                n = static_cast<int>(text.size());
            // Both vectors get the same length because entry i of one describes entry i of the
            // other.
            m_squadAllowed.assign(static_cast<size_t>(n), astring());
            m_squadMustAllow.assign(static_cast<size_t>(n), 0);
            lexer.Get_Token(&cursor);   // "{"
            for (int i = 0; i < n; ++i) {
                m_squadAllowed[i] = read_value();
                // Exactly one token is consumed after each name; whatever is not squad_must_allow
                // counts as 0. Two pilots marked squad_must_allow and squad_cond_allow give the
                // flags 1 and 0. The loop goes by the count and not by the brace, so the count
                // must agree with the entries.
                m_squadMustAllow[i] = lexer.Get_Token(&cursor) == MI_SQUAD_MUST_ALLOW ? 1 : 0;
            }
            lexer.Get_Token(&cursor);   // "}"
            break;
        }
        case MI_GEARS: m_gears = read_value(); break;
        case MI_WEAPONS: m_weapons = read_value(); break;
        case MI_WEAPON_FILTER: {
            const bool accept = lexer.Get_Token(&cursor) == MI_FILTER_ACCEPT;
            // Weapon names belong to another keyword table, so a second lexer works on the same
            // cursor until the block ends.
            Lexical_Class<mt7_WeaponTable::WEAPON_TOKEN> weapons(mt7_WeaponTable::scm_WeaponToken);
            weapons.Get_Token(&cursor);   // "{"
            for (int t; (t = weapons.Get_Token(&cursor)) != 0 && t != 1;) {
                // Tokens below WT_FIRST_CODE come out negative, and the range check drops them
                // along with codes past the end of the filter.
                const int code = t - mt7_WeaponTable::WT_FIRST_CODE;
                if (code >= 0 && code < FILTER_SIZE)
                    m_weaponFilter[code] = 1;
            }
            // The loop marks the listed weapons with 1 in either mode; a reject list is then
            // turned round. Rejecting codes 3 and 7 first sets those two flags, then the flip
            // leaves them 0 and the others 1. This relies on the flags being 0 before the block is
            // read.
            if (!accept)
                for (int32_t &flag : m_weaponFilter)
                    flag = flag == 1 ? 0 : 1;
            filterRead = true;
            break;
        }
        case MI_SPACE: m_space = 1; break;
        case MI_REQUIRED_GEAR:
            m_requiredGearChassis = read_value();
            m_requiredGearVariant = read_value();
            break;
        case MI_THREAT_MAX_GEAR: m_threatMaxGear = atoi(read_value()); break;
        case MI_THREAT_MAX_LIMIT: m_threatMaxLimit = atoi(read_value()); break;
        // The mission's own opening brace lands here and is passed over.
        default: break;
        }
    }
    // Without a filter block every weapon in the table is allowed.
    if (!filterRead)
        for (int32_t &flag : m_weaponFilter)
            flag = 1;
    m_filterRead = filterRead;
    return 0;
}

// The fields carry no names or tags, so their order is the format: a field added, moved or resized
// here needs the same change in ReadBinary. Everything is gathered in memory first and written in
// one go.
int mt7_MissionInfo::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    for (const astring *s : {&m_title, &m_fileName, &m_nextMissionFail, &m_nextMissionSuccess,
                             &m_nextMissionPartialSuccess, &m_requiredGearChassis, &m_requiredGearVariant})
        mt7_PutString(out, *s);
    out.I32(m_squadLimit);
    out.I32(m_squadMinimum);
    out.I32(m_allSquadAllowed);
    // The names are left out when all pilots are allowed; ReadBinary tests the same flag, already
    // read, to know whether they follow.
    if (m_allSquadAllowed == 0) {
        out.I32(static_cast<int32_t>(m_squadAllowed.size()));
        for (const astring &name : m_squadAllowed)
            mt7_PutString(out, name);
    }
    out.I32(static_cast<int32_t>(m_squadMustAllow.size()));
    for (int32_t flag : m_squadMustAllow)
        out.I32(flag);
    out.I32(m_suspensionPeriod);
    out.I32(m_space);
    out.I32(m_threatMaxGear);
    out.I32(m_threatMaxLimit);
    mt7_PutString(out, m_introVideo);
    out.I32(m_introVideoWidth);
    out.I32(m_introVideoHeight);
    mt7_PutString(out, m_outroVideo);
    out.I32(m_outroVideoWidth);
    out.I32(m_outroVideoHeight);
    for (const astring *s : {&m_briefVideo, &m_briefImage, &m_brief, &m_debriefSuccess, &m_debriefFail,
                             &m_debriefPartialSuccess})
        mt7_PutString(out, *s);
    // No count precedes these flags, so a change in the size of m_weaponFilter changes the format.
    for (int32_t flag : m_weaponFilter)
        out.I32(flag);
    mt7_WriteBytes(file, out);
    return mt7_StreamWritten(file) ? 0 : WRITE_FAILED;
}

int mt7_MissionInfo::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    for (astring *s : {&m_title, &m_fileName, &m_nextMissionFail, &m_nextMissionSuccess, &m_nextMissionPartialSuccess,
                       &m_requiredGearChassis, &m_requiredGearVariant})
        MissionInfo_Get_Kept(in, *s);
    // The limit is checked again here, since a binary body may hold any number. A failed read
    // skips the check.
    if (in.Read_I32(m_squadLimit))
        m_squadLimit = Squad_Places(m_squadLimit);
    in.Read_I32(m_squadMinimum);
    in.Read_I32(m_allSquadAllowed);
    // Counts are bounded by the bytes that could hold them.
    auto bounded = [&](int32_t count) { return count > 0 && static_cast<size_t>(count) <= in.Left() / 4; };
    if (m_allSquadAllowed == 0 && !in.Failed()) {
        int32_t count = 0;
        // Each entry is taken to need at least four bytes, which keeps a damaged count from
        // causing a huge allocation. With 40 bytes left, 10 is accepted, while 11, 0 and negative
        // counts leave the list as it was.
        if (in.Read_I32(count) && bounded(count)) {
            m_squadAllowed.assign(static_cast<size_t>(count), astring());
            for (astring &name : m_squadAllowed)
                MissionInfo_Get_Kept(in, name);
        }
    }
    // The flags have a count of their own, present even when the names are not, so the two lists
    // can end up with different lengths.
    int32_t count = 0;
    if (in.Read_I32(count) && bounded(count)) {
        m_squadMustAllow.assign(static_cast<size_t>(count), 0);
        for (int32_t &flag : m_squadMustAllow)
            in.Read_I32(flag);
    }
    in.Read_I32(m_suspensionPeriod);
    in.Read_I32(m_space);
    in.Read_I32(m_threatMaxGear);
    in.Read_I32(m_threatMaxLimit);
    MissionInfo_Get_Kept(in, m_introVideo);
    in.Read_I32(m_introVideoWidth);
    in.Read_I32(m_introVideoHeight);
    MissionInfo_Get_Kept(in, m_outroVideo);
    in.Read_I32(m_outroVideoWidth);
    in.Read_I32(m_outroVideoHeight);
    for (astring *s : {&m_briefVideo, &m_briefImage, &m_brief, &m_debriefSuccess, &m_debriefFail,
                       &m_debriefPartialSuccess})
        MissionInfo_Get_Kept(in, *s);
    for (int32_t &flag : m_weaponFilter)
        in.Read_I32(flag);
    // The stored flags are final, with any reject list already turned round. Setting this makes
    // IsWeaponAllowed refuse codes outside the table after a binary load.
    m_filterRead = true;
    // 1 means that all reads succeeded and bytes were left over. 0 covers both a body used up
    // exactly and one that ran short.
    return !in.Failed() && in.Left() > 0 ? 1 : 0;
}

const char *mt7_MissionInfo::GetNextMission(int result) const
{
    switch (result) {
    case FAIL: return Text_Or_Null(m_nextMissionFail);
    case SUCCESS: return Text_Or_Null(m_nextMissionSuccess);
    case PARTIAL_SUCCESS: return Text_Or_Null(m_nextMissionPartialSuccess);
    default: return nullptr;
    }
}

const char *mt7_MissionInfo::GetDebrief(int result) const
{
    switch (result) {
    case FAIL: return Text_Or_Null(m_debriefFail);
    case SUCCESS: return Text_Or_Null(m_debriefSuccess);
    case PARTIAL_SUCCESS: return Text_Or_Null(m_debriefPartialSuccess);
    default: return nullptr;
    }
}

// Names are compared exactly, case included, and the first match decides. mustAllow is written
// only when a name is matched in the list, so the caller should set it beforehand.
int mt7_MissionInfo::IsPilotAllowed(const char *name, int *mustAllow) const
{
    // Tested before the name, so even a null name is accepted when everyone is allowed.
    if (m_allSquadAllowed == 1)
        return 1;
    if (!name)
        return 0;
    for (size_t i = 0; i < m_squadAllowed.size(); ++i) {
        if (m_squadAllowed[i].string() && strcmp(m_squadAllowed[i].string(), name) == 0) {
            // The index check is needed because the flag list may be shorter than the name list; a
            // missing flag counts as 0.
            if (mustAllow)
                *mustAllow = (i < m_squadMustAllow.size() && m_squadMustAllow[i] == 1) ? 1 : 0;
            return 1;
        }
    }
    return 0;
}

// Goes by the list alone and does not consult m_allSquadAllowed.
int mt7_MissionInfo::MustPilotBeAllowed(const char *name) const
{
    if (!name)
        return 0;
    for (size_t i = 0; i < m_squadAllowed.size(); ++i)
        if (m_squadAllowed[i].string() && strcmp(m_squadAllowed[i].string(), name) == 0)
            return (i < m_squadMustAllow.size() && m_squadMustAllow[i] == 1) ? 1 : 0;
    return 0;
}

bool mt7_MissionInfo::IsWeaponAllowed(int code) const
{
    if (code >= 0 && code < FILTER_SIZE)
        return m_weaponFilter[code] == 1;
    // A code outside the table has no flag: it is allowed only if the mission text had no filter.
    return !m_filterRead;
}

// ---------------------------------------------------------------------------

int mt7_MissionInventory::Read(char *buf, unsigned int len)
{
    if (!buf)
        return 2;
    // The inventory has no envelope; the buffer is parsed as text directly.
    return Parse(buf, len);
}

int mt7_MissionInventory::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    std::vector<char> value(text.size() + 1);
    const int size = static_cast<int>(value.size());
    char *cursor = text.data();
    Lexical_Class<MVT> lexer(MISSION_INVENTORY_KEYS);
    // Only the end of the tokens stops this loop. Braces are skipped, so entries are found in any
    // number of blocks.
    for (MVT token; (token = lexer.Get_Token(&cursor)) != MV_NONE;) {
        if (token != MV_MISSION)
            continue;
        MissionNode node;
        // Three strings follow the keyword in fixed order. They share one buffer, so each is
        // stored before the next is read.
        lexer.Get_String(&cursor, value.data(), size);
        node.m_name = value.data();
        lexer.Get_String(&cursor, value.data(), size);
        node.m_second = value.data();
        lexer.Get_String(&cursor, value.data(), size);
        node.m_itemName = value.data();
        // Entries are added to those already present; a second Read extends the list and does not
        // replace it.
        m_missions.AddTail(node);
    }
    return 0;
}

const mt7_MissionInventory::MissionNode *mt7_MissionInventory::FindMission(const char *name) const
{
    if (!name)
        return nullptr;
    // An exact match is tried over the whole list first, so a full title wins over a longer one
    // that merely begins with it. The returned pointer refers to the list's own element.
    for (auto *l = m_missions.GetHead(); l; l = l->next)
        if (l->element.m_name.string() && strcmp(l->element.m_name.string(), name) == 0)
            return &l->element;
    // The transfer block keeps only a title's first characters (the
    // debriefing's "Convoy Intercept" comes back one letter short): a name
    // of that length that no title matches whole names the one title that
    // begins with it.
    const size_t kept = sizeof(ShellData::mission) - 1;
    // A name of any other length cannot have been cut, so failing the exact match is final. If the
    // field is 16 bytes, kept is 15, and only 15-character names go on.
    if (strlen(name) != kept)
        return nullptr;
    const MissionNode *found = nullptr;
    for (auto *l = m_missions.GetHead(); l; l = l->next)
        if (l->element.m_name.string() && strncmp(l->element.m_name.string(), name, kept) == 0) {
            // Two titles with the same beginning cannot be told apart, so the answer is null and
            // not the first of them.
            if (found)
                return nullptr;
            found = &l->element;
        }
    return found;
}
