// The three sources of a unit's definition: the text file, the tokenised
// record of binary worlds and master lists, and the front end's gear
// variant; and the writers of the variant and of the compact save record.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "aisystem/brain/brain.h"
#include "aisystem/script/script.h"
#include "cockpit/instruments.h"
#include "gameobjs/world/configuration.h"
#include "gameobjs/entity/entity.h"
#include "gameobjs/entity/entity_tokens.h"
#include "gameobjs/weapons/weapon.h"
#include "host/data_transfer.h"
#include "host/mt7_log.h"
#include "host/win32.h"
#include "math3d/quat.h"
#include "models/anim_manager.h"
#include "render/face_material.h"
#include "sound/c3dnoise.h"
#include "sound/jukebox.h"
#include "util/dp_crc32.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/state_keywords.h"

namespace {

typedef Lexical_Class<STATE_FILE_TOKEN> Entity_Lexer;
// Both readers collect each name in a buffer of this size. Record_Cursor::String keeps 127
// characters of a longer name and still moves past the whole of it.
const int NAME_SIZE = 128;
// Alternate models are given the levels 1 to 4 in the order they are listed. Further entries are
// read and counted but not loaded.
const int MAX_ALG = 4;

// A unit's figures are small (armour, speeds and fire control in tens, hit
// points in hundreds): one from a file beyond this is a damaged file.
// Holding them here keeps every scaling of them (armour and damages times
// ten, speeds times six) and every sum over them within an int.
const int32_t ENTITY_FIGURE_LIMIT = 1000000;

// Both ends of the range are allowed. Callers test before they scale: at the limit, armour becomes
// 10,000,000, well below the int maximum of 2,147,483,647. A refused figure leaves the field it
// was meant for as it was.
bool Figure_Fits(int32_t value, const char *what)
{
    if (value >= -ENTITY_FIGURE_LIMIT && value <= ENTITY_FIGURE_LIMIT)
        return true;
    mt7_log(MT7_LOG_ERROR, "entity definition: %s %d is out of range; not applied", what, value);
    return false;
}

// "word = value": the word is not checked.
bool Read_Int_Value(FILE *file, int &out) { return fscanf(file, " %*[^=\n]= %i", &out) == 1; }

// The leading blank skips line ends before the word, but the word and its "=" must share a line,
// because the skipped set stops at a newline. The skipped word is not counted, so one converted
// number answers 1. On failure `out` keeps its earlier value.
bool Read_Float_Value(FILE *file, float &out) { return fscanf(file, " %*[^=\n]= %f", &out) == 1; }

// A bounded cursor over a tokenised record: every read that would pass the
// end fails and leaves the cursor failed.
struct Record_Cursor {
    // The position and the count of bytes left change together, in Skip. Code that moves one
    // without the other breaks every bound check after it.
    const uint8_t *at;
    size_t left;
    // Once set, this stays set, and every later read gives zero or an empty string without moving.
    // That lets a caller make several reads in a row and test once before using the values.
    bool failed = false;

    bool Have(size_t n)
    {
        if (failed || left < n)
            failed = true;
        return !failed;
    }
    // Does no check of its own. The caller must already know that `n` bytes are left, through Have
    // or its own comparison, since `left` is unsigned and would wrap to a huge count.
    void Skip(size_t n)
    {
        at += n;
        left -= n;
    }
    int32_t Int()
    {
        if (!Have(4))
            return 0;
        // The word is built byte by byte, lowest first, so it needs no alignment and gives the
        // same value on any host. The bytes 10 27 00 00 in hexadecimal give 0x2710, which is
        // 10000.
        uint32_t v = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                     static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
        Skip(4);
        return static_cast<int32_t>(v);
    }
    float Float()
    {
        // Takes its bits through Int, so the bounds and byte order are the same. A failed read has
        // all bits zero and comes out as 0.0.
        int32_t bits = Int();
        float f;
        memcpy(&f, &bits, 4);
        return f;
    }
    // A zero-terminated string, cut to `size` - 1 characters; a string
    // without its zero fails the cursor.
    void String(char *out, int size)
    {
        // Emptied before anything can fail, so the caller's buffer holds a valid string on every
        // path.
        out[0] = 0;
        size_t n = 0;
        while (!failed && n < left && at[n] != 0)
            ++n;
        if (failed || n == left) {
            failed = true;
            return;
        }
        // The cut applies to the copy alone. For a 200-character name and a 128-byte buffer, 127
        // characters are copied but 201 bytes are skipped, which puts the cursor on the word after
        // the terminator.
        size_t kept = n < static_cast<size_t>(size - 1) ? n : static_cast<size_t>(size - 1);
        memcpy(out, at, kept);
        out[kept] = 0;
        Skip(n + 1);
    }
};

// Opens a checked block: the cursor is on its CRC word. On success `inner`
// covers the block after its size word and `outer` is moved past the block;
// a block that does not fit or whose CRC does not match is passed over
// whole (when its size can be trusted) and false answered.
bool Open_Block(Record_Cursor &outer, Record_Cursor &inner, int token)
{
    uint32_t crc = static_cast<uint32_t>(outer.Int());
    const uint8_t *sizeWord = outer.at;
    // Taken before the size word is read, because a block's size counts its own four bytes. With
    // 12 bytes of contents the size is 16, 16 bytes must remain here, 12 are skipped after the
    // size word, and `inner` is left with 12.
    size_t room = outer.left;
    int32_t size = outer.Int();
    if (outer.failed || size < 4 || room < static_cast<size_t>(size)) {
        mt7_log(MT7_LOG_ERROR, "entity definition: block %d does not fit in its record", token);
        // Without a usable size there is no way to find the next token, so the outer cursor fails
        // and reading of the whole record ends.
        outer.failed = true;
        return false;
    }
    // The outer cursor moves on before the check sum is compared. A block with damaged contents is
    // therefore dropped alone, and the caller goes on with the token after it.
    outer.Skip(static_cast<size_t>(size) - 4);
    // The sum covers the size word and the contents, but neither the token nor the sum itself. A
    // writer has to start its sum at the size word too.
    if (dp_crc32(sizeWord, size) != crc) {
        mt7_log(MT7_LOG_ERROR, "entity definition: block %d fails its check; not applied", token);
        return false;
    }
    inner.at = sizeWord + 4;
    inner.left = static_cast<size_t>(size) - 4;
    return true;
}

// Consumes the word whether it matches or not. Int must run before `failed` is read, since a read
// past the end gives 0 and could otherwise pass for an expected 0.
bool Expect(Record_Cursor &c, int32_t word) { return c.Int() == word && !c.failed; }

} // namespace

