// aboutdata: the load screen's about-mission entries as the front-end item
// "ABOUTMSN" ("TXT"), 128 bytes an entry:
//   aboutdata SOURCE.lst OUTPUT_FOLDER      write OUTPUT_FOLDER/aboutmsn.txt
// Each source line is `"Title" KIND "Text" ABOUT_FILE [PICTURE]` with KIND
// launch, sim or return; '#' starts a comment line. A field longer than its
// place in the entry is refused, not cut.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/mt7_savegame.h"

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

bool convert(const char *sourcePath, const std::string &out)
{
    FILE *source = fopen(sourcePath, "rb");
    if (!source)
        return fail(std::string(sourcePath) + ": cannot be read");
    std::string bytes;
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
        bytes.append(reinterpret_cast<const char *>(&entry), sizeof entry);
    }
    fclose(source);
    if (!ok)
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
