// ptlmake: writes the particle data files from their text sources.
//   ptlmake SOURCE_DIR DATA_DIR
// Every "*.ptx" file of SOURCE_DIR holds blocks, one per record:
//   particle NAME | emitter NAME | field NAME | effect NAME
//     key values...
//   end
// A table (colours, sizes, release rates, extents...) is given by keyframes
// "time:value" with times from 0 (birth) to 1 (end of life), linearly
// interpolated over the 256 entries. A line that starts with "low:", "med:"
// or "hi:" applies to that detail folder only (an override of the line of
// the same key). The records go to DATA_DIR/particle system/{low,med,hi}/,
// each named by its "file" line or by its name in lower case; every file is
// read back with the game's decoders, and every name an effect gives must
// be a record of its kind.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "dynamics/particle_data.h"
#include "util/byte_writer.h"

namespace {

// These are the folder names, the prefixes ReadSources accepts and the keys of Block::byDetail, so
// the three must stay in step.
const char *const DETAILS[] = {"low", "med", "hi"};

// One source line after its comment and detail prefix are taken off: the first word is the key,
// the rest are its words.
struct Line {
    std::string key;
    std::vector<std::string> words;
    int number;   // line number in its file
};

// A record as written in the source, before any detail is chosen. Lines without a prefix are in
// common, prefixed ones under their detail; LinesFor merges the two. The source file is kept for
// messages.
struct Block {
    std::string kind, name, source;
    std::vector<Line> common;
    std::map<std::string, std::vector<Line>> byDetail;
};

// Always returns false, so that a caller can report and give up in one statement.
bool Fail(const Block &b, const Line &l, const std::string &what)
{
    fprintf(stderr, "ptlmake: %s:%d: %s %s: %s\n", b.source.c_str(), l.number, b.kind.c_str(), b.name.c_str(),
            what.c_str());
    return false;
}

// The whole word must be a number: "1.5x" fails because strtof stops before the end. An empty word
// also ends at its terminator, so it needs a test of its own. out is written even on failure.
bool Number(const std::string &word, float &out)
{
    char *end = nullptr;
    out = strtof(word.c_str(), &end);
    return end && *end == 0 && !word.empty();
}

// Keyframes "t:v ..." into 256 entries.
bool Table(const std::vector<std::string> &words, float (&table)[PS_TABLE_SIZE])
{
    // Times may repeat but not go back. Two keys at one time make a step: "0:1 0.5:1 0.5:0 1:0"
    // gives 1 up to entry 127 and 0 from entry 128.
    std::vector<std::pair<float, float>> keys;
    for (const std::string &w : words) {
        size_t colon = w.find(':');
        float t, v;
        if (colon == std::string::npos || !Number(w.substr(0, colon), t) || !Number(w.substr(colon + 1), v))
            return false;
        if (t < 0 || t > 1 || (!keys.empty() && t < keys.back().first))
            return false;
        keys.push_back({t, v});
    }
    if (keys.empty())
        return false;
    for (int i = 0; i < PS_TABLE_SIZE; ++i) {
        // Dividing by 255 puts entry 0 at birth and entry 255 exactly at the end of life. With
        // "0:1 1:0", entry 51 is at time 0.2 and gets 0.8.
        const float t = i / 255.0f;
        // The last value holds after the last key and the first value before the first key, so a
        // single key fills the whole table.
        float v = keys.back().second;
        if (t <= keys.front().first) {
            v = keys.front().second;
        } else {
            // The first key at or after t closes the segment that holds t, which is why the keys
            // have to be in order.
            for (size_t k = 1; k < keys.size(); ++k) {
                if (t <= keys[k].first) {
                    const float span = keys[k].first - keys[k - 1].first;
                    const float f = span > 0 ? (t - keys[k - 1].first) / span : 1.0f;
                    v = keys[k - 1].second + f * (keys[k].second - keys[k - 1].second);
                    break;
                }
            }
        }
        table[i] = v;
    }
    return true;
}

// The number of words must match the number of targets exactly. Targets before a bad word have
// already been written, so a caller must drop the record on failure.
bool Floats(const std::vector<std::string> &words, std::vector<float *> out)
{
    if (words.size() != out.size())
        return false;
    for (size_t i = 0; i < out.size(); ++i)
        if (!Number(words[i], *out[i]))
            return false;
    return true;
}

// The text must be shorter than the field, which leaves room for a terminating zero. Clearing the
// rest first keeps bytes of an earlier name out of the record.
bool Name(const std::string &text, char (&field)[PS_NAME_SIZE])
{
    if (text.empty() || text.size() >= PS_NAME_SIZE)
        return false;
    memset(field, 0, sizeof field);
    memcpy(field, text.data(), text.size());
    return true;
}

// Runs of blanks between words in the source become one space, so block names compare equal
// however they were spaced.
std::string Joined(const std::vector<std::string> &words)
{
    std::string out;
    for (const std::string &w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// The block's lines for one detail: overrides replace common lines of the
// same key.
std::vector<Line> LinesFor(const Block &b, const std::string &detail)
{
    std::vector<Line> lines;
    auto over = b.byDetail.find(detail);
    for (const Line &l : b.common) {
        bool replaced = false;
        // One override removes every common line with its key, not just one. If an effect has
        // three common "emitter" lines and a single "low: emitter" line, the low version has that
        // one emitter.
        if (over != b.byDetail.end())
            for (const Line &o : over->second)
                replaced = replaced || o.key == l.key;
        if (!replaced)
            lines.push_back(l);
    }
    // Overrides come after the common lines that stay, and the Make functions apply lines in
    // order. A "low: extent" therefore also overwrites a common "extentx".
    if (over != b.byDetail.end())
        lines.insert(lines.end(), over->second.begin(), over->second.end());
    return lines;
}

// Combines the named flags into one value. An unknown word is reported here by name, and the
// caller then adds its own message for the whole line.
bool Flags(const Block &b, const Line &l, const std::map<std::string, uint32_t> &known, uint32_t &out)
{
    out = 0;
    for (const std::string &w : l.words) {
        auto f = known.find(w);
        if (f == known.end())
            return Fail(b, l, "unknown flag " + w);
        out |= f->second;
    }
    return true;
}

// Each word is a bit number, not a mask: "0 3" gives 1 + 8 = 9. Base 0 also accepts hexadecimal
// and octal numbers. Bits above 30 are refused as numbers; "wind" adds its own constant.
bool Mask(const Line &l, uint32_t &out)
{
    out = 0;
    for (const std::string &w : l.words) {
        if (w == "wind") {
            out |= PS_MASK_WIND;
            continue;
        }
        char *end = nullptr;
        unsigned long bit = strtoul(w.c_str(), &end, 0);
        if (!end || *end || bit > 30)
            return false;
        out |= 1u << bit;
    }
    return true;
}

// Starts from defaults and then applies the lines in order, so the last line for a target wins.
// The record is complete only when this returns true; WriteDetail encodes it only then.
bool MakeParticle(const Block &b, const std::vector<Line> &lines, tagpsPARTICLE_DATA &p)
{
    memset(static_cast<void *>(&p), 0, sizeof p);
    Name(b.name, p.name);
    p.frameCount = 1;
    p.du = p.dv = 1;
    p.animationSpeed = 1;
    // Without their own lines the colour, alpha and size tables are 1 for the whole life, while
    // life, drag and gravity stay at the zero from memset.
    for (float *t : {p.red, p.green, p.blue, p.alpha, p.size})
        for (int i = 0; i < PS_TABLE_SIZE; ++i)
            t[i] = 1;
    static const std::map<std::string, uint32_t> flags = {
        {"drag", PS_PARTICLE_DRAG}, {"gravity", PS_PARTICLE_GRAVITY}, {"additive", PS_PARTICLE_ADDITIVE}};
    for (const Line &l : lines) {
        bool ok = true;
        // The file name is FileName's business; the key is skipped here so that it does not count
        // as unknown.
        if (l.key == "file")
            continue;
        else if (l.key == "life")
            ok = Floats(l.words, {&p.lifeBase, &p.lifeRandom});
        else if (l.key == "flags")
            ok = Flags(b, l, flags, p.flags);
        else if (l.key == "drag")
            ok = Floats(l.words, {&p.drag});
        else if (l.key == "gravity")
            ok = Floats(l.words, {&p.gravity});
        else if (l.key == "texture")
            ok = l.words.size() == 1 && l.words[0].size() <= PS_TEXTURE_NAME_USED && Name(l.words[0], p.texture);
        else if (l.key == "frames") {
            // The words are the frame count and the width and height of one frame in texture
            // units. For "4 0.5 0.5" there are 2 frames across, so the corners are (0,0), (0.5,0),
            // (0,0.5) and (0.5,0.5). Adding 0.5 rounds the number across, so a width of 0.333
            // still gives 3.
            float n = 0;
            ok = Floats(l.words, {&n, &p.du, &p.dv}) && n >= 1 && n <= PS_MAX_FRAMES;
            p.frameCount = static_cast<int32_t>(n);
            // Frames side by side along u, rows down v.
            const int across = p.du > 0 ? static_cast<int>(1.0f / p.du + 0.5f) : 1;
            for (int i = 0; ok && i < p.frameCount; ++i)
                p.frames[i] = tagpsUV{(i % across) * p.du, (i / across) * p.dv};
        } else if (l.key == "kind") {
            float k = 0;
            ok = Floats(l.words, {&k}) && k >= 0 && k <= PS_RENDER_ANIMATED && k != 7;
            p.renderKind = static_cast<int32_t>(k);
        } else if (l.key == "mask")
            ok = Mask(l, p.fieldMask);
        else if (l.key == "animation")
            ok = Floats(l.words, {&p.animationSpeed});
        else if (l.key == "red")
            ok = Table(l.words, p.red);
        else if (l.key == "green")
            ok = Table(l.words, p.green);
        else if (l.key == "blue")
            ok = Table(l.words, p.blue);
        else if (l.key == "alpha")
            ok = Table(l.words, p.alpha);
        else if (l.key == "size")
            ok = Table(l.words, p.size);
        else
            return Fail(b, l, "unknown key " + l.key);
        if (!ok)
            return Fail(b, l, "bad values for " + l.key + ": " + Joined(l.words));
    }
    return true;
}

// Works like MakeParticle, with an emitter's keys and defaults. The size scale starts at 1 but the
// release table stays zero, so an emitter without a "release" line is written with zero rates.
bool MakeEmitter(const Block &b, const std::vector<Line> &lines, tagpsEMITTER_DATA &e)
{
    memset(static_cast<void *>(&e), 0, sizeof e);
    Name(b.name, e.name);
    e.maxParticles = 100;
    for (int i = 0; i < PS_TABLE_SIZE; ++i)
        e.sizeScale[i] = 1;
    static const std::map<std::string, uint32_t> flags = {
        {"inherit", PS_EMITTER_INHERIT}, {"loop", PS_EMITTER_LOOP}, {"gravity", PS_EMITTER_GRAVITY},
        {"drag", PS_EMITTER_DRAG}, {"free", 0x100}};
    static const std::map<std::string, int> shapes = {
        {"point", PS_SHAPE_POINT}, {"cone", PS_SHAPE_CONE}, {"hemisphere", PS_SHAPE_HEMISPHERE}};
    for (const Line &l : lines) {
        bool ok = true;
        if (l.key == "file")
            continue;
        else if (l.key == "life")
            ok = Floats(l.words, {&e.lifeBase, &e.lifeRandom});
        else if (l.key == "flags") {
            // The names share one value, but the record keeps them in two fields. The low byte
            // goes to flags; 0x100 lies just above it and serves only to carry "free" over to
            // flags2.
            uint32_t f = 0;
            ok = Flags(b, l, flags, f);
            e.flags = static_cast<uint8_t>(f & 0xFF);
            e.flags2 = (f & 0x100) ? PS_EMITTER_FREE_FLIGHT : 0;
        } else if (l.key == "shape") {
            // Exactly one known word is required. Anything else gives end(), which must not be
            // dereferenced, hence the test before the assignment.
            auto s = l.words.size() == 1 ? shapes.find(l.words[0]) : shapes.end();
            ok = s != shapes.end();
            if (ok)
                e.shape = s->second;
        } else if (l.key == "drag")
            ok = Floats(l.words, {&e.drag});
        else if (l.key == "max") {
            // Read as a float like the other values, so a fraction is cut off: 99.9 gives 99.
            float n = 0;
            ok = Floats(l.words, {&n}) && n >= 0 && n <= 100000;
            e.maxParticles = static_cast<uint32_t>(n);
        } else if (l.key == "speed")
            ok = Floats(l.words, {&e.speedBase, &e.speedRandom});
        else if (l.key == "cone")
            ok = Floats(l.words, {&e.coneAngle});
        else if (l.key == "radius")
            ok = Floats(l.words, {&e.radius});
        else if (l.key == "release")
            ok = Table(l.words, e.release);
        else if (l.key == "sizescale")
            ok = Table(l.words, e.sizeScale);
        else
            return Fail(b, l, "unknown key " + l.key);
        if (!ok)
            return Fail(b, l, "bad values for " + l.key + ": " + Joined(l.words));
    }
    return true;
}

// Fills a velocity field in the same way. Extents and strength start at 1, the offset at 0 and the
// mask at bit 0 alone.
bool MakeField(const Block &b, const std::vector<Line> &lines, tagpsVELOCITY_FIELD_DATA &f)
{
    memset(static_cast<void *>(&f), 0, sizeof f);
    Name(b.name, f.name);
    f.mask = 1;
    for (float *t : {f.extentX, f.extentY, f.extentZ, f.strength})
        for (int i = 0; i < PS_TABLE_SIZE; ++i)
            t[i] = 1;
    static const std::map<std::string, int> shapes = {{"shell", PS_FIELD_SHELL},
                                                      {"vortex", PS_FIELD_VORTEX},
                                                      {"toroid", PS_FIELD_TOROID},
                                                      {"turbulence", PS_FIELD_TURBULENCE}};
    for (const Line &l : lines) {
        bool ok = true;
        if (l.key == "file")
            continue;
        else if (l.key == "loop")
            f.flags |= PS_FIELD_LOOP;
        else if (l.key == "life")
            ok = Floats(l.words, {&f.life});
        else if (l.key == "shape") {
            // A missing "shape" line is no error: the shape then keeps the zero from memset.
            auto s = l.words.size() == 1 ? shapes.find(l.words[0]) : shapes.end();
            ok = s != shapes.end();
            if (ok)
                f.shape = s->second;
        } else if (l.key == "extent")
            ok = Table(l.words, f.extentX) && Table(l.words, f.extentY) && Table(l.words, f.extentZ);
        else if (l.key == "extentx")
            ok = Table(l.words, f.extentX);
        else if (l.key == "extenty")
            ok = Table(l.words, f.extentY);
        else if (l.key == "extentz")
            ok = Table(l.words, f.extentZ);
        else if (l.key == "offset")
            ok = Table(l.words, f.offsetY);
        else if (l.key == "strength")
            ok = Table(l.words, f.strength);
        else if (l.key == "mask")
            ok = Mask(l, f.mask);
        else
            return Fail(b, l, "unknown key " + l.key);
        if (!ok)
            return Fail(b, l, "bad values for " + l.key + ": " + Joined(l.words));
    }
    return true;
}

// emitter EMITTER PARTICLE [attach] [scale BASE RANDOM] [speed BASE RANDOM] [cone DEGREES]
bool EmitterEntry(const Block &b, const Line &l, tagpsPE_EMITTER_ENTRY &e)
{
    // Fields that no option sets keep the zeros MakeEffect put there; only the base scale gets
    // another default. The two names must come first, while the options may follow in any order.
    const std::vector<std::string> &w = l.words;
    if (w.size() < 2 || !Name(w[0], e.emitterName) || !Name(w[1], e.particleName))
        return Fail(b, l, "an emitter entry names an emitter and a particle");
    e.scaleBase = 1;
    // An option with values moves i past them. In "fire puff scale 2 0.5 attach", "scale" is word
    // 2 and takes words 3 and 4, so the loop goes on at "attach". An option with too few words
    // after it falls through to the error.
    for (size_t i = 2; i < w.size(); ++i) {
        bool ok = true;
        if (w[i] == "attach")
            e.attach = 1;
        else if (w[i] == "scale" && i + 2 < w.size() + 0)
            ok = Floats({w[i + 1], w[i + 2]}, {&e.scaleBase, &e.scaleRandom}), i += 2;
        else if (w[i] == "speed" && i + 2 < w.size())
            ok = Floats({w[i + 1], w[i + 2]}, {&e.speedBase, &e.speedRandom}), i += 2;
        else if (w[i] == "cone" && i + 1 < w.size())
            ok = Floats({w[i + 1]}, {&e.coneAngle}), i += 1;
        else
            ok = false;
        if (!ok)
            return Fail(b, l, "bad emitter entry: " + Joined(w));
    }
    return true;
}

// Each "emitter" or "field" line adds one entry in source order. Only the form of the names is
// checked here; whether such records exist is checked in WriteDetail, which knows all the blocks.
bool MakeEffect(const Block &b, const std::vector<Line> &lines, tagpsPE_DATA &e)
{
    memset(static_cast<void *>(&e), 0, sizeof e);
    Name(b.name, e.name);
    for (const Line &l : lines) {
        if (l.key == "file")
            continue;
        if (l.key == "emitter") {
            // The count is tested before it is used as an index and raised, so an entry too many
            // is refused before anything is written past the array.
            if (e.emitterCount >= PS_MAX_EFFECT_EMITTERS)
                return Fail(b, l, "more than 16 emitters");
            if (!EmitterEntry(b, l, e.emitters[e.emitterCount++]))
                return false;
        } else if (l.key == "field") {
            if (e.fieldCount >= PS_MAX_EFFECT_FIELDS)
                return Fail(b, l, "more than 4 fields");
            tagpsPE_FIELD_ENTRY &f = e.fields[e.fieldCount++];
            // The second word is optional; without it the scale stays 1.
            f.scale = 1;
            if (l.words.empty() || !Name(l.words[0], f.name) ||
                (l.words.size() == 2 && !Number(l.words[1], f.scale)) || l.words.size() > 2)
                return Fail(b, l, "bad field entry: " + Joined(l.words));
        } else {
            return Fail(b, l, "unknown key " + l.key);
        }
    }
    return true;
}

// Reads all sources into blocks and stops at the first error. It checks the layout of blocks, not
// their keys or values, which are left to the Make functions.
bool ReadSources(const std::string &dir, std::vector<Block> &blocks)
{
    DIR *d = opendir(dir.c_str());
    if (!d) {
        fprintf(stderr, "ptlmake: cannot read %s\n", dir.c_str());
        return false;
    }
    std::vector<std::string> files;
    while (dirent *entry = readdir(d)) {
        std::string n = entry->d_name;
        // The length test leaves out a file named just ".ptx".
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".ptx") == 0)
            files.push_back(n);
    }
    closedir(d);
    // readdir gives no fixed order; sorting makes the blocks, and with them the first error
    // reported, the same on every run.
    std::sort(files.begin(), files.end());
    for (const std::string &file : files) {
        std::ifstream in(dir + "/" + file);
        std::string text;
        // Points into blocks while a block is being read. That holds because blocks grows only
        // when no block is open, so the vector cannot move under the pointer.
        Block *open = nullptr;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            // A "#" starts a comment anywhere in the line, so names and values cannot contain one.
            size_t hash = text.find('#');
            if (hash != std::string::npos)
                text.erase(hash);
            std::istringstream words(text);
            std::string key;
            if (!(words >> key))
                continue;
            std::string detail;
            // The prefix must be a word of its own: "low: size 0:1" is an override, but "low:size"
            // is taken as a key. Keyframes such as "0:1" are not affected, since only the first
            // word is looked at.
            if (key.back() == ':') {
                detail = key.substr(0, key.size() - 1);
                if (detail != "low" && detail != "med" && detail != "hi") {
                    fprintf(stderr, "ptlmake: %s:%d: unknown detail %s\n", file.c_str(), number, detail.c_str());
                    return false;
                }
                // A prefix with nothing after it is skipped like an empty line.
                if (!(words >> key))
                    continue;
            }
            Line line{key, {}, number};
            for (std::string w; words >> w;)
                line.words.push_back(w);
            // Outside a block only a header is accepted, so a stray key or a second "end" is an
            // error.
            if (!open) {
                if ((key != "particle" && key != "emitter" && key != "field" && key != "effect") || line.words.empty()) {
                    fprintf(stderr, "ptlmake: %s:%d: a block starts with its kind and name\n", file.c_str(), number);
                    return false;
                }
                blocks.push_back(Block{key, Joined(line.words), file, {}, {}});
                open = &blocks.back();
            } else if (key == "end") {
                open = nullptr;
            } else if (detail.empty()) {
                open->common.push_back(line);
            } else {
                open->byDetail[detail].push_back(line);
            }
        }
        // Tested for each file, so a block cannot run on into the next one.
        if (open) {
            fprintf(stderr, "ptlmake: %s: block %s has no end\n", file.c_str(), open->name.c_str());
            return false;
        }
    }
    return true;
}

