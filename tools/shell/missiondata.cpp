// missiondata: the single-player missions and squad mates as front-end
// items:
//   missiondata MISSION_DIR OUTPUT_FOLDER      write the items
//   missiondata --historical DIR OUTPUT_FOLDER write the historical missions
//   missiondata --text ITEM.msn                print a record's text form
// For each set (campaign.lst -> SPRMSNDB, training.lst -> SPTMSNDB) every
// listed mission source is read with the game's own reader and checked (a
// title, a world, next missions inside the set or the campaign's end marker,
// sensible squad numbers), then
// written as a binary "MSN" item named by the source's stem in capitals; its
// text form is written and read back as a check that both forms agree. The
// set's inventory lists the missions in order. squad.lst gives the squad
// mates, written as pilot records and the inventory GAMECHRS.
// The historical missions (DIR/historical.lst, the source the first word of
// each line) are items only: the front end finds them by their binary
// worlds, so each record's world must be the source's stem with ".ann".

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

#include "shell/data/mt7_characterinfo.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_missioninfo.h"
#include "tools/shell/mission_text.h"

namespace {

std::string g_out;

// The next mission of a campaign's last mission: the front end's string 2
// (data/shell/mt7shell.sheet), which ends the campaign when it is reached.
const char kCampaignEnd[] = "END";

bool fail(const std::string &message)
{
    fprintf(stderr, "missiondata: %s\n", message.c_str());
    return false;
}

bool read_file(const std::string &path, std::string &text)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return fail(path + ": cannot be read");
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, file)) > 0)
        text.append(block, n);
    fclose(file);
    return true;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// The binary form of a record, as the game would store it.
std::string binary_of(mt7_MissionInfo &m)
{
    FILE *file = tmpfile();
    if (!file)
        return std::string();
    m.Write(file, false);
    fflush(file);
    fseek(file, 0, SEEK_SET);
    std::string bytes;
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, file)) > 0)
        bytes.append(block, n);
    fclose(file);
    return bytes;
}

bool parse_text(std::string text, mt7_MissionInfo &m)
{
    text += "\n";   // the byte the reader gives up
    return m.Parse(&text[0], static_cast<unsigned int>(text.size())) == 0;
}

bool write_bytes(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        if (file)
            fclose(file);
        return fail(path + ": cannot be written");
    }
    return fclose(file) == 0 || fail(path + ": cannot be written");
}

struct Mission {
    std::string item;
    mt7_MissionInfo record;
};

bool mission_set(const std::string &dir, const char *list, const char *inventory)
{
    std::string text;
    if (!read_file(dir + "/" + list, text))
        return false;
    std::vector<Mission> missions;
    std::set<std::string> titles, items;
    for (const std::string &line : lines_of(text)) {
        const std::string source = line.substr(0, line.find_first_of(" \t"));
        const size_t dot = source.rfind('.');
        Mission m;
        m.item = upper(source.substr(0, dot));
        if (m.item.empty() || m.item.size() > 8 || !items.insert(m.item).second)
            return fail(source + ": the file's stem must be a new name of 1 to 8 characters");
        std::string body;
        if (!read_file(dir + "/" + source, body) || !parse_text(body, m.record))
            return false;
        const mt7_MissionInfo &r = m.record;
        if (!r.m_title.string() || !*r.m_title.string() || !titles.insert(r.m_title.string()).second)
            return fail(source + ": a mission needs a title of its own");
        if (!r.m_fileName.string() || !*r.m_fileName.string())
            return fail(source + ": no world (filename)");
        if (!inventory && lower(r.m_fileName.string()) != lower(m.item) + ".ann")
            return fail(source + ": a historical mission's world is " + lower(m.item) + ".ann");
        if (r.m_squadMinimum < 1 || r.m_squadLimit < r.m_squadMinimum || r.m_squadLimit > 5)
            return fail(source + ": squad_minimum and squad_limit must satisfy 1 <= minimum <= limit <= 5");
        missions.push_back(std::move(m));
    }
    if (missions.empty())
        return fail(std::string(list) + ": no missions");

    std::string db;
    for (Mission &m : missions) {
        for (int result = 0; result < 3; ++result) {
            const char *next = m.record.GetNextMission(result);
            if (next && !titles.count(next) && strcasecmp(next, kCampaignEnd) != 0)
                return fail(m.item + ": the next mission \"" + next + "\" is not in " + list);
        }
        // Both forms of the record must say the same.
        const std::string bytes = binary_of(m.record);
        FILE *file = tmpfile();
        if (!file)
            return fail("no temporary file");
        Write_Mission_Text(file, m.record);
        fseek(file, 0, SEEK_SET);
        std::string again;
        char block[4096];
        size_t n;
        while ((n = fread(block, 1, sizeof block, file)) > 0)
            again.append(block, n);
        fclose(file);
        mt7_MissionInfo back;
        if (!parse_text(again, back) || binary_of(back) != bytes)
            return fail(m.item + ": the text form does not read back the same");
        if (!write_bytes(g_out + "/" + lower(m.item) + ".msn", bytes))
            return false;
        // An entry is name, title and item: our missions are named by their
        // titles (the next-mission links and the saves use them), and the
        // lists show the title.
        const std::string title = m.record.m_title.string();
        db += "mission \"" + title + "\" \"" + title + "\" \"" + m.item + "\"\n";
    }
    if (!inventory)
        return true;
    // Check the inventory reads back to the same missions.
    mt7_MissionInventory check;
    std::string copy = db;
    check.Read(&copy[0], static_cast<unsigned int>(copy.size()));
    if (check.Missions().GetCount() != missions.size())
        return fail(std::string(inventory) + ": the inventory does not read back");
    return write_bytes(g_out + "/" + lower(inventory) + ".txt", db);
}