// --- Text definition -------------------------------------------------------

int Entity_Class::Load()
{
    // The object's name doubles as the file name. A unit without one answers 0 quietly, whereas a
    // file that cannot be opened also raises a message box.
    const char *name = GetObjectName();
    if (!name)
        return 0;
    char path[512];
    const char *dir = Global_Config ? Global_Config->GetObjectsPath() : nullptr;
    snprintf(path, sizeof path, "%s", dir ? Make_File_Name(dir, name) : name);
    FILE *file = fopen(path, "rt");
    if (!file) {
        char text[600];
        snprintf(text, sizeof text, "%s not found.", path);
        MessageBox(nullptr, text, "Entity", 0);
        return 0;
    }
    bool ok = Load_Text(file);
    fclose(file);
    // Both readers end with this step once their blocks are applied, so work that depends on the
    // complete definition belongs there and not in a single block's case.
    Finish_Definition();
    return ok ? 1 : 0;
}

namespace {

// The damage and detail textures a definition names while it is read; the
// parts that take them hold their own references.
struct Damage_Textures {
    FACE_MATERIAL *damageMap = nullptr;
    FACE_MATERIAL *detailMap = nullptr;
    // Gives up the reader's own references when the load ends, by whichever return. Set with a
    // null name releases the slot and makes nothing new.
    ~Damage_Textures()
    {
        Set(damageMap, nullptr);
        Set(detailMap, nullptr);
    }
    // Both are made only while detailed textures are on.
    static void Set(FACE_MATERIAL *&slot, const char *name)
    {
        // The old material is let go first, even when no new one follows. With detailed textures
        // off the slot ends null, and Apply_Part_Damage then skips that layer.
        if (slot)
            slot->Release();
        slot = nullptr;
        if (!name || !DetailledTexturesEnable)
            return;
        slot = new FACE_MATERIAL;
        snprintf(slot->Name, sizeof slot->Name, "%s", name);
        snprintf(slot->Texture_Name, sizeof slot->Texture_Name, "%s", name);
    }
};

}