// A "file" line gives the whole name, extension included. Otherwise a particle "Blue Smoke"
// becomes "blue_smoke.ptl". Only common lines are searched, so a record has the same file name in
// all three folders.
std::string FileName(const Block &b, const char *extension)
{
    for (const Line &l : b.common)
        if (l.key == "file" && l.words.size() == 1)
            return l.words[0];
    std::string n;
    for (char c : b.name)
        n += c == ' ' ? '_' : static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return n + extension;
}

bool WriteChecked(const std::string &path, const uint8_t *bytes, size_t size,
                  bool (*check)(const uint8_t *, const uint8_t *, size_t))
{
    // The data is written, then read again from disk through a new stream, so the check sees what
    // the file really holds.
    std::vector<uint8_t> data(bytes, bytes + size);
    if (!Write_Bytes(path.c_str(), data)) {
        fprintf(stderr, "ptlmake: cannot write %s\n", path.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length is compared first because check reads size bytes from the buffer.
    if (back.size() != size || !check(back.data(), bytes, size)) {
        fprintf(stderr, "ptlmake: %s does not read back\n", path.c_str());
        return false;
    }
    return true;
}

// Decoded by the game and encoded again, the file gives the same bytes.
template <class Record>
bool RoundTrip(const uint8_t *file, const uint8_t *, size_t size, bool (*decode)(const uint8_t *, size_t, Record &),
               void (*encode)(const Record &, uint8_t *))
{
    // Compares the file with its own re-encoding, so a value that the decoder refuses or that does
    // not survive both steps shows up here. The written bytes are not needed for this. encode must
    // fill exactly size bytes.
    Record r;
    std::vector<uint8_t> again(size);
    if (!decode(file, size, r))
        return false;
    encode(r, again.data());
    return memcmp(again.data(), file, size) == 0;
}

// This and the next three fix the record type and its decode and encode pair, giving WriteChecked
// a plain function pointer.
bool CheckParticle(const uint8_t *f, const uint8_t *w, size_t s)
{
    return RoundTrip<tagpsPARTICLE_DATA>(f, w, s, psDecodeParticleData, psEncodeParticleData);
}
bool CheckEmitter(const uint8_t *f, const uint8_t *w, size_t s)
{
    return RoundTrip<tagpsEMITTER_DATA>(f, w, s, psDecodeEmitterData, psEncodeEmitterData);
}
bool CheckField(const uint8_t *f, const uint8_t *w, size_t s)
{
    return RoundTrip<tagpsVELOCITY_FIELD_DATA>(f, w, s, psDecodeVelocityFieldData, psEncodeVelocityFieldData);
}
bool CheckEffect(const uint8_t *f, const uint8_t *w, size_t s)
{
    return RoundTrip<tagpsPE_DATA>(f, w, s, psDecodeEffectData, psEncodeEffectData);
}

// Builds, encodes and checks every block for one detail, and stops at the first failure with the
// files so far left in place. folder must end in "/", since file names are added directly to it.
bool WriteDetail(const std::vector<Block> &blocks, const std::string &folder, const char *detail)
{
    std::map<std::string, std::set<std::string>> names;
    std::set<std::string> files;
    // Names are gathered before any record is built, so an effect may use records that come later
    // or from another source file.
    for (const Block &b : blocks)
        names[b.kind].insert(b.name);
    for (const Block &b : blocks) {
        const std::vector<Line> lines = LinesFor(b, detail);
        std::string file;
        bool ok = false;
        if (b.kind == "particle") {
            tagpsPARTICLE_DATA p;
            file = FileName(b, ".ptl");
            uint8_t bytes[sizeof p];
            // The comma expression puts the encoder, which returns nothing, into the chain: it
            // runs only after the record was built, and writing only after that.
            ok = MakeParticle(b, lines, p) && (psEncodeParticleData(p, bytes), true) &&
                 WriteChecked(folder + file, bytes, sizeof bytes, CheckParticle);
        } else if (b.kind == "emitter") {
            tagpsEMITTER_DATA e;
            file = FileName(b, ".emt");
            uint8_t bytes[sizeof e];
            ok = MakeEmitter(b, lines, e) && (psEncodeEmitterData(e, bytes), true) &&
                 WriteChecked(folder + file, bytes, sizeof bytes, CheckEmitter);
        } else if (b.kind == "field") {
            tagpsVELOCITY_FIELD_DATA f;
            file = FileName(b, ".vf");
            uint8_t bytes[sizeof f];
            ok = MakeField(b, lines, f) && (psEncodeVelocityFieldData(f, bytes), true) &&
                 WriteChecked(folder + file, bytes, sizeof bytes, CheckField);
        } else {
            // Static, so one record is shared by all effects; it depends on MakeEffect clearing it
            // at the start.
            static tagpsPE_DATA e;
            file = FileName(b, ".ped");
            uint8_t bytes[PS_EFFECT_FILE_SIZE];
            ok = MakeEffect(b, lines, e);
            // Names are compared exactly, including case, and within their kind: a particle's name
            // does not satisfy an emitter reference. Using the lines of this detail, it also
            // covers names that only an override gives.
            for (int i = 0; ok && i < e.emitterCount; ++i) {
                if (!names["emitter"].count(e.emitters[i].emitterName) ||
                    !names["particle"].count(e.emitters[i].particleName)) {
                    fprintf(stderr, "ptlmake: effect %s names an unknown emitter or particle\n", b.name.c_str());
                    ok = false;
                }
            }
            for (int i = 0; ok && i < e.fieldCount; ++i) {
                if (!names["field"].count(e.fields[i].name)) {
                    fprintf(stderr, "ptlmake: effect %s names an unknown field\n", b.name.c_str());
                    ok = false;
                }
            }
            if (ok) {
                psEncodeEffectData(e, bytes);
                ok = WriteChecked(folder + file, bytes, sizeof bytes, CheckEffect);
            }
        }
        if (!ok)
            return false;
        // Different names can lead to one file: particles "Blue Smoke" and "blue_smoke" both give
        // "blue_smoke.ptl". The default extensions keep records of different kinds apart.
        if (!files.insert(file).second) {
            fprintf(stderr, "ptlmake: two records write %s\n", file.c_str());
            return false;
        }
    }
    return true;
}

// A record dropped from the sources leaves no file behind.
void EmptyFolder(const std::string &folder)
{
    // A folder that cannot be opened is treated as empty; a real problem then shows when the first
    // file is written.
    DIR *d = opendir(folder.c_str());
    if (!d)
        return;
    // The names are collected first and removed after closedir, because changing a folder while
    // readdir walks it may or may not affect what it returns. Files with other extensions are left
    // alone.
    std::vector<std::string> old;
    while (dirent *entry = readdir(d)) {
        std::string n = entry->d_name;
        for (const char *ext : {".ptl", ".emt", ".vf", ".ped"}) {
            const size_t e = strlen(ext);
            if (n.size() > e && n.compare(n.size() - e, e, ext) == 0)
                old.push_back(folder + n);
        }
    }
    closedir(d);
    for (const std::string &f : old)
        remove(f.c_str());
}

}   // namespace

// Returns 2 for wrong usage and 1 for any failure in the sources or the output.
int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: ptlmake SOURCE_DIR DATA_DIR\n");
        return 2;
    }
    std::vector<Block> blocks;
    // All sources are read before the output is touched, so an error in their layout leaves the
    // existing data as it was.
    if (!ReadSources(argv[1], blocks))
        return 1;
    const std::string root = std::string(argv[2]) + "/particle system/";
    // mkdir makes one level at a time, so the order matters and the parent of DATA_DIR must exist.
    // The results are not tested, since on a second run the folders are already there.
    mkdir(argv[2], 0755);
    mkdir(root.c_str(), 0755);
    for (const char *detail : DETAILS) {
        const std::string folder = root + detail + "/";
        mkdir(folder.c_str(), 0755);
        // Emptying has to come before writing. If a record fails, earlier folders are complete,
        // this one holds the records written so far, and later ones keep their old files.
        EmptyFolder(folder);
        if (!WriteDetail(blocks, folder, detail))
            return 1;
    }
    printf("ptlmake: %zu records in each of low, med, hi\n", blocks.size());
    return 0;
}
