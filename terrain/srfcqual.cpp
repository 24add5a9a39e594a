/*
 * Keeps a table of ground surface kinds and answers which one lies under a world position. The
 * table is filled from a token text, from a checksummed binary block or from a stand-alone text
 * file, and two of these forms can also be written. The query functions at namespace level ask
 * Terrain for a surface number and use it as an index into SurfaceQualityTable; until both globals
 * are set they answer with null, default values or black. Each entry owns the reference to its
 * sound, which is obtained through Surface_Reserve_Sound, so that hook has to be installed before
 * a load if sounds are wanted.
 */
#include "terrain/srfcqual.h"

#include "terrain/terrain.h"
#include "util/byte_cursor.h"
#include "util/dp_crc32.h"
#include "util/lexical.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "util/fileio.h"

CMetaClass *(*Surface_Reserve_Sound)(const char *name) = nullptr;
TSurfaceQualityTable *SurfaceQualityTable = nullptr;

namespace {

// The text loaders match these spellings and the binary loader meets the same token numbers as
// 32-bit words. Save and SaveEntry write the spellings out again as literals, so a changed keyword
// must be changed there too.
const Lexical_Token_Table<int> Surface_Quality_Keywords[] = {
    {"}", SURFACE_END},
    {"{", SURFACE_OPEN},
    {"Surfaces", SURFACE_BLOCK},
    {"NumEntries:", SURFACE_NUM_ENTRIES},
    {"Index:", SURFACE_INDEX},
    {"Color:", SURFACE_COLOR},
    {"Name:", SURFACE_NAME},
    {"Friction:", SURFACE_FRICTION},
    {"Damage:", SURFACE_DAMAGE},
    {"MovementCost:", SURFACE_MOVEMENT_COST},
    {"DustColor:", SURFACE_DUST_COLOR},
    {"DustIndex:", SURFACE_DUST_INDEX},
    {"Flags:", SURFACE_FLAGS},
    {"WaveFile:", SURFACE_WAVE_FILE},
    {nullptr, 0},
};

// The state of a fresh entry, and the answer for a point that has no surface. The sound pointer
// must start as null, because Set_Sound and the destructor release whatever else they find there.
const TSurfaceInfo DEFAULT_INFO = {1.0f, 0, 0.0f, 0, {0, 0, 0}, nullptr, SURFACE_NO_DUST_COLOUR, 0};

// The first byte ends up lowest and the top byte stays 0: 16, 32, 48 give 0x302010.
uint32_t Colour_Word(const uint8_t c[3])
{
    return c[0] | c[1] << 8 | c[2] << 16;
}

// "a,b,c" into three bytes.
void Read_Triplet(const char *text, uint8_t out[3])
{
    // Numbers missing from the text stay 0, and the casts below keep the low byte: "10,300" gives
    // 10, 44, 0.
    int a = 0, b = 0, c = 0;
    sscanf(text, "%d,%d,%d", &a, &b, &c);
    out[0] = static_cast<uint8_t>(a), out[1] = static_cast<uint8_t>(b), out[2] = static_cast<uint8_t>(c);
}

// Drops the sound held so far before taking the new one, so loading over a filled entry does not
// leak a reference. Without the hook the entry ends up with no sound.
void Set_Sound(TSurfaceInfo &info, const char *name)
{
    if (info.waveSound)
        info.waveSound->Release();
    info.waveSound = Surface_Reserve_Sound ? Surface_Reserve_Sound(name) : nullptr;
}

}  // namespace

TSurfaceQualityTable::TSurfaceQualityTable(const char *name) : CMetaClass(name), count(0)
{
    for (TSurface &e : entries) {
        e.index = 0;
        memset(e.name, 0, sizeof e.name);
        memset(e.color, 0, sizeof e.color);
        e.info = DEFAULT_INFO;
    }
}

TSurfaceQualityTable::~TSurfaceQualityTable()
{
    // Goes over the whole array rather than the first `count` entries, since the loaders can fill
    // entries past the stated count.
    for (TSurface &e : entries)
        if (e.info.waveSound)
            e.info.waveSound->Release();
}

// A number of the text forms; an infinity or a NaN leaves the value as it was.
static void Read_Number(const char *text, float &out)
{
    // Narrowing comes before the test, so 1e39, which is finite as a double but not as a float, is
    // refused too. Text without a number reads as 0 and is stored.
    const float value = float(atof(text));
    if (std::isfinite(value))
        out = value;
}

