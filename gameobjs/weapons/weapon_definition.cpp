// The weapon definition's two readers: the text file (CWeapon::Load()) and
// the tokenised record of the master list and binary worlds
// (CWeapon::Load(char *)), which carry the same keywords. Both fill the
// weapon through one set of keyword setters, check the same limits, and end
// by mounting the weapon. A definition in error is logged and answered
// false; the caller builds no weapon from it.
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gameobjs/entity/entity.h"
#include "gameobjs/weapons/damage.h"
#include "gameobjs/weapons/weapon.h"
#include "host/mt7_log.h"
#include "host/win32.h"
#include "util/byte_cursor.h"
#include "util/dp_crc32.h"
#include "util/state_keywords.h"

namespace {

// The keyword tokens of a weapon definition.
enum : int32_t {
    // These numbers are matched against the words stored in tokenised records as well as the
    // lexer's tokens, so renumbering one makes existing records read wrongly.
    WT_HEADER = 109,
    WT_GEOMETRY_FILE = 110,
    WT_ALTERNATE_GEOMETRY = 111,
    WT_ALG = 112,
    WT_BULLET_GEOMETRY = 113,
    WT_POF = 114,
    // The four sound tokens must stay consecutive and in this order, because Word() turns them
    // into an index of soundNames: WT_DAMAGED_SOUND gives 118 - 115 = 3, the last slot.
    WT_FIRING_SOUND = 115,
    WT_BULLET_SOUND = 116,
    WT_EMPTY_SOUND = 117,
    WT_DAMAGED_SOUND = 118,
    WT_NEXT_ROUND_TIME = 119,
    WT_BULLET_VELOCITY = 120,
    WT_MIN_RANGE = 121,
    WT_MAX_RANGE = 122,
    WT_BURST = 123,
    WT_NEXT_BURST = 124,
    WT_AMMUNITION = 125,
    WT_RETICLE = 126,
    WT_WEAPON_NAME = 127,
    WT_TWO_HANDED = 128,
    WT_MELEE = 129,
    WT_GRENADE = 130,
    WT_SMOKE_GRENADE = 131,
    WT_HAYWIRE_GRENADE = 132,
    WT_DAMAGES = 173,
    WT_COLLATERAL_RADIUS = 316,
    WT_MORTAR_ANGLE = 338,
    WT_REMOTE_GRENADE = 345,
    WT_TRAIL_EFFECT = 348,
    WT_FLASH_EFFECT = 349,
    WT_AUTO_BURST = 365,
};

// The operand that follows a header keyword. VALUE_NONE is a known keyword that stands alone;
// VALUE_UNKNOWN is a word both readers ignore without an error.
enum Value_Kind { VALUE_NONE, VALUE_WORD, VALUE_FLOAT, VALUE_INT, VALUE_RETICLE, VALUE_UNKNOWN };

// Both readers ask this table how to read an operand, which keeps the two forms in step. A new
// keyword needs an entry here and a case in the matching setter; without the entry it is ignored,
// and its operand is then read as the next keyword.
Value_Kind Header_Value(int32_t token)
{
    switch (token) {
    case WT_POF:
    case WT_FIRING_SOUND:
    case WT_BULLET_SOUND:
    case WT_EMPTY_SOUND:
    case WT_DAMAGED_SOUND:
    case WT_WEAPON_NAME: return VALUE_WORD;
    case WT_NEXT_ROUND_TIME:
    case WT_BULLET_VELOCITY:
    case WT_MIN_RANGE:
    case WT_MAX_RANGE:
    case WT_NEXT_BURST:
    case WT_DAMAGES:
    case WT_COLLATERAL_RADIUS:
    case WT_MORTAR_ANGLE: return VALUE_FLOAT;
    case WT_BURST:
    case WT_AMMUNITION:
    case WT_TRAIL_EFFECT:
    case WT_FLASH_EFFECT:
    case WT_AUTO_BURST: return VALUE_INT;
    case WT_RETICLE: return VALUE_RETICLE;
    case WT_TWO_HANDED:
    case WT_MELEE:
    case WT_GRENADE:
    case WT_SMOKE_GRENADE:
    case WT_HAYWIRE_GRENADE:
    case WT_REMOTE_GRENADE: return VALUE_NONE;
    default: return VALUE_UNKNOWN;
    }
}

// Room for a name longer than any limit, so that one too long is seen.
const int READ_NAME_SIZE = 512;
// A trail code: row (code / 10) of the trail table, variant (code % 10).
const unsigned TRAIL_ROWS = 8, TRAIL_VARIANTS = 3;
// The damage word holds its amount in tenths, while a definition gives whole figures with a
// fraction.
const float DAMAGE_TENTHS = 10.0f;

// The aiming joint's steps and limits by reader and owner: a text
// definition turns fast and, for an AI pilot, within a quarter turn.
const float TEXT_STEP = 10.0f, BUFFER_STEP = 1.0f;
// In radians, a hair under pi.
const float FULL_LIMIT = 3.141592264175415f;
// A hair under pi / 4, so 45 degrees.
const float AI_LIMIT = 0.7853980660438538f;

// float -> int toward zero, held within int's range (a NaN gives 0).
int32_t Truncate(float v)
{
    // A NaN is the one value unequal to itself. It would pass both range tests below and reach the
    // cast, whose result is undefined for it.
    if (!(v == v))
        return 0;
    // As a float INT32_MAX rounds up to 2147483648, which no longer fits an int, so the test has
    // to be >= and not >. The next smaller float, 2147483520, converts exactly.
    if (v >= static_cast<float>(INT32_MAX))
        return INT32_MAX;
    if (v <= static_cast<float>(INT32_MIN))
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

}   // namespace

// The setters both forms share and the definition's error state.
struct Weapon_Definition_Reader {
    // The setters write straight into this weapon as the keywords are read, so a definition that
    // fails halfway leaves the fields set so far changed.
    CWeapon &w;
    const char *source;
    // Nothing resets this once it is set. The reading loops test it to stop at the first error,
    // and Finish() refuses to mount the weapon.
    bool failed = false;
    int geometrySections = 0;

