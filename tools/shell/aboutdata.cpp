// aboutdata: the load screen's about-mission entries as the front-end item
// "ABOUTMSN" ("TXT"), 128 bytes an entry, and the summaries they name:
//   aboutdata SOURCE.lst OUTPUT_FOLDER      write OUTPUT_FOLDER/aboutmsn.txt
//                                           and each ABOUT_FILE
// Each source line is `"Title" KIND "Text" ABOUT_FILE [PICTURE]` with KIND
// launch, sim or return; '#' starts a comment line. A field longer than its
// place in the entry is refused, not cut. ABOUT_FILE ("name.typ") is a text
// in the folder about/ beside the list; it becomes the item the load screen
// fetches by that name and type.

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/data/mt7_savegame.h"

namespace {

bool fail(const std::string &message)
{
    fprintf(stderr, "aboutdata: %s\n", message.c_str());
    return false;
}

// Quoted strings and bare words; false on an unclosed quote.
bool split(const std::string &line, std::vector<std::string> &words)
{
    size_t i = 0;
    while (i < line.size()) {
        if (isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        } else if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return false;
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && !isspace(static_cast<unsigned char>(line[end])))
                ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// The key may fill its 16 bytes (the reader never looks past the field);
// the other texts keep their terminator.
bool put(char *field, size_t size, const std::string &value, bool mayFill, const std::string &where)
{
    if (value.size() > (mayFill ? size : size - 1))
        return fail(where + ": \"" + value + "\" is too long");
    memset(field, 0, size);
    memcpy(field, value.data(), value.size());
    return true;
}

// An item of the packed project: a name of 1 to 8 letters, digits, '_' or
// '-', a dot, a type of 3 letters or digits. Nothing else reaches a path.
bool item_file_name(const std::string &file)
{
    const size_t dot = file.find('.');
    if (dot == std::string::npos || dot < 1 || dot > 8 || file.size() - dot - 1 != 3)
        return false;
    for (size_t i = 0; i < file.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(file[i]);
        const bool ok = i < dot ? (isalnum(c) || c == '_' || c == '-') : i == dot || isalnum(c);
        if (!ok)
            return false;
    }
    return true;
}

// The summaries the load screen shows: one paragraph of text each.
const size_t kMaxSummary = 2000;

bool copy_summary(const std::string &folder, const std::string &file, const std::string &out)
{
    const std::string from = folder + "/about/" + file;
    FILE *source = fopen(from.c_str(), "rb");
    if (!source)
        return fail(from + ": cannot be read");
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, source)) > 0)
        text.append(buffer, n);
    const bool readOk = !ferror(source);
    fclose(source);
    if (!readOk)
        return fail(from + ": cannot be read");
    while (!text.empty() && isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    if (text.empty() || text.size() > kMaxSummary || text.find('\0') != std::string::npos)
        return fail(from + ": a summary is 1 to " + std::to_string(kMaxSummary) + " characters of text");
    const std::string to = out + "/" + file;
    FILE *target = fopen(to.c_str(), "wb");
    if (!target)
        return fail(to + ": cannot be written");
    const bool written = fwrite(text.data(), 1, text.size(), target) == text.size();
    return (fclose(target) == 0 && written) || fail(to + ": cannot be written");
}

bool convert(const char *sourcePath, const std::string &out)
{
    FILE *source = fopen(sourcePath, "rb");
    if (!source)
        return fail(std::string(sourcePath) + ": cannot be read");
    std::string bytes;
    std::vector<std::string> summaries;
    char line[1024];
    int number = 0;
    bool ok = true;
    while (ok && fgets(line, sizeof line, source)) {
        ++number;
        std::string text(line);
        while (!text.empty() && isspace(static_cast<unsigned char>(text.back())))
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;
        const std::string where = std::string(sourcePath) + ":" + std::to_string(number);
        std::vector<std::string> words;
        if (!split(text, words) || words.size() < 4 || words.size() > 5) {
            ok = fail(where + ": expected \"Title\" KIND \"Text\" ABOUT_FILE [PICTURE]");
            break;
        }
        mt7_AboutMission entry;
        memset(&entry, 0, sizeof entry);
        if (words[1] == "launch")
            entry.kind = ABOUT_LAUNCH_SAVE;
        else if (words[1] == "sim")
            entry.kind = ABOUT_SIM_SAVE;
        else if (words[1] == "return")
            entry.kind = ABOUT_RETURN_SAVE;
        else {
            ok = fail(where + ": unknown kind " + words[1]);
            break;
        }
        ok = put(entry.key, sizeof entry.key, words[0], true, where) &&
             put(entry.text, sizeof entry.text, words[2], false, where) &&
             put(entry.aboutFile, sizeof entry.aboutFile, words[3], false, where) &&
             put(entry.picture, sizeof entry.picture, words.size() == 5 ? words[4] : "", false, where);
        if (ok && !item_file_name(words[3]))
            ok = fail(where + ": the about file \"" + words[3] +
                      "\" is not an item name (NAME.TYP, NAME 1 to 8 characters)");
        if (ok && strcasecmp(words[3].c_str(), "aboutmsn.txt") == 0)
            ok = fail(where + ": the about file cannot be the entries' own item");
        if (ok && std::find(summaries.begin(), summaries.end(), words[3]) == summaries.end())
            summaries.push_back(words[3]);
        bytes.append(reinterpret_cast<const char *>(&entry), sizeof entry);
    }
    fclose(source);
    if (!ok)
        return false;
    std::string folder = sourcePath;
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    for (const std::string &file : summaries)
        if (!copy_summary(folder, file, out))
            return false;
    const std::string path = out + "/aboutmsn.txt";
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return fail(path + ": cannot be written");
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return (fclose(file) == 0 && written) || fail(path + ": cannot be written");
}

}   // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: aboutdata SOURCE.lst OUTPUT_FOLDER\n");
        return 2;
    }
    return convert(argv[1], argv[2]) ? 0 : 1;
}