// `count` comes from the NumEntries value, while entries are filled from the first slot on in the
// order of their names; the two are not compared. Loading again therefore overwrites the earlier
// entries in place.
bool TSurfaceQualityTable::Load(FILE *file)
{
    if (!file)
        return false;
    Lexical_Class<int> lexer(Surface_Quality_Keywords);
    char value[LEXICAL_STRING_SIZE];
    int next_entry = 0;
    // LoadEntry consumes the closing brace of the entry it reads, so this loop does not mistake it
    // for the end of the block.
    for (int token = lexer.Get_Token(file); token != SURFACE_END && token != 0; token = lexer.Get_Token(file)) {
        if (token == SURFACE_NUM_ENTRIES) {
            lexer.Get_String(file, value);
            // The table has room for so many and no more.
            const long n = strtol(value, nullptr, 10);
            count = static_cast<int32_t>(n < 0 ? 0 : n > SURFACE_TABLE_SIZE ? SURFACE_TABLE_SIZE : n);
        } else if (token == SURFACE_NAME) {
            lexer.Get_String(file, value);
            if (next_entry >= SURFACE_TABLE_SIZE)
                continue;   // an entry beyond the table is passed over
            TSurface &e = entries[next_entry++];
            snprintf(e.name, sizeof e.name, "%.31s", value);
            LoadEntry(file, &e);
        }
    }
    return true;
}

// Reads fields in any order up to the closing brace or a zero token. A field that is not named
// keeps its earlier value, and tokens such as the opening brace fall through to the default case.
bool TSurfaceQualityTable::LoadEntry(FILE *file, TSurface *e)
{
    if (!file || !e)
        return false;
    Lexical_Class<int> lexer(Surface_Quality_Keywords);
    char value[LEXICAL_STRING_SIZE];
    for (int token = lexer.Get_Token(file); token != SURFACE_END && token != 0; token = lexer.Get_Token(file)) {
        switch (token) {
        case SURFACE_INDEX: lexer.Get_String(file, value); e->index = atoi(value); break;
        case SURFACE_DAMAGE: lexer.Get_String(file, value); e->info.damage = atoi(value); break;
        case SURFACE_FLAGS: lexer.Get_String(file, value); e->info.flags = atoi(value); break;
        case SURFACE_FRICTION: lexer.Get_String(file, value); Read_Number(value, e->info.friction); break;
        case SURFACE_MOVEMENT_COST: lexer.Get_String(file, value); Read_Number(value, e->info.movementCost); break;
        case SURFACE_COLOR: lexer.Get_String(file, value); Read_Triplet(value, e->color); break;
        case SURFACE_DUST_COLOR:
            lexer.Get_String(file, value);
            Read_Triplet(value, e->info.dustColor);
            // The packed word repeats the three bytes, so it has to be rebuilt whenever they
            // change.
            e->info.dustColorWord = Colour_Word(e->info.dustColor);
            break;
        case SURFACE_DUST_INDEX: lexer.Get_String(file, value); e->info.dustIndex = uint8_t(atoi(value)); break;
        case SURFACE_WAVE_FILE: lexer.Get_String(file, value); Set_Sound(e->info, value); break;
        default: break;
        }
    }
    return true;
}