bool squad_mates(const std::string &dir)
{
    std::string text;
    if (!read_file(dir + "/squad.lst", text))
        return false;
    mt7_CharacterInventory inventory;
    const int kPortraits = 8;
    int mates = 0;
    for (const std::string &line : lines_of(text)) {
        char name[64], file[16], chassis[64] = "", variant[64] = "";
        int difficulty = 1;
        const int got = sscanf(line.c_str(), "pilot \"%63[^\"]\" %15s %d \"%63[^\"]\" \"%63[^\"]\"", name, file,
                               &difficulty, chassis, variant);
        if (got != 3 && got != 5)
            return fail("squad.lst: \"" + line + "\" is not pilot \"Name\" FILE difficulty [\"Chassis\" \"Variant\"]");
        if (inventory.FindCharacter(name))
            return fail(std::string("squad.lst: ") + name + " twice");
        mt7_CharacterInfo pilot;
        pilot.name = name;
        pilot.stats.difficulty = difficulty;
        if (got == 5) {
            pilot.gearChassis = chassis;
            pilot.gearVariant = variant;
        }
        // Portraits of ours (mt7art's face1 ... face8), given out in turn.
        pilot.picture = ("face" + std::to_string(mates++ % kPortraits + 1) + ".bmp").c_str();
        const std::string path = g_out + "/" + lower(file) + ".chr";
        FILE *out = fopen(path.c_str(), "w+b");
        if (!out || pilot.Write(out, false) != 0) {
            if (out)
                fclose(out);
            return fail(path + ": cannot be written");
        }
        fclose(out);
        // Squad mates are the game's, not the player's to overwrite.
        inventory.AddCharacter(name, file, true);
    }
    const std::string path = g_out + "/gamechrs.txt";
    FILE *out = fopen(path.c_str(), "w+b");
    if (!out || inventory.Write(out, false) != 0) {
        if (out)
            fclose(out);
        return fail(path + ": cannot be written");
    }
    return fclose(out) == 0;
}

int print_text(const char *path)
{
    std::string bytes;
    if (!read_file(path, bytes))
        return 1;
    mt7_MissionInfo m;
    if (m.Read(&bytes[0], static_cast<unsigned int>(bytes.size())) != 0)
        return fail(std::string(path) + ": not a mission record"), 1;
    Write_Mission_Text(stdout, m);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--text") == 0)
        return print_text(argv[2]);
    if (argc == 4 && strcmp(argv[1], "--historical") == 0) {
        g_out = argv[3];
        return mission_set(argv[2], "historical.lst", nullptr) ? 0 : 1;
    }
    if (argc != 3) {
        fprintf(stderr, "usage: %s MISSION_DIR OUTPUT_FOLDER | --historical DIR OUTPUT_FOLDER | --text ITEM.msn\n",
                argv[0]);
        return 2;
    }
    g_out = argv[2];
    const std::string dir = argv[1];
    const bool ok = mission_set(dir, "campaign.lst", "SPRMSNDB") && mission_set(dir, "training.lst", "SPTMSNDB") &&
                    squad_mates(dir);
    return ok ? 0 : 1;
}