    // Only records the error; the caller still has to return by itself. `detail` is joined to
    // `what` without a space, so it brings its own.
    void Fail(const char *what, const char *detail = "")
    {
        mt7_log(MT7_LOG_ERROR, "weapon definition %s: %s%s", source, what, detail);
        failed = true;
    }

    // A name within `limit` characters into `out` (limit + 1 bytes).
    void Name(const char *text, char *out, size_t limit, const char *what)
    {
        const size_t length = strlen(text);
        // `limit` leaves out the terminating zero. The weapon name has 8 bytes and a limit of 7:
        // seven characters copy 8 bytes, while eight fail and leave the field as it was.
        if (length > limit) {
            Fail(what, " is too long");
            return;
        }
        memcpy(out, text, length + 1);
    }

    void Word(int32_t token, const char *text)
    {
        switch (token) {
        case WT_POF: Name(text, w.pofName, WEAPON_NODE_NAME_SIZE - 1, "the firing node name"); break;
        case WT_FIRING_SOUND:
        case WT_BULLET_SOUND:
        case WT_EMPTY_SOUND:
        case WT_DAMAGED_SOUND:
            Name(text, w.soundNames[token - WT_FIRING_SOUND], WEAPON_FILE_NAME_SIZE - 1, "a sound name");
            break;
        case WT_WEAPON_NAME:
            Name(text, w.weaponName, WEAPON_DISPLAY_NAME_SIZE - 1, "the weapon name");
            break;
        default: break;
        }
    }

