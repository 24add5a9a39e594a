// The eleven voices' clip tables. A cell lists the clips of one dialog
// class: groups "NNNN:letters" separated by "; ", letters separated by ","
// in registration order, a run "A-D" for A,B,C,D, and "no letter" for a
// file name without one. The voice generator links this unit alone.
#include "aisystem/squad/squad_voices.h"

#include <cctype>
#include <cstring>

namespace {

// Keeps each voice's clips as short text cells and expands them into WAV file names.
// SquadMate_Voice_Files cuts a cell into groups, Group_Files checks a group's number, and
// Group_Letters turns its letters into names built by Clip_File. A false result travels back up
// and ends the expansion, but names already added stay. SquadMate_Voice_Clips turns the result
// round, from clip to dialog classes. A row's place is the voice's slot and a cell's place is its
// dialog class, so neither may be reordered.
const SquadMate_Voice kVoices[SQUADMATE_VOICES] = {
    {"Drux", "DRX", {
        "0005:A,C-F",
        "0004:A-D",
        "0003:A-E",
        "0010:B-D",
        "0001:A-D",
        "0002:A-D",
        "0009:A-C",
        "0008:A-C",
        "0010:H,B,C",
        "0007:A-C",
        "0009:A-D; 0010:B,D",
        "0010:G,H",
        "0007:C; 0010:I",
    }},
    {"Kavu", "KVU", {
        "0005:A,B,D,E",
        "0004:B-H,J-L,N-Q; 0005:F",
        "0003:A-G",
        "0010:B-D",
        "0001:A-D",
        "0002:B,C,E",
        "0009:A-C",
        "0007:B,C",
        "0010:B,C",
        "0007:A-C",
        "0012:A,D,G,J; 0009:A,B; 0010:B,D; 0016:B",
        "0013:A; 0010:G,H; 0013:B",
        "0010:F,I",
    }},
    {"Tessaroon", "TSN", {
        "0005:A,C-F",
        "0004:A-N; 0005:A,C-E",
        "0003:A-F",
        "0010:B-D",
        "0001:A-C",
        "0002:A-D",
        "0009:A-C",
        "0008:A-C",
        "0010:H,B,C",
        "0007:A-C",
        "0010:B; 0011:A,B,D-F,I,J; 0009:A-C; 0016:C",
        "0014:A; 0010:F-H",
        "0014:B; 0010:I",
    }},
    {"Ganz", "GNZ", {
        "0005:A-F",
        "0004:A-D",
        "0003:A-E",
        "0010:B-D",
        "0001:A-C",
        "0002:A-D",
        "0009:A-C",
        "0008:A-C",
        "0010:H,B,C",
        "0007:A-C",
        "0010:B,D; 0009:A-D",
        "0010:G,H",
        "0010:I",
    }},
    {"Rasko", "RSK", {
        "0005:A-F",
        "0004:A-D",
        "0003:A-D; 0012:no letter",
        "0010:B-D",
        "0001:C,D",
        "0002:A-D",
        "0009:A-C",
        "0008:A-C",
        "0010:D",
        "0007:A-C",
        "0009:A-C; 0010:B",
        "0010:F-H",
        "0010:I",
    }},
    {"Velcot", "VCT", {
        "0005:A-E",
        "0004:B; 0005:D",
        "0003:A-F",
        "0010:B-D",
        "0001:A-D; 0002:A",
        "0002:B-D",
        "0009:A-C",
        "0008:A-C",
        "0010:H,B,C",
        "0007:A-C",
        "0009:A-C; 0010:B,E",
        "0012:B",
        "0010:E",
    }},
    {"Marovell", "MRV", {
        "0005:A-F",
        "0004:A,D,F-J,M-R",
        "0003:A-G",
        "0010:B-D",
        "0001:A-E",
        "0002:A-D",
        "0009:A-C",
        "0008:A-C",
        "0010:H,B,C",
        "0007:A-C",
        "0011:A,B,F,H,I,K-M; 0009:A-C",
        "0012:A,B,E-G",
        "0012:J; 0011:G",
    }},
    {"Iddro", "IDR", {
        "0005:A,C-F",
        "0004:A-D",
        "0003:A-K",
        "0010:B-D",
        "0001:A,E",
        "0002:B,C",
        "0009:A-C",
        "0008:A-C",
        "0010:H,B,C",
        "0007:A-C",
        "0009:A-C; 0010:B; 0011:E,H,J,L",
        "0010:G,H,F; 0012:A,B",
        "0010:I",
    }},
    {"Quorra", "QRA", {
        "0005:A-F",
        "0004:A-C,E-G,I-L",
        "0003:A-F",
        "0010:B-D",
        "0001:A,B,D",
        "0002:A-E; 0010:I",
        "0009:A-C",
        "0008:A-C",
        "0010:H,B,C",
        "0007:A-C",
        "0009:A-C; 0010:B; 0011:C-E,G,H,L",
        "0015:A; 0012:J,D,B",
        "0014:B; 0015:B",
    }},
    {"Halvine", "HVN", {
        "0005:A,C-F",
        "0004:A-N",
        "0003:A-H",
        "0010:B-D",
        "0001:A-D; 0002:B",
        "0002:A,C-E",
        "0009:A-C",
        "0008:A-C",
        "0010:H,B,C",
        "0007:A-C",
        "0010:B,D; 0011:A-H,O; 0009:A-E",
        "0014:A; 0010:G,H",
        "0014:B; 0010:I",
    }},
    {"Brenct", "BNC", {
        "0005:A,C-F",
        "0004:A-O",
        "0003:A-H",
        "0010:B-D",
        "0001:A-D; 0002:A",
        "0002:B-D",
        "0009:A-C",
        "0008:A-C",
        "0010:H,B,C",
        "0007:A-C",
        "0009:A-C; 0010:D; 0011:A,B,F,J",
        "0012:C; 0015:A; 0012:M,L",
        "0015:B",
    }},
};

const char SM_NO_LETTER[] = "no letter";
const size_t SM_CLIP_DIGITS = 4;

// The name of one clip: prefix, number, letter (or none), ".WAV".
std::string Clip_File(const char *prefix, const std::string &number, char letter)
{
    // Prefix DRX, number 0005 and letter A give DRX0005A.WAV; a zero letter leaves that part out.
    std::string name = std::string(prefix) + number;
    if (letter)
        name += letter;
    return name + ".WAV";
}

// One group's letters ("A,C-F" or "no letter") after its number; false on
// a letter list that does not follow the form.
bool Group_Letters(const char *prefix, const std::string &number, const std::string &letters,
                   std::vector<std::string> *out)
{
    // The phrase must be the whole list; it cannot be mixed with letters. Rasko's "0012:no letter"
    // gives RSK0012.WAV.
    if (letters == SM_NO_LETTER) {
        out->push_back(Clip_File(prefix, number, 0));
        return true;
    }
    size_t at = 0;
    // The test is "at most", so an empty list or a trailing comma still yields one empty item,
    // which is then refused: "A," ends with at equal to 2, the size. Items are expanded as
    // written, so "H,B,C" names H first.
    while (at <= letters.size()) {
        size_t comma = letters.find(',', at);
        const std::string item = letters.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // The cast matters because isupper is undefined for a negative char.
        const bool single = item.size() == 1 && std::isupper(static_cast<unsigned char>(item[0]));
        // A run must rise: "C-F" passes, while "F-C" and "C-C" are refused.
        const bool run = item.size() == 3 && item[1] == '-' && std::isupper(static_cast<unsigned char>(item[0])) &&
                         std::isupper(static_cast<unsigned char>(item[2])) && item[0] < item[2];
        if (!single && !run)
            return false;
        // For a single letter the first and last characters are the same, so the loop runs once;
        // "C-F" gives C, D, E and F.
        for (char c = item[0]; c <= item.back(); ++c)
            out->push_back(Clip_File(prefix, number, c));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return true;
}

// One group "NNNN:letters".
bool Group_Files(const char *prefix, const std::string &group, std::vector<std::string> *out)
{
    // The shortest valid group has six characters, as in "0005:A". The size is tested first so
    // that the colon's place exists when it is read.
    if (group.size() < SM_CLIP_DIGITS + 2 || group[SM_CLIP_DIGITS] != ':')
        return false;
    const std::string number = group.substr(0, SM_CLIP_DIGITS);
    for (char c : number)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    // The extra one steps over the colon.
    return Group_Letters(prefix, number, group.substr(SM_CLIP_DIGITS + 1), out);
}

}  // namespace

const SquadMate_Voice *SquadMate_Voice_Table(unsigned int slot)
{
    // The slot is unsigned, so one comparison covers the whole range. The pointer leads into the
    // constant table; the caller must not free it.
    return slot < SQUADMATE_VOICES ? &kVoices[slot] : nullptr;
}

const char *SquadMate_Voice_Name(unsigned int slot)
{
    return slot < SQUADMATE_VOICES ? kVoices[slot].name : nullptr;
}

std::vector<std::string> SquadMate_Voice_Files(const char *prefix, const char *cell, bool *ok)
{
    std::vector<std::string> files;
    // Set at the start and cleared only on a fault, so a caller need not prepare it. It may be
    // null when the caller does not care.
    if (ok)
        *ok = true;
    // A null cell counts as an empty one: no files, and ok stays true.
    const std::string text = cell ? cell : "";
    size_t at = 0;
    // Here the test is "less than", so unlike the letter list a separator at the very end is
    // accepted and simply ends the loop.
    while (at < text.size()) {
        // The separator is the semicolon together with its space. Without the space,
        // "0001:A;0002:B" is taken as one group and refused for its letters.
        size_t end = text.find("; ", at);
        const std::string group = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // The faulty group itself may have added some names: "0005:A,b" leaves the clip for A in
        // the list before failing.
        if (!Group_Files(prefix, group, &files)) {
            if (ok)
                *ok = false;
            break;
        }
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    return files;
}

// Prefix and extension are cut off to form the key: DRX0005A.WAV has 12 characters, less 3 and 4
// leaves "0005A".
std::map<std::string, std::set<unsigned int>> SquadMate_Voice_Clips(const SquadMate_Voice &voice)
{
    std::map<std::string, std::set<unsigned int>> clips;
    const size_t prefix = std::strlen(voice.prefix);
    const size_t extension = std::strlen(".WAV");
    // A clip may serve several classes, hence the set: Drux's 0010B stands in cells 3, 8 and 10.
    // No ok is passed, so a faulty cell adds only what was read before its fault.
    for (unsigned int c = 0; c < SM_DIALOG_MAX; ++c)
        for (const std::string &f : SquadMate_Voice_Files(voice.prefix, voice.cells[c]))
            clips[f.substr(prefix, f.size() - prefix - extension)].insert(c);
    return clips;
}