bool Entity_Class::Load_Text(FILE *file)
{
    Entity_Lexer lexer(Entity_State_File_Keywords);
    Damage_Textures textures;
    // Set by the first geometry that is accepted, and later ones are then ignored. The animation
    // script and the part damages need a model to work on, so in the file they have to follow the
    // geometry.
    bool haveGeometry = false;
    bool seen[400] = {};
    char word[NAME_SIZE];
    int32_t targeting = -1;
    for (int token = lexer.Get_Token(file); token != STATE_FILE_END; token = lexer.Get_Token(file)) {
        // One of each block; a repeated one is read over and not applied.
        bool repeated = token > 0 && token < 400 && seen[token] && Entity_Token_Is_Block(token);
        // Marked after `repeated` is worked out; the other way round, the first block of each kind
        // would count as its own repeat. The range test keeps the index inside the array.
        if (token > 0 && token < 400)
            seen[token] = true;
        switch (token) {
        case TOKEN_GEOMETRY_FILES: {
            float radius;
            lexer.Get_Token(file);   // "{"
            Read_Float_Value(file, radius);
            lexer.Get_String(file, word, sizeof word);
            lexer.Get_Token(file);   // "}"
            // A repeated block has been read to its end by now, so the lexer stands behind it. If
            // the model cannot be loaded the flag stays false, and an alternate geometry block can
            // still supply one.
            if (!haveGeometry && !repeated)
                haveGeometry = Load_Geometry(word, 1);
            break;
        }
        case TOKEN_ALTERNATE_GEOMETRY: {
            lexer.Get_Token(file);
            int count = 0;
            for (int t = lexer.Get_Token(file); t != STATE_FILE_CLOSE_BRACE && t != STATE_FILE_END;
                 t = lexer.Get_Token(file)) {
                if (t == TOKEN_ALG) {
                    lexer.Get_String(file, word, sizeof word);
                    if (!haveGeometry && !repeated && count < MAX_ALG)
                        Load_Geometry(word, count + 1);
                    ++count;
                } else if (t == TOKEN_MAX_RADIUS) {
                    float r;
                    if (fscanf(file, " %f", &r) != 1)
                        break;
                }
            }
            // Set after the loop and not inside it. Were the flag raised at level 1, the test
            // above would refuse levels 2 to 4 of the same block.
            if (count > 0 && !haveGeometry && !repeated) {
                haveGeometry = true;
                SetLODPointer(1);
            }
            break;
        }
        case TOKEN_ANIMATIONS_SCRIPT:
            lexer.Get_Token(file);
            lexer.Get_String(file, word, sizeof word);
            lexer.Get_Token(file);
            if (haveGeometry)
                Create_Animation_Manager(word);
            else
                mt7_log(MT7_LOG_ERROR, "%s: animation script before the geometry; not applied", Name ? Name : "");
            break;
        case TOKEN_SCRIPT_FILE:
            lexer.Get_String(file, word, sizeof word);
            // A later script line replaces the earlier script, because this case does not look at
            // `repeated`.
            Set_Script(word);
            break;
        case TOKEN_TARGETING_ID:
            if (fscanf(file, " %i", &targeting) != 1)
                targeting = -1;
            break;
        case TOKEN_HARD_POINT: {
            int count = 0, active = 0;
            lexer.Get_Token(file);
            Read_Int_Value(file, count);
            // The active weapon's line is expected only when the count is above zero. An empty
            // rack has no such line, and reading one would swallow the closing brace's
            // neighbourhood.
            if (count > 0)
                Read_Int_Value(file, active);
            Text_Weapon entries[WEAPON_RACK_SLOTS];
            int kept = 0;
            // Weapons beyond the rack's slots are still read, so that their words are not taken
            // for tokens of the outer loop. The limit of 64 bounds the work for an absurd count.
            for (int i = 0; i < count && i < 64; ++i) {
                int hp = lexer.Get_Token(file);
                int type = lexer.Get_Token(file);
                lexer.Get_String(file, word, sizeof word);
                if (kept < WEAPON_RACK_SLOTS) {
                    entries[kept].hardPoint = hp;
                    entries[kept].type = type;
                    snprintf(entries[kept].file, sizeof entries[kept].file, "%s", word);
                    ++kept;
                }
            }
            // The weapons are gathered first and handed over together with the active number. The
            // null argument stands where the tokenised reader passes its buffers; here each entry
            // carries a file name.
            if (!repeated)
                Build_Definition_Rack(entries, kept, active, nullptr);
            break;
        }
        case TOKEN_DAMAGE_HIERARCHY: {
            lexer.Get_Token(file);
            if (!haveGeometry)
                MessageBox(nullptr, "DAMAGE HIERARCHY without geometry", "Entity", 0);
            for (int t = lexer.Get_Token(file); t != STATE_FILE_CLOSE_BRACE && t != STATE_FILE_END;
                 t = lexer.Get_Token(file)) {
                if (t == TOKEN_PART) {
                    int damageClass = 0, points = 0;
                    lexer.Get_String(file, word, sizeof word);
                    if (fscanf(file, " %i %i", &damageClass, &points) != 2)
                        break;
                    // A part gets the maps that are current when its line is read. A damage map
                    // therefore affects the parts listed after it, and a detail map must come
                    // before this block to have an effect.
                    if (haveGeometry)
                        Apply_Part_Damage(word, damageClass, points, textures.damageMap, textures.detailMap);
                } else if (t == TOKEN_DAMAGE_MAP) {
                    lexer.Get_String(file, word, sizeof word);
                    if (haveGeometry)
                        Damage_Textures::Set(textures.damageMap, word);
                }
            }
            break;
        }
        case TOKEN_DETECTION:
            lexer.Get_Token(file);
            for (int t = lexer.Get_Token(file); t != STATE_FILE_CLOSE_BRACE && t != STATE_FILE_END;
                 t = lexer.Get_Token(file)) {
                float v;
                if (fscanf(file, " = %f", &v) != 1)
                    break;
                if (!repeated)
                    Set_Detection(t, v);
            }
            break;
        case TOKEN_STATS:
            lexer.Get_Token(file);
            for (int t = lexer.Get_Token(file); t != STATE_FILE_CLOSE_BRACE && t != STATE_FILE_END;
                 t = lexer.Get_Token(file)) {
                if (t == TOKEN_PERKS_FLAWS) {
                    unsigned perks, flaws;
                    // Both words are hexadecimal and are stored as a pair: if either is
                    // unreadable, neither is changed.
                    if (fscanf(file, " = %x %x", &perks, &flaws) != 2)
                        break;
                    if (!repeated) {
                        perksFlaws[0] = perks;
                        perksFlaws[1] = flaws;
                    }
                } else if (t >= TOKEN_MAX_WALK_SPEED && t <= TOKEN_RIGHT_FOOT_SOUND) {
                    // Tokens between these two keywords carry fractions and the rest carry whole
                    // numbers. The keyword values must stay in one run, since a new one placed
                    // inside the range would be read as a float.
                    float v;
                    if (fscanf(file, " = %f", &v) != 1)
                        break;
                    if (!repeated)
                        Set_Stat_Float(t, v);
                } else {
                    int v;
                    if (fscanf(file, " = %i", &v) != 1)
                        break;
                    if (!repeated)
                        Set_Stat_Int(t, v, true);
                }
            }
            break;
        case TOKEN_SOUND_FILE:
            lexer.Get_Token(file);
            for (int t = lexer.Get_Token(file); t != STATE_FILE_CLOSE_BRACE && t != STATE_FILE_END;
                 t = lexer.Get_Token(file)) {
                lexer.Get_String(file, word, sizeof word);
                if (!repeated)
                    Set_Sound(t, word);
            }
            break;
        case TOKEN_DAMAGES: {
            int points = 0;
            lexer.Get_Token(file);
            if (Read_Int_Value(file, points))
                Set_Damages(points);
            break;
        }
        case TOKEN_DETAILLED_MAP:
            lexer.Get_String(file, word, sizeof word);
            Damage_Textures::Set(textures.detailMap, word);
            break;
        default:
            break;   // unknown words and stray braces
        }
    }
    // Assigned once after the loop, so a definition that names no target id resets the unit to -1
    // and does not keep an older value.
    targetingIdIndex = targeting;
    return true;
}

// --- Shared setters of the readers ----------------------------------------

namespace {

// A unit's model has at most this many parts: the network lists a unit's
// parts in bytes (its part list is bounded to 256 slots).
constexpr int ENTITY_MAX_MODEL_PARTS = 255;

// The nodes of a model's hierarchy, counted up to `limit` + 1.
int Entity_Model_Part_Count(const HIERARCHY_MESH_GEOMETRY *root, int limit)
{
    // An explicit stack replaces recursion, so a long chain of siblings or children cannot exhaust
    // the call stack. Counting stops at `limit` + 1: with a limit of 255, an answer of 256 already
    // says the model is too large.
    std::vector<const HIERARCHY_MESH_GEOMETRY *> pending;
    if (root)
        pending.push_back(root);
    int n = 0;
    while (!pending.empty() && n <= limit) {
        const HIERARCHY_MESH_GEOMETRY *node = pending.back();
        pending.pop_back();
        ++n;
        if (node->Sibling)
            pending.push_back(node->Sibling);
        if (node->Child)
            pending.push_back(node->Child);
    }
    return n;
}

}   // namespace