    // `buffer` is true for the tokenised form and matters to the round time only.
    void Float(int32_t token, float v, bool buffer)
    {
        switch (token) {
        case WT_NEXT_ROUND_TIME:
            w.timeBetweenRounds = v;
            // A record's weapon is ready to fire in its first frame.
            if (buffer)
                w.sinceLastRound = v;
            break;
        case WT_BULLET_VELOCITY: w.speed = v; break;
        case WT_MIN_RANGE: w.minRange = v; break;
        case WT_MAX_RANGE: w.maxRange = v; break;
        case WT_NEXT_BURST: w.burstInterval = v; break;
        case WT_DAMAGES: {
            // The whole word anew: kind bits set before are lost. A negative
            // figure deals nothing (it must not wrap to a huge amount).
            const double tenths = Truncate(v * DAMAGE_TENTHS);
            // The fraction beyond a tenth is dropped: 12.34 becomes 123.4 and is stored as 123
            // tenths.
            w.SetHitPoints(Damage_Set_Amount(Damage_From_Word(0), tenths));
            break;
        }
        // Adds one bit to the damage word and leaves its amount alone; a radius of zero or less
        // changes nothing. As WT_DAMAGES rebuilds the word, the bit lasts only when the radius
        // comes after the damage figure.
        case WT_COLLATERAL_RADIUS:
            if (v > 0) {
                w.collateralRadius = v;
                w.SetHitPoints(Damage_From_Word(Damage_Word(w.GetHitPoints()) | DAMAGE_COLLATERAL));
            }
            break;
        case WT_MORTAR_ANGLE: w.mortarAngle = v; break;
        default: break;
        }
    }

    void Int(int32_t token, int32_t v)
    {
        switch (token) {
        case WT_BURST: w.burst = v; break;
        // A fresh weapon starts with its full load, so one figure sets both the count and its
        // maximum.
        case WT_AMMUNITION: w.ammo = w.maxAmmo = v; break;
        case WT_TRAIL_EFFECT: {
            // Taken as unsigned, a negative code becomes huge and fails the row test, which leaves
            // -1 as the one negative accepted, for no trail. Code 72 is row 7, variant 2 and
            // valid; 73 fails on its variant and 80 on its row. A bad code costs the weapon its
            // trail but does not fail the definition.
            const uint32_t code = static_cast<uint32_t>(v);
            const bool valid = v == -1 || (code / 10 < TRAIL_ROWS && code % 10 < TRAIL_VARIANTS);
            if (!valid)
                mt7_log(MT7_LOG_ERROR, "weapon definition %s: trail code %d names no trail; none used", source, v);
            w.trailEffect = valid ? v : -1;
            break;
        }
        // The unsigned comparison catches negatives as well as 10 and above. Either gives -1, no
        // flash effect, without a log line.
        case WT_FLASH_EFFECT: w.flashEffect = static_cast<uint32_t>(v) >= WEAPON_FLASH_EFFECTS ? -1 : v; break;
        case WT_AUTO_BURST: w.autoBurst = v; break;
        default: break;
        }
    }

    void Reticle(uint32_t v)
    {
        if (v >= WEAPON_RETICLE_KINDS) {
            Fail("the reticle kind is 7 or more");
            return;
        }
        w.reticleType = static_cast<uint16_t>(v);
    }

    // Each kind keyword overwrites the one before, so the last in the definition decides.
    void Flag(int32_t token)
    {
        switch (token) {
        case WT_TWO_HANDED: w.kind = WEAPON_KIND_TWO_HANDED; break;
        case WT_MELEE: w.kind = WEAPON_KIND_MELEE; break;
        case WT_GRENADE: w.kind = WEAPON_KIND_GRENADE; break;
        case WT_HAYWIRE_GRENADE: w.kind = WEAPON_KIND_HAYWIRE_GRENADE; break;
        case WT_REMOTE_GRENADE: w.kind = WEAPON_KIND_REMOTE_GRENADE; break;
        default: break;   // a smoke grenade sets nothing
        }
    }