// Reads a checksum, a length and then tokens with their values. A block that fails the checks
// leaves both the table and the caller's cursor untouched; an accepted one moves the cursor past
// its stated length, even if the tokens end earlier.
bool TSurfaceQualityTable::Load(const char **cursor, const char *end)
{
    if (!cursor || !*cursor || end < *cursor)
        return false;
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(*cursor), static_cast<size_t>(end - *cursor));
    uint32_t checksum = 0, length = 0;
    // The length counts its own four bytes. A length of 20 means 16 bytes of tokens, and the
    // cursor moves by 24 in all, checksum included.
    if (!in.Read_U32(checksum) || !in.Read_U32(length) || length < 4 || length - 4 > in.Left())
        return false;
    // Steps back onto the length word, because the checksum covers it as well.
    const uint8_t *checked = in.Here() - 4;
    // dp_crc32 takes a signed int, so the length is limited before the cast.
    if (length > 0x7FFFFFFF || dp_crc32(checked, static_cast<int>(length)) != checksum)
        return false;
    // The block: the length word and the tokens after it.
    Byte_Cursor block(checked + 4, length - 4);
    TSurface *e = nullptr;
    int next_entry = 0;
    uint32_t token = 0;
    while (block.Read_U32(token)) {
        uint32_t v[3] = {0, 0, 0};
        float f = 0;
        // The same token closes an entry and the whole table; which one is meant depends on
        // whether an entry is open.
        if (token == SURFACE_END) {
            if (!e)
                break;
            e = nullptr;   // the end of an entry
            continue;
        }
        if (token == SURFACE_NUM_ENTRIES) {
            block.Read_U32(v[0]);
            count = static_cast<int32_t>(v[0] > SURFACE_TABLE_SIZE ? SURFACE_TABLE_SIZE : v[0]);
            continue;
        }
        // No text is read after this token: it just opens the next slot, and the entry's name
        // stays as it was.
        if (token == SURFACE_NAME) {
            e = next_entry < SURFACE_TABLE_SIZE ? &entries[next_entry++] : nullptr;
            continue;
        }
        // With no entry open, values must still be read to keep the cursor in step with the
        // tokens. They land in this throwaway entry.
        TSurface scratch;
        TSurface &t = e ? *e : scratch;
        switch (token) {
        case SURFACE_INDEX: block.Read_U32(v[0]); t.index = int32_t(v[0]); break;
        case SURFACE_COLOR:
            block.Read_U32(v[0]), block.Read_U32(v[1]), block.Read_U32(v[2]);
            for (int k = 0; k < 3; ++k)
                t.color[k] = uint8_t(v[k]);
            break;
        case SURFACE_FRICTION: block.Read_F32(f); t.info.friction = f; break;
        case SURFACE_DAMAGE: block.Read_U32(v[0]); t.info.damage = int32_t(v[0]); break;
        case SURFACE_FLAGS: block.Read_U32(v[0]); t.info.flags = int32_t(v[0]); break;
        case SURFACE_MOVEMENT_COST: block.Read_F32(f); t.info.movementCost = f; break;
        case SURFACE_WAVE_FILE: {
            char name[LEXICAL_STRING_SIZE];
            // The string is read before `e` is tested, so it is consumed in either case. Set_Sound
            // must not see the scratch entry, whose sound pointer was never set.
            if (block.Read_String(name, sizeof name - 1) && e)
                Set_Sound(e->info, name);
            break;
        }
        case SURFACE_DUST_COLOR:
            block.Read_U32(v[0]), block.Read_U32(v[1]), block.Read_U32(v[2]);
            for (int k = 0; k < 3; ++k)
                t.info.dustColor[k] = uint8_t(v[k]);
            t.info.dustColorWord = Colour_Word(t.info.dustColor);
            break;
        case SURFACE_DUST_INDEX: block.Read_U32(v[0]); t.info.dustIndex = uint8_t(v[0]); break;
        default: break;   // a token without a value
        }
    }
    *cursor = reinterpret_cast<const char *>(checked + length);
    return true;
}

// Writes the token text that Load(FILE *) reads, covering the first `count` entries.
bool TSurfaceQualityTable::Save(FILE *file)
{
    if (!file)
        return false;
    fprintf(file, "%s\n%s\n", "Surfaces", "{");
    fprintf(file, "\t%s\t%d\n\n", "NumEntries:", count);
    for (int i = 0; i < count; ++i)
        SaveEntry(file, &entries[i]);
    fprintf(file, "%s", "}");
    return true;
}

bool TSurfaceQualityTable::SaveEntry(FILE *file, TSurface *e)
{
    if (!file || !e)
        return false;
    fprintf(file, "\t%s\t%s\n\t%s\n", "Name:", e->name, "{");
    fprintf(file, "\t\t%s\t%d\n", "Index:", e->index);
    fprintf(file, "\t\t%s\t%d,%d,%d\n", "Color:", e->color[0], e->color[1], e->color[2]);
    fprintf(file, "\t\t%s\t%6.6f\n", "Friction:", e->info.friction);
    fprintf(file, "\t\t%s\t%d\n", "Damage:", e->info.damage);
    fprintf(file, "\t\t%s\t%6.6f\n", "MovementCost:", e->info.movementCost);
    fprintf(file, "\t\t%s\t%d\n", "Flags:", e->info.flags);
    // An entry without a sound gets no WaveFile line, so loading it does not call the hook.
    if (e->info.waveSound)
        fprintf(file, "\t\t%s\t\"%s\"\n", "WaveFile:", e->info.waveSound->Name ? e->info.waveSound->Name : "");
    fprintf(file, "\t\t%s\t%d,%d,%d\n", "DustColor:", e->info.dustColor[0], e->info.dustColor[1],
            e->info.dustColor[2]);
    fprintf(file, "\t\t%s\t%d\n", "DustIndex:", e->info.dustIndex);
    fprintf(file, "\t%s\n\n", "}");
    return true;
}