bool Entity_Class::Load_Geometry(const char *model, int level)
{
    if (!Mesh_Cache || !model[0])
        return false;
    // The length is tested before the cache is asked for the model, so a name that does not fit
    // never reaches Use_Item.
    if (!Mesh_Cache_Class::Name_Fits(model)) {
        mt7_log(MT7_LOG_ERROR, "entity definition: the model name %.32s... is too long; not loaded", model);
        return false;
    }
    SIX_Mesh_Class *mesh = Mesh_Cache->Use_Item(model);
    if (!mesh)
        return false;
    bool ok = mesh->Mesh != nullptr;
    if (ok && Entity_Model_Part_Count(mesh->Mesh, ENTITY_MAX_MODEL_PARTS) > ENTITY_MAX_MODEL_PARTS) {
        mt7_log(MT7_LOG_ERROR, "entity definition: the model %.32s has more than %d parts; not loaded", model,
                ENTITY_MAX_MODEL_PARTS);
        ok = false;
    }
    if (ok) {
        // Level 1 becomes the unit's own geometry; higher levels are added beside it as
        // alternates. A plain geometry block passes 1 and so takes the same path as the first
        // alternate.
        if (level <= 1)
            Add_Object(mesh->Mesh);
        else
            Add_Alternate_Geometry(mesh->Mesh, static_cast<unsigned char>(level));
    }
    // Every path after a successful Use_Item must come through here, including a model refused for
    // being empty or having too many parts; an early return would keep the reference.
    mesh->Release();   // the cache keeps the model alive
    return ok;
}

void Entity_Class::Set_Script(const char *name)
{
    // The unit holds one script reference, so the old script is released before its pointer is
    // overwritten.
    if (script)
        script->Release();
    script = new Script_Class(name);
    script->Load();
}

void Entity_Class::Apply_Part_Damage(const char *part, int damageClass, int points, FACE_MATERIAL *damageMap,
                                     FACE_MATERIAL *detailMap)
{
    Hierarchy_Object_Class *p = FindBodyPart(part);
    if (!p) {
        MessageBox(nullptr, "unknown DAMAGE HIERARCHY", "Entity", 0);
        return;
    }
    // The class takes three bits and the points six, and both old fields are cleared first so the
    // new values do not mix with them. Larger numbers wrap by the mask: 70 points would be stored
    // as 70 & 0x3F = 6.
    uint32_t *flags = p->GetGameFlags();
    *flags = (*flags & ~(OBJ_COEF_MASK | OBJ_DAMAGE_MASK)) | (static_cast<uint32_t>(damageClass & 7) << OBJ_COEF_SHIFT) |
             (static_cast<uint32_t>(points & 0x3F) << OBJ_DAMAGE_SHIFT);
    if (damageMap)
        p->SetDamageMaterial(damageMap);
    if (detailMap) {
        // The part takes a reference when the layer joins its passes, and
        // gives it back at once when it already draws one like it; a part
        // that cannot take the layer (no geometry or texture coordinates,
        // no room for another pass) leaves it with us.
        // The layer's pass draws its own texture: that is what tells it
        // from the part's first material, which draws no extra pass.
        if (!detailMap->Pass_Texture)
            detailMap->Pass_Texture = detailMap->Get_Texture();
        const uint32_t passes = p->Render_Flags & RENDER_PASSES_MASK;
        detailMap->Add_Ref();
        // The count is noted with the part's reference already added. Starting from 1, it is 2
        // here. If the part hands the reference back it falls to 1 and nothing more is due; if it
        // is still 2 and the pass count has not changed, the layer was not taken and the reference
        // is released below.
        const int held = detailMap->Get_Ref_Count();
        p->AddDetailledTexture(detailMap);
        if ((p->Render_Flags & RENDER_PASSES_MASK) == passes && detailMap->Get_Ref_Count() == held)
            detailMap->Release();
    }
}

void Entity_Class::Set_Detection(int token, float value)
{
    // Detection levels are kept as whole ten-thousandths, with any rest cut off: 0.25 becomes
    // 2500.
    int32_t v = static_cast<int32_t>(value * 10000.0f);
    switch (token) {
    case TOKEN_IR_UV: irUv = v; break;
    case TOKEN_RADAR: radarLevel = v; break;
    case TOKEN_HEAT: heat = v; break;
    case TOKEN_ULTRASONIC: ultraSonic = v; break;
    case TOKEN_MOTION: motion = v; break;
    case TOKEN_MAGNETIC: magnetic = v; break;
    default: break;
    }
}

void Entity_Class::Set_Stat_Int(int token, int value, bool storeSize)
{
    if (!Figure_Fits(value, "a statistic"))
        return;
    switch (token) {
    case TOKEN_SENSORS: sensors = value; break;
    case TOKEN_FIRE_CONTROL: fireControl = value; break;
    // Armour is held at ten times the definition's figure, so 5 becomes 50. That gives damage
    // finer steps: the 5 a light hit costs in AnalyseDamages is half a point of the definition.
    case TOKEN_ARMOR: armor = value * 10; break;
    case TOKEN_SIZE:
        if (storeSize)
            size = value;
        break;
    case TOKEN_MANEUVERABILITY: manoeuvrability = value; break;
    case TOKEN_MOVEMENT1: movement1 = value; break;
    case TOKEN_MOVEMENT2: movement2 = value; break;
    default: break;
    }
}

void Entity_Class::Set_Stat_Float(int token, float value)
{
    switch (token) {
    case TOKEN_MAX_WALK_SPEED: maxWalkSpeed = value; break;
    case TOKEN_MAX_RUN_SPEED: maxRunSpeed = value; break;
    case TOKEN_LEFT_FOOT_SOUND: leftFootSound = value; break;
    case TOKEN_RIGHT_FOOT_SOUND: rightFootSound = value; break;
    default: break;
    }
}

void Entity_Class::Set_Sound(int token, const char *name)
{
    // Without a jukebox all sound slots keep what they hold, so code that plays a sound must allow
    // for an empty slot.
    if (!JukeBox)
        return;
    C3DNoise **slot = nullptr;
    // `own` is passed on when the sound is reserved and is true just for the damage and motor
    // sounds of a user controlled unit. `attach` is cleared for the destruction sound, which is
    // not tied to the unit.
    bool own = false, attach = true;
    switch (token) {
    case TOKEN_DAMAGES: slot = &damageSound; own = userControlled; break;
    case TOKEN_DESTRUCTION: slot = &destructionSound; attach = false; break;
    case TOKEN_MOTOR: slot = &motorSound; own = userControlled; break;
    case TOKEN_STEPS: slot = &stepsSound; break;
    case TOKEN_WHEELS: slot = &wheelsSound; break;
    default: return;
    }
    // Released before the new reservation, so a second definition of the same sound does not keep
    // the first one reserved. If the reservation fails, the slot is left null.
    if (*slot)
        (*slot)->Release();
    *slot = JukeBox->ReserveSound(name, own);
    if (!*slot)
        return;
    if (token == TOKEN_MOTOR)
        (*slot)->Set_Position(Vector_3D_Class(0, 3, 0));
    if (token == TOKEN_WHEELS)
        (*slot)->Set_Looping(true);
    if (attach)
        (*slot)->AttachObject(this, false);
}