    // False (and failed) for a second geometry section.
    bool Geometry_Section()
    {
        // Geometry() and Alternates() share this count: a definition may hold one section of
        // either sort, not one of each.
        if (++geometrySections > 1) {
            Fail("a second geometry section");
            return false;
        }
        return true;
    }

    void Geometry(const char *model)
    {
        if (!Geometry_Section())
            return;
        if (strlen(model) >= WEAPON_FILE_NAME_SIZE) {
            Fail("the model name is too long");
            return;
        }
        w.Add_Geometry(model, 1);
    }

    void Alternates(const std::vector<std::string> &models)
    {
        if (!Geometry_Section())
            return;
        if (models.size() > WEAPON_MAX_ALG) {
            Fail("more than 4 Alg models");
            return;
        }
        // All names are checked before the first model is added, so a name that is too long leaves
        // the weapon without a partial set of models.
        for (const std::string &m : models)
            if (m.size() >= WEAPON_FILE_NAME_SIZE) {
                Fail("an Alg model name is too long");
                return;
            }
        // The models take levels 1 to 4 in the order of the definition: models[0] goes to level 1
        // and models[2] to level 3.
        for (size_t i = 0; i < models.size(); ++i)
            w.Add_Geometry(models[i].c_str(), i == 0 ? 1 : static_cast<int>(i) + 1);
        // With an empty section no level was added, so there is none to point at.
        if (!models.empty())
            w.SetLODPointer(1);
    }

    void Bullet(const char *model)
    {
        Name(model, w.bulletGeometry, WEAPON_NODE_NAME_SIZE - 1, "the bullet geometry name");
        if (!failed)
            w.Cache_Bullet_Geometry();
    }

    // The definition's end: a weapon that needs a firing node must have
    // one in its model when `required` (the text form).
    bool Finish(float step, float limit, bool required)
    {
        if (failed)
            return false;
        // Mounting looks up the firing node in the loaded model, so it has to come after all
        // sections are read and before the test below. A definition refused by that test has
        // therefore already been mounted.
        w.Mount(step, limit);
        if (required && !w.firingNode && w.kind != WEAPON_KIND_MELEE && w.kind != WEAPON_KIND_GRENADE &&
            w.kind != WEAPON_KIND_REMOTE_GRENADE) {
            Fail("the model has no firing node \"POF\"");
            return false;
        }
        return true;
    }
};

// --- Text form -------------------------------------------------------------

namespace {

typedef Lexical_Class<STATE_FILE_TOKEN> Weapon_Lexer;

// The text reader: one token stream over the file.
struct Text_Reader {
    Weapon_Definition_Reader &d;
    // The lexer and the fscanf calls share this stream and its position: a value is read from
    // where the lexer left off after its keyword, so no token may be fetched in between.
    FILE *file;
    Weapon_Lexer lexer{Weapon_State_File_Keywords};

    int32_t Next() { return lexer.Get_Token(file); }

    bool Word(char *out)
    {
        char format[16];
        // Gives " %511s", which leaves room for the terminating zero in a buffer of
        // READ_NAME_SIZE. A longer word is cut at 511 characters, still beyond every name limit,
        // so the later length check refuses it.
        snprintf(format, sizeof format, " %%%ds", READ_NAME_SIZE - 1);
        return fscanf(file, format, out) == 1;
    }

    // A value that does not parse is no error: the setter is not called, the field keeps what it
    // had, and reading goes on from there with the next token.
    void Header_Value(int32_t token)
    {
        char word[READ_NAME_SIZE];
        float f = 0;
        int i = 0;
        unsigned short r = 0;
        switch (::Header_Value(token)) {
        case VALUE_WORD:
            if (Word(word))
                d.Word(token, word);
            break;
        case VALUE_FLOAT:
            if (fscanf(file, " %f", &f) == 1)
                d.Float(token, f, false);
            break;
        case VALUE_INT:
            // %i also takes the C prefixes: 0x10 is read as 16 and 010 as 8.
            if (fscanf(file, " %i", &i) == 1)
                d.Int(token, i);
            break;
        case VALUE_RETICLE:
            if (fscanf(file, " %hu", &r) == 1)
                d.Reticle(r);
            break;
        case VALUE_NONE: d.Flag(token); break;
        default: break;   // not a header keyword: ignored
        }
    }