// Clamps instead of failing, so the result is never null and callers use it unchecked. With 5
// entries, 9 becomes 4 and -3 becomes 0. The lower bound is applied last: in an empty table the
// first step gives -1, and the second turns it into slot 0.
TSurface *TSurfaceQualityTable::operator[](int i)
{
    if (i >= count)
        i = count - 1;
    if (i < 0)
        i = 0;
    return &entries[i];
}

// Finds the first entry whose name matches exactly, case included. An unknown or null name gives
// null, unlike the lookup by number.
TSurface *TSurfaceQualityTable::operator[](const char *name)
{
    for (int i = 0; i < count && name; ++i)
        if (strcmp(entries[i].name, name) == 0)
            return &entries[i];
    return nullptr;
}

// Appends a copy under the next free number, whatever index `s` carries: with 3 entries it goes to
// slot 3 and gets index 3. Movement cost, flags and sound are not taken over. A copied sound
// pointer would need a reference of its own, since the destructor releases one per entry.
bool TSurfaceQualityTable::addEntry(TSurface *s)
{
    if (count + 1 > SURFACE_TABLE_LIMIT)
        return false;
    TSurface &e = entries[count];
    memcpy(e.name, s->name, sizeof e.name);
    e.name[sizeof e.name - 1] = '\0';
    memcpy(e.color, s->color, sizeof e.color);
    e.info.friction = s->info.friction;
    e.info.damage = s->info.damage;
    memcpy(e.info.dustColor, s->info.dustColor, sizeof e.info.dustColor);
    e.info.dustColorWord = s->info.dustColorWord;
    e.info.dustIndex = s->info.dustIndex;
    e.index = count++;
    return true;
}

// Appends one blank entry rather than resetting the table; with 3 entries present the new one is
// called "SURFACE3". A full table is left alone. Movement cost, flags and sound of the slot are
// not touched.
void TSurfaceQualityTable::DefaultTable()
{
    if (count + 1 > SURFACE_TABLE_LIMIT)
        return;
    TSurface &e = entries[count];
    snprintf(e.name, sizeof e.name, "%s%d", "SURFACE", count);
    e.index = count;
    e.info.friction = 0.0f;
    e.info.damage = 0;
    memset(e.color, 0, sizeof e.color);
    memset(e.info.dustColor, 0, sizeof e.info.dustColor);
    e.info.dustColorWord = SURFACE_NO_DUST_COLOUR;
    e.info.dustIndex = 0;
    ++count;
}

// The pointer leads into the table itself, so it is valid only as long as the table lives, and
// writing through it changes the surface everywhere.
TSurfaceInfo *Get_Surface_Info(double x, double z)
{
    if (!Terrain || !SurfaceQualityTable)
        return nullptr;
    return &(*SurfaceQualityTable)[Terrain->GetSurfaceQuality(float(x), float(z))]->info;
}

// Returns a copy, together with the floor's plane. The copy shares the table's sound pointer
// without a reference of its own, so the caller must not release it.
TSurfaceInfo Get_Surface_Info(double x, double y, double z, Plane_Class &plane)
{
    TSurfaceInfo info = DEFAULT_INFO;
    plane = Plane_Class(Vector_3D_Class(0.0, 1.0, 0.0));
    if (!Terrain || !SurfaceQualityTable)
        return info;
    const double floor = FindFloor_Ex(x, 0.0, z, plane);
    // A point counts as on the ground up to 0.1 above the floor, and also when below it. With the
    // floor at 2.0, a height of 2.05 gets the surface and 2.5 gets the defaults.
    if (y - floor > 0.1) {
        // FindFloor_Ex was handed `plane` to fill, so the upright plane is put back for a point in
        // the air.
        plane = Plane_Class(Vector_3D_Class(0.0, 1.0, 0.0));
        return info;
    }
    return (*SurfaceQualityTable)[Terrain->GetSurfaceQuality(float(x), float(z))]->info;
}

void Get_Surface_Color(double x, double, double z, unsigned char &c0, unsigned char &c1, unsigned char &c2)
{
    // Set before the early return, so the caller has defined colours even without a terrain.
    c0 = c1 = c2 = 0;
    if (!Terrain || !SurfaceQualityTable)
        return;
    const TSurface *e = (*SurfaceQualityTable)[Terrain->GetSurfaceQuality(float(x), float(z))];
    c0 = e->color[0], c1 = e->color[1], c2 = e->color[2];
}