void Entity_Class::Set_Damages(int points)
{
    if (!Figure_Fits(points, "Damages"))
        return;
    // Life points use the same tenfold scale as armour: a figure of 30 gives 300. The maximum is
    // set first, and the unit then starts at full life.
    maxLifePoints = points * 10;
    SetLifePoints(maxLifePoints);
}

// --- Tokenised record -------------------------------------------------------

namespace {
// A single record can be bound at a time. The binding is shared by the whole file, so the bound
// object must live across the Load call that relies on it, and a second one must not overlap it.
const char *Bound_Record = nullptr;
int Bound_Length = ENTITY_RECORD_UNBOUNDED;
}

Entity_Definition_Bound::Entity_Definition_Bound(const char *record, int length)
{
    Bound_Record = record;
    // A negative length becomes zero, which makes the first read fail; it must not pass for the
    // unbounded mark.
    Bound_Length = length < 0 ? 0 : length;
}

Entity_Definition_Bound::~Entity_Definition_Bound()
{
    Bound_Record = nullptr;
    Bound_Length = ENTITY_RECORD_UNBOUNDED;
}

int Entity_Definition_Bound::Length_Of(const char *record)
{
    // The match is by address, not by contents. Load has to be given the very pointer that was
    // bound; a copy, or a pointer further into the record, counts as unbounded.
    return record && record == Bound_Record ? Bound_Length : ENTITY_RECORD_UNBOUNDED;
}

bool Entity_Class::Load(char *buffer, char **buffers)
{
    // A record is read only within the size it travelled with: one that
    // came without it could claim any length.
    const int length = Entity_Definition_Bound::Length_Of(buffer);
    // A null buffer is let through without this message, because the overload below answers false
    // for it.
    if (buffer && length == ENTITY_RECORD_UNBOUNDED) {
        mt7_log(MT7_LOG_ERROR, "entity definition: a record without its size is not read");
        return false;
    }
    return Load(buffer, length, buffers);
}

