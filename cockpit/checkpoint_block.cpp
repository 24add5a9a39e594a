/*
 * Converts a checkpoint table to a flat byte block and back, and builds the same table from lines
 * of text. The writer emits the count, the selected index and then the slots in index order, used
 * or not; the reader takes the fields in exactly that order, since the block carries no tags or
 * version. A change to one side therefore has to be made to the other. Reads go through a cursor
 * that remembers its first failure, so a run of fields is tested once at its end.
 */
#include "cockpit/checkpoint_block.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "host/mt7_log.h"

namespace {

constexpr uint32_t CP_NO_TABLE = 0;
// Colour, active, used, state and radius: five words before the name.
constexpr size_t CP_RECORD_WORDS = 5;

// Shifting, not copying memory, fixes the byte order whatever the host's: 0x11223344 goes out as
// 44 33 22 11.
void CP_Put_U32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void CP_Put_U64(std::vector<uint8_t> &out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void CP_Put_Text(std::vector<uint8_t> &out, const std::string &text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// A bounded reader: every read checks what is left and fails for good once
// one runs past the end.
struct CP_Block_Reader {
    const uint8_t *bytes;
    size_t available;
    size_t at = 0;
    bool ok = true;

    bool Need(size_t n)
    {
        // The subtraction cannot wrap, because at moves only over bytes already found to be there.
        // Once ok is false nothing sets it back, so later reads fail too, even when they would
        // fit.
        if (ok && available - at < n)
            ok = false;
        return ok;
    }
    uint32_t U32()
    {
        if (!Need(4))
            return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
        at += 4;
        return v;
    }
    double F64()
    {
        if (!Need(8))
            return 0;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
        at += 8;
        double d;
        memcpy(&d, &v, sizeof d);
        return d;
    }
    std::string Text()
    {
        if (!ok)
            return std::string();
        const void *end = memchr(bytes + at, 0, available - at);
        if (!end) {
            ok = false;
            return std::string();
        }
        const size_t n = static_cast<size_t>(static_cast<const uint8_t *>(end) - (bytes + at));
        std::string text(reinterpret_cast<const char *>(bytes + at), n);
        // Steps over the terminator as well: "AB" and its zero give n = 2 and move at by 3.
        at += n + 1;
        return text;
    }
};

void CP_Read_Record(CP_Block_Reader &in, Checkpoint_Record &r)
{
    r.color = in.U32();
    r.active = in.U32() != 0;
    r.used = in.U32() != 0;
    r.state = static_cast<int32_t>(in.U32());
    const uint32_t radius = in.U32();
    memcpy(&r.radius, &radius, sizeof r.radius);
    r.name = in.Text();
    r.script = in.Text();
    for (double &c : r.position)
        c = in.F64();
}

bool CP_Parse_Slot(std::istringstream &words, Checkpoint_Block &out)
{
    int index = -1;
    // Filled apart from out and stored only when the line has parsed, so a malformed line leaves
    // the slot as it was. A repeated index replaces the earlier record.
    Checkpoint_Record r;
    unsigned long color = 0;
    int active = 0, used = 0;
    std::string colorText, name, script;
    if (!(words >> index >> colorText >> active >> used >> r.state >> r.radius >> r.position[0] >> r.position[1] >>
          r.position[2] >> name) ||
        index < 0 || index >= MAX_CHECK_POINTS)
        return false;
    char *end = nullptr;
    // Base 0 takes decimal, 0x hex and leading-zero octal; a character left over, as in 12z,
    // refuses the line.
    color = strtoul(colorText.c_str(), &end, 0);
    if (!end || *end)
        return false;
    words >> script;
    r.color = static_cast<uint32_t>(color);
    r.active = active != 0;
    r.used = used != 0;
    r.name = name == "-" ? std::string() : name;
    r.script = script;
    out.slots[index] = r;
    out.hasTable = true;
    return true;
}

}   // namespace

void Write_Checkpoint_Block(const Checkpoint_Block &block, std::vector<uint8_t> &out)
{
    if (!block.hasTable) {
        CP_Put_U32(out, CP_NO_TABLE);
        return;
    }
    // With a table all slots are written, free ones too, so a record's place gives its index. A
    // slot with no name or script takes 20 + 1 + 1 + 24 = 46 bytes, and a block of such slots 8 +
    // 26 * 46 = 1204.
    CP_Put_U32(out, MAX_CHECK_POINTS);
    CP_Put_U32(out, block.selected);
    for (const Checkpoint_Record &r : block.slots) {
        uint32_t radius;
        memcpy(&radius, &r.radius, sizeof radius);
        const uint32_t words[CP_RECORD_WORDS] = {r.color, r.active ? 1u : 0u, r.used ? 1u : 0u,
                                              static_cast<uint32_t>(r.state), radius};
        for (uint32_t w : words)
            CP_Put_U32(out, w);
        CP_Put_Text(out, r.name);
        CP_Put_Text(out, r.script);
        for (double c : r.position) {
            uint64_t bits;
            memcpy(&bits, &c, sizeof bits);
            CP_Put_U64(out, bits);
        }
    }
}

long Read_Checkpoint_Block(const uint8_t *bytes, size_t available, Checkpoint_Block &out)
{
    // A null pointer counts as zero bytes, so the first read fails before anything is
    // dereferenced.
    CP_Block_Reader in{bytes, bytes ? available : 0};
    const uint32_t count = in.U32();
    if (!in.ok) {
        mt7_log(MT7_LOG_ERROR, "checkpoints: block shorter than its count");
        return -1;
    }
    if (count == CP_NO_TABLE) {
        out.hasTable = false;
        return static_cast<long>(in.at);
    }
    if (count != MAX_CHECK_POINTS) {
        mt7_log(MT7_LOG_ERROR, "checkpoints: %u records where %d are kept, block refused", count, MAX_CHECK_POINTS);
        return -1;
    }
    out.hasTable = true;
    out.selected = in.U32();
    // Records are not tested one by one: after a short read the rest fill with zeros and empty
    // strings, and the test below refuses the lot.
    for (Checkpoint_Record &r : out.slots)
        CP_Read_Record(in, r);
    if (!in.ok) {
        mt7_log(MT7_LOG_ERROR, "checkpoints: block short or a name unterminated, refused");
        return -1;
    }
    if (out.selected >= static_cast<uint32_t>(MAX_CHECK_POINTS)) {
        mt7_log(MT7_LOG_ERROR, "checkpoints: checkpoint %u selected where %d are kept, block refused", out.selected,
                MAX_CHECK_POINTS);
        return -1;
    }
    return static_cast<long>(in.at);
}

bool Parse_Checkpoint_Text(const std::string &text, Checkpoint_Block &out)
{
    // Clears out first, so nothing of an earlier table survives, even when a line is refused
    // later.
    out = Checkpoint_Block();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword))
            continue;
        bool ok = false;
        if (keyword == "selected")
            ok = static_cast<bool>(words >> out.selected) && out.selected < static_cast<uint32_t>(MAX_CHECK_POINTS);
        else if (keyword == "slot")
            ok = CP_Parse_Slot(words, out);
        if (!ok) {
            mt7_log(MT7_LOG_ERROR, "checkpoints: line %d malformed", number);
            return false;
        }
    }
    return true;
}