    // After "Header": "{", pairs, "}". False when the file ends inside.
    bool Header()
    {
        // A missing opening brace is answered like a missing closing one, so Read() reports both
        // as a section left open.
        if (Next() != STATE_FILE_OPEN_BRACE)
            return false;
        for (int32_t t = Next(); t != STATE_FILE_CLOSE_BRACE; t = Next()) {
            // Without this test a file that ends inside the header would keep the loop waiting for
            // a brace that cannot come.
            if (t == STATE_FILE_END)
                return false;
            Header_Value(t);
        }
        return true;
    }

    // "{" name "}" of the geometry and bullet sections.
    bool Named_Section(char *name)
    {
        name[0] = 0;
        if (Next() != STATE_FILE_OPEN_BRACE)
            return false;
        lexer.Get_String(file, name, READ_NAME_SIZE);
        return Next() == STATE_FILE_CLOSE_BRACE;
    }

    bool Alternate_Geometry(std::vector<std::string> &models)
    {
        if (Next() != STATE_FILE_OPEN_BRACE)
            return false;
        char word[READ_NAME_SIZE];
        for (int32_t t = Next(); t != STATE_FILE_CLOSE_BRACE; t = Next()) {
            if (t == STATE_FILE_END)
                return false;
            // Words other than the Alg keyword are passed over. The number and length of the
            // models are left to Alternates().
            if (t == WT_ALG && Word(word))
                models.push_back(word);
        }
        return true;
    }

    // The text form also takes the two ranges outside the header, through the same setter, so the
    // later figure wins. A missing number keeps the old range.
    bool Top_Range(int32_t token)
    {
        float f;
        if (fscanf(file, " %f", &f) == 1)
            d.Float(token, f, false);
        return true;
    }

    // Every section; false (and the reader failed) for one left open.
    void Read()
    {
        char name[READ_NAME_SIZE];
        for (int32_t t = Next(); t != STATE_FILE_END && !d.failed; t = Next()) {
            // Stays true for words that open no section, so unknown text between sections is
            // ignored.
            bool closed = true;
            switch (t) {
            case WT_HEADER: closed = Header(); break;
            case WT_GEOMETRY_FILE:
                closed = Named_Section(name);
                if (closed)
                    d.Geometry(name);
                break;
            case WT_ALTERNATE_GEOMETRY: {
                std::vector<std::string> models;
                closed = Alternate_Geometry(models);
                if (closed)
                    d.Alternates(models);
                break;
            }
            case WT_BULLET_GEOMETRY:
                closed = Named_Section(name);
                if (closed)
                    d.Bullet(name);
                break;
            case WT_MIN_RANGE:
            case WT_MAX_RANGE: Top_Range(t); break;
            default: break;
            }
            if (!closed)
                d.Fail("a section is left open");
        }
    }
};

}   // namespace

// Returns 0 both for a missing file and for a definition in error; the caller tells them apart by
// IsDefinitionValid(), which stays true for the missing file.
int CWeapon::Load()
{
    definitionValid = true;
    const char *path = Name ? Name : "";
    FILE *file = fopen(path, "rt");
    if (!file) {
        char text[600];
        snprintf(text, sizeof text, "%s Not found", path);
        MessageBox(nullptr, text, nullptr, 1);
        return 0;
    }
    Weapon_Definition_Reader d{*this, path};
    Text_Reader reader{d, file};
    reader.Read();
    fclose(file);
    // A weapon without an owner counts as not user controlled and gets the narrower limit.
    const bool user = owner && owner->IsUserControlled();
    definitionValid = d.Finish(TEXT_STEP, user ? FULL_LIMIT : AI_LIMIT, true);
    textDefinition = definitionValid;
    return definitionValid ? 1 : 0;
}

// --- Tokenised form --------------------------------------------------------

namespace {

// The record reader: a bounded cursor over the record's span.
struct Record_Reader {
    Weapon_Definition_Reader &d;
    // Walks the whole record. Checksummed blocks are read through cursors of their own, so a
    // damaged block cannot draw its values from what follows it.
    Byte_Cursor top;