bool Entity_Class::Load(char *buffer, int length, char **buffers)
{
    if (!buffer)
        return false;
    Record_Cursor c{reinterpret_cast<const uint8_t *>(buffer), static_cast<size_t>(length < 0 ? 0 : length)};
    weaponBuffers = buffers;
    bool haveGeometry = false;
    bool ok = true;
    Damage_Textures textures;
    char word[NAME_SIZE];
    int32_t targeting = -1;
    // Token 0 is the regular end. A read past the end also gives 0, so `failed` is what tells a
    // truncated record from a finished one after the loop.
    for (int32_t token = c.Int(); !c.failed && token != 0; token = c.Int()) {
        // Fresh for every token, so a failed block does not spoil the next one. Cases that read
        // straight from `c` leave this one unfailed and are judged by `c` alone.
        Record_Cursor b{nullptr, 0};
        switch (token) {
        case TOKEN_GEOMETRY_FILES:
            if (!Open_Block(c, b, token))
                break;
            b.Float();
            b.String(word, sizeof word);
            if (!b.failed && !haveGeometry)
                haveGeometry = Load_Geometry(word, 1);
            break;
        case TOKEN_ALTERNATE_GEOMETRY: {
            if (!Open_Block(c, b, token) || !Expect(b, STATE_FILE_OPEN_BRACE))
                break;
            int count = 0;
            for (int32_t t = b.Int(); !b.failed && t != STATE_FILE_CLOSE_BRACE; t = b.Int()) {
                if (t == TOKEN_ALG) {
                    b.String(word, sizeof word);
                    if (!b.failed && !haveGeometry && count < MAX_ALG)
                        Load_Geometry(word, count + 1);
                    ++count;
                } else if (t == TOKEN_MAX_RADIUS) {
                    b.Float();
                } else {
                    // An unknown word has an unknown length, so the rest of the block cannot be
                    // followed. The outer cursor is already behind the block, and the record
                    // continues with the next token.
                    b.failed = true;
                }
            }
            if (count > 0 && !haveGeometry) {
                haveGeometry = true;
                SetLODPointer(1);
            }
            break;
        }
        case TOKEN_ANIMATIONS_SCRIPT:
            // This string sits directly in the record with no size or check sum around it. If it
            // is damaged there is nothing to skip by, and the outer cursor's failure ends the
            // reading.
            c.String(word, sizeof word);
            if (!c.failed && haveGeometry)
                Create_Animation_Manager(word);
            break;
        case TOKEN_SCRIPT_FILE:
            c.String(word, sizeof word);
            if (!c.failed)
                Set_Script(word);
            break;
        case TOKEN_TARGETING_ID:
            targeting = c.Int();
            break;
        case TOKEN_HARD_POINT: {
            if (!Open_Block(c, b, token) || !Expect(b, STATE_FILE_OPEN_BRACE))
                break;
            int32_t count = b.Int();
            int32_t active = count > 0 ? b.Int() : 0;
            Text_Weapon entries[WEAPON_RACK_SLOTS];
            int kept = 0;
            // The count comes from the record, but each entry uses 12 bytes, so a false large
            // count stops when the block runs out. A negative count gives no entries.
            for (int i = 0; i < count && !b.failed; ++i) {
                int32_t hp = b.Int(), type = b.Int(), bufferIndex = b.Int();
                if (kept < WEAPON_RACK_SLOTS) {
                    entries[kept].hardPoint = hp;
                    entries[kept].type = type;
                    // Tokenised weapons point into `buffers` by index where the text form names a
                    // file, which is why no rack is built when `buffers` is null.
                    entries[kept].bufferIndex = bufferIndex;
                    ++kept;
                }
            }
            // The closing brace must stand right after the last entry. A count that disagrees with
            // the contents is caught here, before the existing rack is touched.
            if (!b.failed && Expect(b, STATE_FILE_CLOSE_BRACE) && buffers)
                Build_Definition_Rack(entries, kept, active, buffers);
            break;
        }
        case TOKEN_DAMAGE_HIERARCHY: {
            if (!Open_Block(c, b, token) || !Expect(b, STATE_FILE_OPEN_BRACE))
                break;
            for (int32_t t = b.Int(); !b.failed; t = b.Int()) {
                // Every item has two words, the closing brace included. The second must be read
                // before the brace is tested, or the brace's own extra word would stay unread.
                b.Int();   // the item's further word
                if (t == STATE_FILE_CLOSE_BRACE)
                    break;
                if (t == TOKEN_PART) {
                    b.String(word, sizeof word);
                    // Declarators are evaluated from left to right, so the class is read before
                    // the points. Two Int calls placed directly among a call's arguments would
                    // have no fixed order.
                    int32_t damageClass = b.Int(), points = b.Int();
                    if (!b.failed && haveGeometry)
                        Apply_Part_Damage(word, damageClass, points, textures.damageMap, textures.detailMap);
                } else if (t == TOKEN_DAMAGE_MAP) {
                    b.String(word, sizeof word);
                    if (!b.failed && haveGeometry)
                        Damage_Textures::Set(textures.damageMap, word);
                } else {
                    b.failed = true;
                }
            }
            break;
        }
        case TOKEN_DETECTION: {
            if (!Open_Block(c, b, token) || !Expect(b, STATE_FILE_OPEN_BRACE))
                break;
            for (int32_t t = b.Int(); !b.failed && t != STATE_FILE_CLOSE_BRACE; t = b.Int()) {
                // The value is read even for a token Set_Detection ignores, which keeps the token
                // and value pairs in step.
                float v = b.Float();
                if (!b.failed)
                    Set_Detection(t, v);
            }
            break;
        }
        case TOKEN_STATS: {
            if (!Open_Block(c, b, token) || !Expect(b, STATE_FILE_OPEN_BRACE))
                break;
            for (int32_t t = b.Int(); !b.failed && t != STATE_FILE_CLOSE_BRACE; t = b.Int()) {
                if (t == TOKEN_PERKS_FLAWS) {
                    uint32_t perks = static_cast<uint32_t>(b.Int()), flaws = static_cast<uint32_t>(b.Int());
                    if (!b.failed) {
                        perksFlaws[0] = perks;
                        perksFlaws[1] = flaws;
                    }
                } else if (t >= TOKEN_MAX_WALK_SPEED && t <= TOKEN_RIGHT_FOOT_SOUND) {
                    float v = b.Float();
                    if (!b.failed)
                        Set_Stat_Float(t, v);
                } else {
                    int32_t v = b.Int();
                    if (!b.failed)
                        Set_Stat_Int(t, v, false);   // the size of a tokenised record is not taken
                }
            }
            break;
        }
        case TOKEN_SOUND_FILE: {
            if (!Open_Block(c, b, token) || !Expect(b, STATE_FILE_OPEN_BRACE))
                break;
            for (int32_t t = b.Int(); !b.failed && t != STATE_FILE_CLOSE_BRACE; t = b.Int()) {
                b.String(word, sizeof word);
                if (!b.failed)
                    Set_Sound(t, word);
            }
            break;
        }
        case TOKEN_DAMAGES: {
            int32_t points = c.Int();
            if (!c.failed)
                Set_Damages(points);
            break;
        }
        case TOKEN_DETAILLED_MAP:
            c.String(word, sizeof word);
            if (!c.failed)
                Damage_Textures::Set(textures.detailMap, word);
            break;
        default:
            break;   // tokens without payload
        }
        if (b.failed) {
            // Entries applied before the failure stay applied. The load answers false in the end,
            // but the remaining blocks are still read.
            mt7_log(MT7_LOG_ERROR, "entity definition: block %d is malformed", token);
            ok = false;
        }
    }
    if (c.failed) {
        mt7_log(MT7_LOG_ERROR, "entity definition: the record is truncated");
        ok = false;
    }
    targetingIdIndex = targeting;
    Finish_Definition();
    return ok;
}

// --- Gear variant -----------------------------------------------------------