// The stand-alone text file, named after the table. Nothing in the game
// reads or writes it; it keeps the index, colour, name, friction and damage.
int TSurfaceQualityTable::Save()
{
    FILE *file = fopen(Make_File_Name(Name ? Name : ""), "wt");
    if (!file)
        return 0;
    // Read_Stand_Alone_Entry expects exactly this sequence of lines, so the two must change
    // together.
    fprintf(file, "#SurfaceQuality\nNumEntries=%d\n\n", count);
    for (int i = 0; i < count; ++i) {
        const TSurface &e = entries[i];
        fprintf(file, "%d\nRGB=%d,%d,%d\n%s\n{\nFriction=%4.4f\nDamage=%d\n}\n\n", e.index, e.color[0], e.color[1],
                e.color[2], e.name, e.info.friction, e.info.damage);
    }
    // Buffered output may reach the disk only on closing, so a full disk can first show up here.
    return fclose(file) == 0;
}

namespace {

// The next line of the stand-alone file without its line end; false at the
// end of the file.
bool Srfcqual_Next_Line(FILE *file, char *line, int size)
{
    // A line longer than the buffer comes back in pieces, each looking like a line of its own.
    if (!fgets(line, size, file))
        return false;
    line[strcspn(line, "\r\n")] = '\0';
    return true;
}

// One entry of the stand-alone file: index, "RGB=", the name (which may be
// empty), "{", "Friction=", "Damage=", "}".
bool Read_Stand_Alone_Entry(FILE *file, TSurface &e)
{
    char line[LEXICAL_STRING_SIZE];
    do {
        if (!Srfcqual_Next_Line(file, line, sizeof line))
            return false;
    } while (!line[0]);   // the empty line between entries
    // Everything is parsed into locals first, so an entry that breaks off or does not match leaves
    // `e` unchanged.
    int index, c0, c1, c2, damage;
    float friction;
    char name[SURFACE_NAME_SIZE];
    if (sscanf(line, "%d", &index) != 1 || !Srfcqual_Next_Line(file, line, sizeof line) ||
        sscanf(line, "RGB=%d,%d,%d", &c0, &c1, &c2) != 3 || !Srfcqual_Next_Line(file, line, sizeof line))
        return false;
    // This line is taken as it stands, even when empty; blank lines are skipped only ahead of the
    // index.
    snprintf(name, sizeof name, "%.31s", line);
    if (!Srfcqual_Next_Line(file, line, sizeof line) || strcmp(line, "{") != 0 ||
        !Srfcqual_Next_Line(file, line, sizeof line) || sscanf(line, "Friction=%f", &friction) != 1 ||
        !std::isfinite(friction) || !Srfcqual_Next_Line(file, line, sizeof line) ||
        sscanf(line, "Damage=%d", &damage) != 1 || !Srfcqual_Next_Line(file, line, sizeof line) ||
        strcmp(line, "}") != 0)
        return false;
    // Fields that this format lacks, such as flags and dust, keep their values.
    e.index = index;
    e.color[0] = uint8_t(c0);
    e.color[1] = uint8_t(c1);
    e.color[2] = uint8_t(c2);
    memcpy(e.name, name, sizeof e.name);
    e.info.friction = friction;
    e.info.damage = damage;
    return true;
}

}  // namespace

// Returns nonzero only if all the wanted entries were read. A wrong heading leaves the table as it
// was.
int TSurfaceQualityTable::Load()
{
    FILE *file = fopen(Make_File_Name(Name ? Name : ""), "rt");
    if (!file)
        return 0;
    char line[LEXICAL_STRING_SIZE];
    bool ok = Srfcqual_Next_Line(file, line, sizeof line) && strncmp(line, "#SurfaceQuality", 15) == 0 &&
              Srfcqual_Next_Line(file, line, sizeof line) && strncmp(line, "NumEntries=", 11) == 0;
    if (ok) {
        const long wanted = strtol(line + 11, nullptr, 10);
        const int n = static_cast<int>(wanted < 0 ? 0 : wanted > SURFACE_TABLE_SIZE ? SURFACE_TABLE_SIZE : wanted);
        int read = 0;
        while (read < n && Read_Stand_Alone_Entry(file, entries[read]))
            ++read;
        ok = read == n;
        // Entries read before a bad one are kept: if 10 are announced and the fourth is malformed,
        // the count becomes 3 and the result is 0.
        count = read;
    }
    fclose(file);
    return ok;
}