    // A zero-terminated name at the cursor; `out` holds READ_NAME_SIZE.
    static bool Name(Byte_Cursor &c, char *out, Weapon_Definition_Reader &d)
    {
        const uint8_t *at = c.Here();
        const size_t left = c.Left();
        size_t n = 0;
        // The search for the zero stops at the end of the span, so n == left means that the name
        // was never closed.
        while (n < left && at[n] != 0)
            ++n;
        if (c.Failed() || n == left) {
            d.Fail("a name has no end");
            return false;
        }
        if (n >= READ_NAME_SIZE) {
            d.Fail("a name is too long");
            return false;
        }
        c.Read_String(out, n);
        return true;
    }

    // A block with a checksum and a length: `inner` covers what follows the
    // length field, and the top cursor moves past the block.
    bool Open_Block(int32_t token, Byte_Cursor &inner)
    {
        // A block is a checksum, a length and its content. The length counts its own four bytes
        // and the checksum covers them too, which is why `from` is taken before the length is
        // read. With a length of 20, the check runs over 20 bytes and the content is 16.
        uint32_t crc = 0;
        int32_t length = 0;
        const uint8_t *from = nullptr;
        // The test for less than 4 must come before the subtraction, which would wrap to a huge
        // unsigned size.
        if (!top.Read_U32(crc) || !(from = top.Here()) || !top.Read_I32(length) || length < 4 ||
            static_cast<size_t>(length) - 4 > top.Left()) {
            mt7_log(MT7_LOG_ERROR, "weapon definition %s: block %d does not fit in its record", d.source, token);
            d.failed = true;
            return false;
        }
        // Reads `length` bytes, so it may run only after the test above has shown that they lie
        // within the record.
        if (dp_crc32(from, length) != crc) {
            mt7_log(MT7_LOG_ERROR, "weapon definition %s: block %d fails its check", d.source, token);
            d.failed = true;
            return false;
        }
        inner = Byte_Cursor(from + 4, static_cast<size_t>(length) - 4);
        // Moves past the whole content now, so words the block's reader leaves unread are not
        // taken for sections of the record.
        top.Skip(static_cast<size_t>(length) - 4);
        return true;
    }

    bool Expect(Byte_Cursor &c, int32_t word)
    {
        // The word is consumed even when it does not match, so a caller cannot try another one in
        // its place.
        int32_t v = 0;
        return c.Read_I32(v) && v == word;
    }

    // One value of a header keyword; false when the block ends first.
    bool Header_Value(Byte_Cursor &c, int32_t token)
    {
        char word[READ_NAME_SIZE];
        float f = 0;
        int32_t i = 0;
        switch (::Header_Value(token)) {
        case VALUE_WORD:
            if (!Name(c, word, d))
                return false;
            d.Word(token, word);
            return true;
        case VALUE_FLOAT:
            if (!c.Read_F32(f))
                return false;
            d.Float(token, f, true);
            return true;
        case VALUE_INT:
            if (!c.Read_I32(i))
                return false;
            d.Int(token, i);
            return true;
        case VALUE_RETICLE:
            if (!c.Read_I32(i))
                return false;
            // Only the low 16 bits count, as in the text form's unsigned short: 0x10002 is kind 2,
            // while -1 becomes 65535 and is refused.
            d.Reticle(static_cast<uint32_t>(i) & 0xFFFF);
            return true;
        case VALUE_NONE: d.Flag(token); return true;
        default: return true;   // not a header keyword: ignored
        }
    }