bool Entity_Class::Load(dt_GearVariant *variant, char **buffers)
{
    if (!variant)
        return false;
    // A variant whose figures a unit cannot hold changes nothing.
    for (int32_t figure : {variant->armor, variant->size, variant->maneuver, variant->movement1, variant->movement2})
        if (!Figure_Fits(figure, "a gear variant's statistic"))
            return false;
    weaponBuffers = buffers;
    int count = variant->nWeapons;
    if (count < 0)
        count = 0;
    if (count > DT_MAX_WEAPONS)
        count = DT_MAX_WEAPONS;
    // A variant without weapons, or a unit for which Hand_Hangs_Elsewhere answers true, keeps the
    // present rack. The statistics below are taken over in either case.
    if (count > 0 && !Hand_Hangs_Elsewhere()) {
        Dismantle_Rack();
        // The empty parentheses set every slot to null, so the slots after `count` read as empty.
        weaponRack = new CWeapon *[WEAPON_RACK_SLOTS]();
        weaponAmount = count;
        activeWeapon = variant->activeWeapon;
        // The active weapon is numbered from 1, so 0 is as invalid as a number above the weapon
        // count. With three weapons, both 0 and 4 become 1.
        if (activeWeapon < 1 || activeWeapon > weaponAmount)
            activeWeapon = 1;
        hardPointAmount = grenadeAmount = backPackAmount = 0;
        for (int k = 0; k < count; ++k) {
            const dt_GearHardPoint &record = variant->weapons[k];
            // File indices count from 1; none (or a damaged one) takes the first buffer.
            CWeapon *weapon = CreateWeapon(record.token, buffers, record.fileIndex > 0 ? record.fileIndex - 1 : 0);
            // Stored even when null, so the slot number goes on matching the record's position.
            weaponRack[k] = weapon;
            if (!weapon)
                continue;
            // The record's figures replace those the weapon was created with, so a half-empty
            // magazine comes back half empty.
            weapon->ammo = record.ammo;
            weapon->maxAmmo = record.maxAmmo;
            weapon->damaged = static_cast<unsigned char>(record.damaged);
            weapon->hardPoint = record.hardPointType;
            Count_And_Mount(weapon, k, true, true);
        }
        Finish_Rack(true);
    }
    perksFlaws[0] = variant->perks;
    perksFlaws[1] = variant->flaws;
    armor = variant->armor * 10;
    size = variant->size;
    manoeuvrability = variant->maneuver;
    movement1 = variant->movement1;
    movement2 = variant->movement2;
    // Runs after the new figures are set, so that the backup holds this variant's values and not
    // the previous ones.
    BackupEntityStats();
    // Save and LoadGame both set this mark. Without it the variant describes equipment alone, and
    // the unit's life, smoke, limp and panels are left as they are.
    if (variant->stateSaved) {
        SetLifePoints(variant->hitPoints);
        if (variant->alive == 0)
            InstantDeath();
        const int smoke = variant->smokeLevel;
        // The stored handle belongs to another run; the smoke starts anew.
        damageParticles = 0;
        SetSmoking(smoke < 0 ? 0 : (smoke > 2 ? 2 : smoke));
        limping = variant->limping ? 1 : 0;
        if (limping && animationManager)
            animationManager->Queue_Event(15, this, false);
        // Panel states are restored into panels that already exist, so the panels have to be
        // fitted before this call. The state count is capped at 16, as in LoadGame.
        if (fireControlPanel && variant->fireControlStateCount > 0)
            fireControlPanel->RestoreStateFromArray(variant->fireControlState,
                                                    std::min(variant->fireControlStateCount, 16));
        if (sensorControlPanel && variant->sensorStateCount > 0)
            sensorControlPanel->RestoreStateFromArray(variant->sensorState, std::min(variant->sensorStateCount, 16));
        // Writes into the caller's record: after the load it tells whether the unit really is
        // alive.
        variant->alive = IsAlive() ? 1 : 0;
        brainFlag = variant->brainFlag != 0;
    }
    // The clamp is for this formula alone and leaves the statistic unchanged. It holds the result
    // between pi/8 (at -4) and pi (at 3); a manoeuvrability of 1 gives 6 * 0.125 * pi, about 2.36.
    int m = manoeuvrability < -4 ? -4 : (manoeuvrability > 3 ? 3 : manoeuvrability);
    aiSteering = static_cast<float>((m + 5) * 0.125 * M_PI);
    return true;
}

void Entity_Class::Save(dt_GearVariant *variant)
{
    if (!variant)
        return;
    // A gear record holds fewer weapons than a rack: the first ones are kept.
    variant->nWeapons = weaponRack ? (weaponAmount < DT_MAX_WEAPONS ? weaponAmount : DT_MAX_WEAPONS) : 0;
    variant->activeWeapon = activeWeapon;
    for (int k = 0; k < variant->nWeapons; ++k) {
        dt_GearHardPoint &record = variant->weapons[k];
        CWeapon *weapon = weaponRack[k];
        // An empty slot is written as zeros and not left out, so the later weapons keep their
        // places and the active number still fits.
        record.token = weapon ? weapon->weaponType : 0;
        record.fileIndex = weapon ? weapon->definitionNumber : 0;
        record.hardPointType = weapon ? weapon->hardPoint : 0;
        record.maxAmmo = weapon ? weapon->maxAmmo : 0;
        record.ammo = weapon ? weapon->ammo : 0;
        record.damaged = weapon ? weapon->damaged : 0;
    }
    variant->perks = perksFlaws[0];
    variant->flaws = perksFlaws[1];
    variant->sensors = sensors;
    variant->fireControl = fireControl;
    // Undoes the tenfold scale with whole division, so a part of a point is lost: armour 45 is
    // saved as 4 and loads as 40.
    variant->armor = armor / 10;
    variant->size = size;
    variant->maneuver = manoeuvrability;
    variant->movement1 = movement1;
    variant->movement2 = movement2;
    variant->iruv = static_cast<float>(irUv);
    variant->radar = static_cast<float>(radarLevel);
    variant->heat = static_cast<float>(heat);
    variant->motion = static_cast<float>(motion);
    variant->mag = static_cast<float>(magnetic);
    variant->stateSaved = 1;
    variant->hitPoints = GetLifePoints();
    variant->smokeLevel = smoking;
    variant->limping = limping;
    variant->alive = IsAlive() ? 1 : 0;
    variant->brainFlag = brainFlag ? 1 : 0;
    // Without a panel the count is 0, and Load then leaves the matching state alone.
    variant->fireControlStateCount = fireControlPanel ? fireControlPanel->GetStateInArray(variant->fireControlState) : 0;
    variant->sensorStateCount = sensorControlPanel ? sensorControlPanel->GetStateInArray(variant->sensorState) : 0;
}

// --- Save record ------------------------------------------------------------

namespace {

struct Save_Writer {
    // The next byte to write. There is no bound here, so the caller of SaveGame must provide room:
    // 148 bytes plus 24 for each weapon and 4 for each panel state. Two weapons and three states
    // make 208.
    char *at;
    void Int(int32_t v)
    {
        // The lowest byte goes first, as Save_Reader expects. The value is made unsigned so the
        // shift does not depend on its sign: 300 is written as 2C 01 00 00 in hexadecimal.
        for (int i = 0; i < 4; ++i)
            *at++ = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
    }
    void Float(float f)
    {
        int32_t bits;
        memcpy(&bits, &f, 4);
        Int(bits);
    }
    void Double(double d)
    {
        uint64_t bits;
        memcpy(&bits, &d, 8);
        for (int i = 0; i < 8; ++i)
            *at++ = static_cast<char>(bits >> (8 * i));
    }
};

struct Save_Reader {
    const uint8_t *at;
    size_t left;
    // Keeps its first failure and answers zeros from then on, so LoadGame can read the whole
    // record and test once at the end.
    bool failed = false;
    int32_t Int()
    {
        if (failed || left < 4) {
            failed = true;
            return 0;
        }
        left -= 4;
        uint32_t v = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                     static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
        at += 4;
        return static_cast<int32_t>(v);
    }
    float Float()
    {
        int32_t bits = Int();
        float f;
        memcpy(&f, &bits, 4);
        return f;
    }
    double Double()
    {
        if (failed || left < 8) {
            failed = true;
            return 0;
        }
        left -= 8;
        uint64_t bits = 0;
        // Runs from the highest byte down, each step pushing the earlier ones up by eight bits, so
        // at[0] ends lowest. This mirrors Save_Writer::Double.
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | at[i];
        at += 8;
        double d;
        memcpy(&d, &bits, 8);
        return d;
    }
};

// Counts from a record pass through here before they drive a loop, which keeps the loops inside
// the variant's fixed arrays.
int Clamp_Count(int32_t n, int most) { return n < 0 ? 0 : (n > most ? most : n); }

} // namespace

