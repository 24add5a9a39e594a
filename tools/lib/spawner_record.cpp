/*
 * Flattens a spawner system into one run of bytes. Write_Spawner_Record puts the system's own
 * settings first, then a block for each kind and, through Write_Fountain, one for each fountain.
 * They append through one Spawner_Body_Writer, so the order of calls is the order in the record.
 * An empty name or script is left out whole, keyword included.
 */
#include "tools/lib/spawner_record.h"

#include <cstring>

namespace {

enum {
    SPAWNER_RECORD_END = 1,
    SPAWNER_RECORD_TRUE = 3,
    SPAWNER_RECORD_FALSE = 4,
    SPAWNER_RECORD_DEFINITION = 60,
    SPAWNER_RECORD_NAME = 62,
    SPAWNER_RECORD_OBJECT_TYPE = 63,
    SPAWNER_RECORD_POSITION = 64,
    SPAWNER_RECORD_ROTATION = 65,
    SPAWNER_RECORD_TEAM = 108,
    SPAWNER_RECORD_SCRIPT = 161,
    SPAWNER_RECORD_MAX_LIVING = 299,
    SPAWNER_RECORD_POP_LIMIT = 300,
    SPAWNER_RECORD_LOADABLE = 301,
    SPAWNER_RECORD_FOUNTAIN = 302,
    SPAWNER_RECORD_SPAWN_MODE = 303,
    SPAWNER_RECORD_MAX_OUTPUT = 304,
    SPAWNER_RECORD_BATCH_SIZE = 305,
    SPAWNER_RECORD_ACTIVE = 306,
    SPAWNER_RECORD_FLAGS = 308,
    SPAWNER_RECORD_LOAD_INDEX = 309,
    SPAWNER_RECORD_MIN_MAGIC = 350,
    SPAWNER_RECORD_MAX_MAGIC = 351,
    SPAWNER_RECORD_KILL_DISTANCE = 352,
};
// "No_Team" is 99; the team words follow it.
constexpr int SPAWNER_RECORD_NO_TEAM = 99;

struct Spawner_Body_Writer {
    std::vector<uint8_t> &out;

    void Int(int32_t v)
    {
        // Lowest byte first: 300 becomes 2C 01 00 00. The shift works on the unsigned form, so -1
        // gives four FF bytes.
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    void Float(float f)
    {
        int32_t bits;
        memcpy(&bits, &f, 4);
        Int(bits);
    }
    void String(const std::string &s)
    {
        // No length or padding is written: the zero alone ends the text, and the next keyword may
        // start at any offset.
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    void Pair(int32_t key, int32_t value)
    {
        Int(key);
        Int(value);
    }
    void Three(int32_t key, const float v[3])
    {
        Int(key);
        for (int i = 0; i < 3; ++i)
            Float(v[i]);
    }
};

int32_t Spawner_Record_Bool(bool on)
{
    // Truth values are keyword numbers, not 1 and 0; a 1 is the number that ends a block.
    return on ? SPAWNER_RECORD_TRUE : SPAWNER_RECORD_FALSE;
}

void Write_Fountain(Spawner_Body_Writer &w, const Spawner_Fountain_Record &f)
{
    w.Int(SPAWNER_RECORD_FOUNTAIN);
    if (!f.name.empty()) {
        w.Int(SPAWNER_RECORD_NAME);
        w.String(f.name);
    }
    // Team 0 is written as 99 and team 8 as 107; -1 omits the entry.
    if (f.team >= 0)
        w.Pair(SPAWNER_RECORD_TEAM, SPAWNER_RECORD_NO_TEAM + f.team);
    w.Three(SPAWNER_RECORD_POSITION, f.position);
    w.Three(SPAWNER_RECORD_ROTATION, f.rotation);
    if (!f.script.empty()) {
        w.Int(SPAWNER_RECORD_SCRIPT);
        w.String(f.script);
    }
    // A fountain omits a zero limit, while the system's own is written even when it is 0.
    if (f.max_living != 0)
        w.Pair(SPAWNER_RECORD_MAX_LIVING, f.max_living);
    w.Pair(SPAWNER_RECORD_SPAWN_MODE, f.spawn_mode);
    w.Pair(SPAWNER_RECORD_MAX_OUTPUT, f.max_output);
    w.Pair(SPAWNER_RECORD_BATCH_SIZE, f.batch_size);
    w.Pair(SPAWNER_RECORD_ACTIVE, Spawner_Record_Bool(f.active));
    w.Pair(SPAWNER_RECORD_FLAGS, static_cast<int32_t>(f.flags));
    w.Int(SPAWNER_RECORD_MIN_MAGIC);
    w.Float(f.min_magic);
    w.Int(SPAWNER_RECORD_MAX_MAGIC);
    w.Float(f.max_magic);
    w.Int(SPAWNER_RECORD_KILL_DISTANCE);
    w.Float(f.kill_distance);
    // The keyword repeats before each index, so an empty list writes nothing.
    for (int index : f.load_indices)
        w.Pair(SPAWNER_RECORD_LOAD_INDEX, index);
    w.Int(SPAWNER_RECORD_END);
}

} // namespace

std::vector<uint8_t> Write_Spawner_Record(const Spawner_System_Record &system)
{
    std::vector<uint8_t> out;
    Spawner_Body_Writer w{out};
    w.Pair(SPAWNER_RECORD_ACTIVE, Spawner_Record_Bool(system.active));
    w.Pair(SPAWNER_RECORD_MAX_LIVING, system.max_living);
    w.Pair(SPAWNER_RECORD_POP_LIMIT, system.pop_limit);
    for (const Spawner_Kind_Record &k : system.kinds) {
        w.Int(SPAWNER_RECORD_LOADABLE);
        w.Pair(SPAWNER_RECORD_DEFINITION, k.definition);
        w.Pair(SPAWNER_RECORD_OBJECT_TYPE, k.object_type);
        if (!k.script.empty()) {
            w.Int(SPAWNER_RECORD_SCRIPT);
            w.String(k.script);
        }
        w.Int(SPAWNER_RECORD_END);
    }
    for (const Spawner_Fountain_Record &f : system.fountains)
        Write_Fountain(w, f);
    // Closes the outer block after the inner ones have closed themselves. Without kinds or
    // fountains the body is three pairs and this number, 28 bytes.
    w.Int(SPAWNER_RECORD_END);
    return out;
}