    void Header()
    {
        Byte_Cursor b(nullptr, 0);
        if (!Open_Block(WT_HEADER, b))
            return;
        if (!Expect(b, STATE_FILE_OPEN_BRACE)) {
            d.Fail("the header does not open");
            return;
        }
        int32_t t = 0;
        while (!d.failed && b.Read_I32(t) && t != STATE_FILE_CLOSE_BRACE)
            if (!Header_Value(b, t))
                break;
        // When a value is cut short, the loop ends with its keyword still in `t`, so this test
        // reports the open header. An error already logged is not reported twice.
        if (!d.failed && (b.Failed() || t != STATE_FILE_CLOSE_BRACE))
            d.Fail("the header is left open");
    }

    void Geometry()
    {
        Byte_Cursor b(nullptr, 0);
        char name[READ_NAME_SIZE];
        // Unlike the text form, the block holds the name alone, without braces.
        if (Open_Block(WT_GEOMETRY_FILE, b) && Name(b, name, d))
            d.Geometry(name);
    }

    void Alternate_Geometry()
    {
        Byte_Cursor b(nullptr, 0);
        if (!Open_Block(WT_ALTERNATE_GEOMETRY, b))
            return;
        if (!Expect(b, STATE_FILE_OPEN_BRACE)) {
            d.Fail("the alternate geometry does not open");
            return;
        }
        std::vector<std::string> models;
        char name[READ_NAME_SIZE];
        int32_t t = 0;
        while (!d.failed && b.Read_I32(t) && t != STATE_FILE_CLOSE_BRACE)
            if (t == WT_ALG && Name(b, name, d))
                models.push_back(name);
        if (d.failed)
            return;
        if (b.Failed() || t != STATE_FILE_CLOSE_BRACE)
            d.Fail("the alternate geometry is left open");
        else
            d.Alternates(models);
    }

    void Read()
    {
        char name[READ_NAME_SIZE];
        int32_t t = 0;
        // The span may reach far beyond this record, to the end of a buffer that holds others too,
        // so the end mark is what keeps the loop from running into the next one.
        while (!d.failed && top.Read_I32(t) && t != STATE_FILE_END) {
            switch (t) {
            case WT_HEADER: Header(); break;
            case WT_GEOMETRY_FILE: Geometry(); break;
            case WT_ALTERNATE_GEOMETRY: Alternate_Geometry(); break;
            // The bullet's name lies directly in the record, with no length or checksum, so it is
            // read from the top cursor.
            case WT_BULLET_GEOMETRY:
                if (Name(top, name, d))
                    d.Bullet(name);
                break;
            default: break;   // any other word is passed over on its own
            }
        }
        if (!d.failed && (top.Failed() || t != STATE_FILE_END))
            d.Fail("the record has no end mark");
    }
};

}   // namespace

bool CWeapon::Load(char *buffer)
{
    // This is the distance to the end of the announced buffer, not the size of the record. A null
    // pointer gets 0 and is refused like an unknown one.
    const size_t room = buffer ? Weapon_Record_Room(buffer) : 0;
    if (room == 0) {
        mt7_log(MT7_LOG_ERROR, "weapon definition %s: the record lies in no known buffer; not read",
                Name ? Name : "");
        definitionValid = false;
        return false;
    }
    return Load_Record(buffer, room);
}

bool CWeapon::Load_Record(const char *buffer, size_t size)
{
    // Cleared first, so a null buffer also leaves the weapon marked as invalid.
    definitionValid = false;
    if (!buffer)
        return false;
    Weapon_Definition_Reader d{*this, Name ? Name : "record"};
    Record_Reader reader{d, Byte_Cursor(reinterpret_cast<const uint8_t *>(buffer), size)};
    reader.Read();
    // The joint gets the full limit whoever owns the weapon, and a model without a firing node is
    // accepted; GetFiringMatrix() then falls back on the owner's eye point.
    definitionValid = d.Finish(BUFFER_STEP, FULL_LIMIT, false);
    return definitionValid;
}