int Entity_Class::SaveGame(dt_GearVariant *variant, char *out)
{
    // Fills the variant from the unit first, so whatever the caller had in it is overwritten. The
    // fields then go out without names or tags: their order is the format, and a change here needs
    // the same change in LoadGame.
    Save(variant);
    Save_Writer w{out};
    w.Int(variant->nWeapons);
    w.Int(variant->activeWeapon);
    for (int k = 0; k < variant->nWeapons; ++k) {
        const dt_GearHardPoint &r = variant->weapons[k];
        w.Int(r.token);
        w.Int(r.fileIndex);
        // The maximum goes before the current load, the reverse of the order in which the gear
        // variant's Load applies them. LoadGame reads them in this order.
        w.Int(r.maxAmmo);
        w.Int(r.ammo);
        w.Int(r.hardPointType);
        w.Int(r.damaged);
    }
    for (float f : {variant->iruv, variant->radar, variant->heat, variant->motion, variant->mag})
        w.Float(f);
    for (int32_t v : {variant->sensors, variant->fireControl, variant->armor, variant->size, variant->maneuver,
                      variant->movement1, variant->movement2})
        w.Int(v);
    w.Int(static_cast<int32_t>(variant->perks));
    w.Int(static_cast<int32_t>(variant->flaws));
    w.Int(variant->smokeLevel);
    w.Int(variant->limping);
    w.Int(variant->hitPoints);
    w.Int(variant->alive);
    w.Int(variant->fireControlStateCount);
    for (int i = 0; i < variant->fireControlStateCount; ++i)
        w.Int(variant->fireControlState[i]);
    w.Int(variant->sensorStateCount);
    for (int i = 0; i < variant->sensorStateCount; ++i)
        w.Int(variant->sensorState[i]);
    w.Int(variant->brainFlag);
    // The orientation is stored as a quaternion with w last, followed by the position. Together
    // they stand for the whole Transform.
    Quaternion_Class q = Transform.Get_Quaternion();
    for (double d : {q.x, q.y, q.z, q.w})
        w.Double(d);
    for (int i = 0; i < 3; ++i)
        w.Double(Transform.p[i]);
    return static_cast<int>(w.at - out);
}

// Answers the number of bytes used, so a caller can step to what follows, or -1. The variant is
// filled during the reading and may hold partial values after a failure, but the unit is not
// touched until the record has been read in full.
int Entity_Class::LoadGame(char *in, int length, char **buffers, dt_GearVariant *variant)
{
    if (!in || !variant)
        return -1;
    Save_Reader r{reinterpret_cast<const uint8_t *>(in), static_cast<size_t>(length < 0 ? 0 : length)};
    variant->nWeapons = Clamp_Count(r.Int(), DT_MAX_WEAPONS);
    variant->activeWeapon = r.Int();
    for (int k = 0; k < variant->nWeapons; ++k) {
        dt_GearHardPoint &w = variant->weapons[k];
        w.token = r.Int();
        w.fileIndex = r.Int();
        w.maxAmmo = r.Int();
        w.ammo = r.Int();
        w.hardPointType = r.Int();
        w.damaged = r.Int();
    }
    for (float *f : {&variant->iruv, &variant->radar, &variant->heat, &variant->motion, &variant->mag})
        *f = r.Float();
    for (int32_t *v : {&variant->sensors, &variant->fireControl, &variant->armor, &variant->size, &variant->maneuver,
                       &variant->movement1, &variant->movement2})
        *v = r.Int();
    variant->perks = static_cast<uint32_t>(r.Int());
    variant->flaws = static_cast<uint32_t>(r.Int());
    variant->smokeLevel = r.Int();
    variant->limping = r.Int();
    variant->hitPoints = r.Int();
    variant->alive = r.Int();
    variant->fireControlStateCount = Clamp_Count(r.Int(), 16);
    for (int i = 0; i < variant->fireControlStateCount; ++i)
        variant->fireControlState[i] = r.Int();
    variant->sensorStateCount = Clamp_Count(r.Int(), 16);
    for (int i = 0; i < variant->sensorStateCount; ++i)
        variant->sensorState[i] = r.Int();
    variant->brainFlag = r.Int();
    // The mark is not part of the saved bytes. It must be set here, or Load would ignore the life,
    // smoke and panel states just read.
    variant->stateSaved = 1;
    Quaternion_Class q(1, 0, 0, 0);
    q.x = r.Double();
    q.y = r.Double();
    q.z = r.Double();
    q.w = r.Double();
    Vector_3D_Class position;
    position.x = r.Double();
    position.y = r.Double();
    position.z = r.Double();
    if (r.failed) {
        mt7_log(MT7_LOG_ERROR, "unit save record: truncated");
        return -1;
    }
    if (!Load(variant, buffers))
        return -1;   // figures no unit can hold: the unit is unchanged
    // The matrix from the quaternion supplies the rotation and the position is put in afterwards.
    // Transform is replaced last, so a refused variant leaves the unit where it stood.
    Matrix_3D_Class m = q.Get_Matrix();
    m.p[0] = position.x;
    m.p[1] = position.y;
    m.p[2] = position.z;
    Transform = m;
    return static_cast<int>(r.at - reinterpret_cast<const uint8_t *>(in));
}
