/*
 * Turns animation set files into linked lists of per-part key data and writes such lists back as
 * text. Load_DirectX_Animation_Array picks the text or the binary reader from the path's ending;
 * both gather one part at a time in two shared key buffers, pass it to Make_Animation and hang the
 * result on the current node. A new node joins its list before its data is read, so a loader whose
 * read fails can free everything through Delete_DirectX_Animation. The text functions share the
 * file position: each starts where its caller stopped.
 */
#include "util/anim_set.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "host/crt_helpers.h"
#include "util/byte_cursor.h"
#include "util/data_item.h"
#include "util/dp_crc32.h"
#include "util/x_lexer.h"

namespace {

const char XB_TYPE[] = "xb";
const int TEXT_NAME_SIZE = ANIMATION_SET_NAME_LENGTH + 1;
// With the flag false the writers add a key this many frames after the last.
const int SAVE_CLOSING_FRAMES = 10;

// The keys of one animation as a reader collects them.
struct Animation_Keys {
    int Rotations = 0;
    int Translations = 0;
    // Set by any scale block, even one without keys, which leaves the factors at 1.
    bool Scaled = false;
    float Scale[3] = {1.0f, 1.0f, 1.0f};
};

// Accepts 0 to 511. The upper bound keeps key indexes inside the 512-entry buffers the loaders
// allocate and the scale array in Read_Text_Keys.
bool Count_Acceptable(int count) { return count >= 0 && count < ANIMATION_SET_MAX_KEYS; }

// The data of one animation, or null when its keys break the contract.
ANIMATION_DATA *Make_Animation(char *name, const Animation_Keys &k, ROTATION_KEY_FRAME *rotations,
                               TRANSLATION_KEY_FRAME *translations)
{
    if (!ANIMATION_DATA::Keys_Acceptable(k.Rotations, rotations, k.Translations, translations))
        return nullptr;
    // Keys_Acceptable is not given the scale, so an infinite or NaN factor has to be refused here.
    for (float s : k.Scale) {
        if (!std::isfinite(s))
            return nullptr;
    }
    return new ANIMATION_DATA(name, k.Rotations, rotations, k.Translations, translations, k.Scaled, k.Scale[0],
                              k.Scale[1], k.Scale[2]);
}

HIERARCHY_ANIMATION_SET *New_Node()
{
    return new HIERARCHY_ANIMATION_SET{nullptr, nullptr};
}

// Links the node at once, before it has data, so that after a failure it can still be reached from
// the head of the list and freed.
HIERARCHY_ANIMATION_SET *Append_Node(HIERARCHY_ANIMATION_SET *current)
{
    current->next = New_Node();
    return current->next;
}

void Delete_Sets(HIERARCHY_ANIMATION_SET **sets, int count)
{
    for (int i = 0; i < count; ++i) {
        Delete_DirectX_Animation(sets[i]);
        sets[i] = nullptr;
    }
}

// Looks at the last two characters alone and asks for no dot, so "walk.XB" and plain "xb" both
// pass. The length test keeps path + n - 2 from pointing ahead of the string.
bool Ends_In_Xb(const char *path)
{
    const size_t n = std::strlen(path);
    return n >= 2 && strnicmp(path + n - 2, "xb", 2) == 0;
}

// --- text form -------------------------------------------------------------

bool Read_Text_Keys(FILE *file, int type, Animation_Keys &k, ROTATION_KEY_FRAME *rotations,
                    TRANSLATION_KEY_FRAME *translations)
{
    int count;
    if (fscanf(file, "%d;", &count) != 1 || !Count_Acceptable(count))
        return false;
    // Scale keys are all parsed, to move the file past them, but just the first one is used below.
    TRANSLATION_KEY_FRAME scale[ANIMATION_SET_MAX_KEYS];
    int values;
    char separator;
    for (int i = 0; i < count; ++i) {
        if (type == ANIMATION_KEY_ROTATION) {
            ROTATION_KEY_FRAME &r = rotations[i];
            // The final %c takes the ',' between keys or the ';' after the last one, so the next
            // read starts on the next key or on the end of the block.
            if (fscanf(file, "%d;%d;%f,%f,%f,%f;;%c", &r.Frame, &values, &r.w, &r.x, &r.y, &r.z, &separator) != 7)
                return false;
        } else {
            TRANSLATION_KEY_FRAME &t = type == ANIMATION_KEY_SCALE ? scale[i] : translations[i];
            if (fscanf(file, "%d;%d;%f,%f,%f;;%c", &t.Frame, &values, &t.x, &t.y, &t.z, &separator) != 6)
                return false;
        }
    }
    if (type == ANIMATION_KEY_ROTATION) {
        k.Rotations = count;
    } else if (type == ANIMATION_KEY_TRANSLATION) {
        k.Translations = count;
    } else {
        k.Scaled = true;
        if (count > 0) {
            k.Scale[0] = scale[0].x;
            k.Scale[1] = scale[0].y;
            k.Scale[2] = scale[0].z;
        }
    }
    return true;
}

// The key blocks of one animation; token is left on the word after them.
bool Read_Text_Key_Blocks(FILE *file, X_TOKEN &token, Animation_Keys &k, ROTATION_KEY_FRAME *rotations,
                          TRANSLATION_KEY_FRAME *translations)
{
    token = X_Lexer.Get_Token(file);
    while (token == _ANIMATIONKEY) {
        X_Lexer.Get_Token(file);
        int type;
        if (fscanf(file, "%d;", &type) != 1 || type < ANIMATION_KEY_ROTATION || type > ANIMATION_KEY_TRANSLATION)
            return false;
        if (!Read_Text_Keys(file, type, k, rotations, translations))
            return false;
        X_Lexer.Get_Token(file);
        token = X_Lexer.Get_Token(file);
    }
    return true;
}

// --- binary form -----------------------------------------------------------

bool Read_Binary_Keys(Byte_Cursor &c, int type, Animation_Keys &k, ROTATION_KEY_FRAME *rotations,
                      TRANSLATION_KEY_FRAME *translations)
{
    if (type < ANIMATION_KEY_ROTATION || type > ANIMATION_KEY_TRANSLATION)
        return true;   // carries no data
    int32_t count;
    if (!c.Read_I32(count) || !Count_Acceptable(count))
        return false;
    for (int i = 0; i < count; ++i) {
        int32_t frame;
        float v[4] = {};
        // These reads are not checked one by one; Failed answers for the whole key before any of
        // it is stored.
        c.Read_I32(frame);
        const int values = type == ANIMATION_KEY_ROTATION ? 4 : 3;
        for (int n = 0; n < values; ++n)
            c.Read_F32(v[n]);
        if (c.Failed())
            return false;
        if (type == ANIMATION_KEY_ROTATION) {
            rotations[i] = ROTATION_KEY_FRAME{frame, v[0], v[1], v[2], v[3]};
        } else if (type == ANIMATION_KEY_TRANSLATION) {
            translations[i] = TRANSLATION_KEY_FRAME{frame, v[0], v[1], v[2]};
        } else if (i == 0) {
            k.Scale[0] = v[0];
            k.Scale[1] = v[1];
            k.Scale[2] = v[2];
        }
    }
    if (type == ANIMATION_KEY_ROTATION)
        k.Rotations = count;
    else if (type == ANIMATION_KEY_TRANSLATION)
        k.Translations = count;
    else
        k.Scaled = true;
    return true;
}

// Reads one part: its name, then key blocks for as long as a key tag follows. For a part with
// rotations and translations the tags run 14, 14, 1: the first goes into passed, the second
// repeats the loop and the 1 ends it. At least one block must follow the name, as the loop body
// runs before separator is tested.
bool Read_Binary_Animation(Byte_Cursor &c, HIERARCHY_ANIMATION_SET *node, ROTATION_KEY_FRAME *rotations,
                           TRANSLATION_KEY_FRAME *translations)
{
    char name[TEXT_NAME_SIZE];
    int32_t passed, type, separator;
    if (!c.Read_String(name, ANIMATION_SET_NAME_LENGTH) || !c.Read_I32(passed))
        return false;
    Animation_Keys k;
    do {
        if (!c.Read_I32(type) || !Read_Binary_Keys(c, type, k, rotations, translations) || !c.Read_I32(separator))
            return false;
    } while (separator == ANIMATION_XB_KEY);
    node->animation = Make_Animation(name, k, rotations, translations);
    return node->animation != nullptr;
}

int Load_Binary_Array(char *path, HIERARCHY_ANIMATION_SET **sets, int capacity)
{
    Data_Item item;
    if (!item.From_Cache(path, XB_TYPE) && item.From_File(path) != Data_Item::FILE_OK)
        return 0;
    Byte_Cursor head(item.Data(), item.Size());
    uint32_t checksum, size;
    // size counts its own four bytes and what follows, but not the checksum. In a 12-byte image
    // with a set count of zero it is 8: the checksum covers bytes 4 to 11 and body is the four
    // bytes from offset 8. An item too short for both head reads is refused before item.Size() - 4
    // is worked out.
    if (!head.Read_U32(checksum) || !head.Read_U32(size) || size < 4 || size > item.Size() - 4)
        return 0;
    if (dp_crc32(item.Data() + 4, static_cast<int>(size)) != checksum)
        return 0;
    Byte_Cursor body(item.Data() + 8, size - 4);
    int32_t count;
    if (!body.Read_I32(count) || count < 0 || count > capacity)
        return 0;
    std::unique_ptr<ROTATION_KEY_FRAME[]> rotations(new ROTATION_KEY_FRAME[ANIMATION_SET_MAX_KEYS]);
    std::unique_ptr<TRANSLATION_KEY_FRAME[]> translations(new TRANSLATION_KEY_FRAME[ANIMATION_SET_MAX_KEYS]);
    for (int i = 0; i < count; ++i) {
        sets[i] = New_Node();
        // Set lengths are not stored, so the answer is what tells body where the next set starts.
        const int used = Recursive_Read_Animation_Set(body.Here(), body.Left(), sets[i], rotations.get(),
                                                      translations.get());
        if (used < 0) {
            Delete_Sets(sets, i + 1);
            return 0;
        }
        body.Skip(static_cast<size_t>(used));
    }
    return count;
}

int Load_Text_Array(char *path, HIERARCHY_ANIMATION_SET **sets, int capacity)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return 0;
    X_TOKEN token;
    int count = 0;
    bool ok = Check_DirectX_Header(file, token);
    while (ok && token != _ANIMATIONSET && !feof(file))
        token = X_Lexer.Get_Token(file);
    std::unique_ptr<ROTATION_KEY_FRAME[]> rotations(new ROTATION_KEY_FRAME[ANIMATION_SET_MAX_KEYS]);
    std::unique_ptr<TRANSLATION_KEY_FRAME[]> translations(new TRANSLATION_KEY_FRAME[ANIMATION_SET_MAX_KEYS]);
    while (ok && token == _ANIMATIONSET) {
        // Another set begins with the array already full: the whole file is refused rather than
        // cut to capacity.
        if (count == capacity) {
            ok = false;
            break;
        }
        // Counted before it is read, so Delete_Sets below also covers a set that fails halfway.
        sets[count++] = New_Node();
        X_Lexer.Get_Token(file);
        ok = Recursive_Read_Animation_Set(file, sets[count - 1], rotations.get(), translations.get());
        token = X_Lexer.Get_Token(file);
    }
    fclose(file);
    if (!ok) {
        Delete_Sets(sets, count);
        return 0;
    }
    return count;
}

// --- writers ---------------------------------------------------------------

void Save_Animation_Block(FILE *file, ANIMATION_DATA *animation, bool flag)
{
    // Room for "anim-" (5), a name of 63 and the terminator, 69 of the 72 bytes; snprintf cuts a
    // longer one.
    char block[TEXT_NAME_SIZE + 8];
    Animation_Block_Name(animation->Name ? animation->Name : "", block, sizeof block);
    fprintf(file, " Animation %s {\n", block);
    fprintf(file, "  {%s}\n", animation->Name ? animation->Name : "");
    Save_Rotations(file, animation->Rotations_Count, animation->Rotations_Key_Frames, flag);
    Save_Translations(file, animation->Translations_Count, animation->Translations_Key_Frames, flag);
    fprintf(file, " }\n");
}

void Save_Animation(FILE *file, ANIMATION_DATA *animation, bool flag)
{
    // Runs ahead of the write, so the counts and keys printed are the ones this call leaves in
    // animation.
    animation->Compute_Optimum_Animation();
    Save_Animation_Block(file, animation, flag);
}

// end is the mark the reader's %c takes: ',' before another key, ';' after the last. %f prints six
// decimals, so 0.12345678 becomes 0.123457.
void Write_Key(FILE *file, int frame, const ROTATION_KEY_FRAME_CLASS &k, char end)
{
    fprintf(file, "  %d; 4; %f, %f, %f, %f;;%c\n", frame, k.Q.w, k.Q.x, k.Q.y, k.Q.z, end);
}

void Write_Key(FILE *file, int frame, const TRANSLATION_KEY_FRAME_CLASS &k, char end)
{
    const Vector_3D_Class &t = k.Translation;
    fprintf(file, "  %d; 3; %f, %f, %f;;%c\n", frame, t.x, t.y, t.z, end);
}

// One key block; with the flag false a last key repeats the final one
// SAVE_CLOSING_FRAMES later.
template <class Key>
void Save_Keys(FILE *file, int type, int count, const Key *keys, bool flag)
{
    // An empty track has no last key to repeat, so it gets no closing key. With keys at frames 0
    // and 20 and flag false the block announces 3 keys, at 0, 20 and 30; the extra one must be
    // counted because the reader takes exactly the announced number.
    const bool closing = !flag && count > 0;
    fprintf(file, "  AnimationKey {\n  %d;\n  %d;\n", type, closing ? count + 1 : count);
    for (int i = 0; i < count; ++i)
        Write_Key(file, keys[i].Frame, keys[i], (i + 1 < count || closing) ? ',' : ';');
    if (closing)
        Write_Key(file, keys[count - 1].Frame + SAVE_CLOSING_FRAMES, keys[count - 1], ';');
    fprintf(file, "  }\n");
}

} // namespace

int Load_DirectX_Animation_Array(char *path, HIERARCHY_ANIMATION_SET **sets, int capacity)
{
    if (!path)
        return 0;
    return Ends_In_Xb(path) ? Load_Binary_Array(path, sets, capacity) : Load_Text_Array(path, sets, capacity);
}

// Builds one node per animation block, reusing the same two buffers for each. At least one block
// is required, unlike in the binary form, because the first token has to be _ANIMATION.
bool Recursive_Read_Animation_Set(FILE *file, HIERARCHY_ANIMATION_SET *node, ROTATION_KEY_FRAME *rotations,
                                  TRANSLATION_KEY_FRAME *translations)
{
    if (X_Lexer.Get_Token(file) != _ANIMATION)
        return false;
    HIERARCHY_ANIMATION_SET *current = node;
    for (;;) {
        X_Lexer.Get_Token(file);
        X_Lexer.Get_Token(file);
        char name[TEXT_NAME_SIZE];
        X_Lexer.Get_String(file, name, sizeof name);
        X_Lexer.Get_Token(file);
        Animation_Keys k;
        X_TOKEN token;
        if (!Read_Text_Key_Blocks(file, token, k, rotations, translations))
            return false;
        current->animation = Make_Animation(name, k, rotations, translations);
        if (!current->animation)
            return false;
        // The key reader has already taken the word that ended this animation, so this token must
        // open another animation or close the set; anything else is malformed.
        token = X_Lexer.Get_Token(file);
        if (token != _ANIMATION)
            return token == _CLOSE_BRACE && !feof(file);
        current = Append_Node(current);
    }
}

// Each animation consumes its own close tag, so a 1 seen by this loop closes the set. A set of
// just that tag is valid: it answers 4 and leaves node with null data.
int Recursive_Read_Animation_Set(const uint8_t *data, size_t size, HIERARCHY_ANIMATION_SET *node,
                                 ROTATION_KEY_FRAME *rotations, TRANSLATION_KEY_FRAME *translations)
{
    Byte_Cursor c(data, size);
    int32_t tag;
    if (!c.Read_I32(tag))
        return -1;
    HIERARCHY_ANIMATION_SET *current = node;
    bool first = true;
    while (tag == ANIMATION_XB_ANIMATION) {
        if (!first)
            current = Append_Node(current);
        first = false;
        if (!Read_Binary_Animation(c, current, rotations, translations) || !c.Read_I32(tag))
            return -1;
    }
    return tag == ANIMATION_XB_CLOSE ? static_cast<int>(c.Position()) : -1;
}

HIERARCHY_ANIMATION_SET *Load_DirectX_Animation(char *path)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return nullptr;
    X_TOKEN token;
    bool ok = Check_DirectX_Header(file, token);
    while (ok && token != _ANIMATIONSET && !feof(file))
        token = X_Lexer.Get_Token(file);
    HIERARCHY_ANIMATION_SET *set = nullptr;
    if (ok && token == _ANIMATIONSET)
        set = Load_Animation_KeyFrames(file);
    fclose(file);
    return set;
}

HIERARCHY_ANIMATION_SET *Load_Animation_KeyFrames(FILE *file)
{
    std::unique_ptr<ROTATION_KEY_FRAME[]> rotations(new ROTATION_KEY_FRAME[ANIMATION_SET_MAX_KEYS]);
    std::unique_ptr<TRANSLATION_KEY_FRAME[]> translations(new TRANSLATION_KEY_FRAME[ANIMATION_SET_MAX_KEYS]);
    HIERARCHY_ANIMATION_SET *set = New_Node();
    // Takes the "{", because the reader below expects to start after it.
    X_Lexer.Get_Token(file);
    if (!Recursive_Read_Animation_Set(file, set, rotations.get(), translations.get())) {
        Delete_DirectX_Animation(set);
        return nullptr;
    }
    return set;
}

void Delete_DirectX_Animation(HIERARCHY_ANIMATION_SET *set)
{
    while (set) {
        HIERARCHY_ANIMATION_SET *next = set->next;
        if (set->animation)
            set->animation->Release();
        delete set;
        set = next;
    }
}

bool Save_DirectX_Animation(char *name, HIERARCHY_ANIMATION_SET *set, bool flag)
{
    // Appending lets repeated calls gather several sets in one file. The header that the text
    // loaders check for is not written here.
    FILE *file = fopen(name, "a");
    if (!file)
        return false;
    fprintf(file, "AnimationSet {\n");
    for (HIERARCHY_ANIMATION_SET *node = set; node; node = node->next) {
        if (node->animation)
            Save_Animation(file, node->animation, flag);
    }
    fprintf(file, "}\n");
    fclose(file);
    return true;
}

// Writes the keys as they stand, without Compute_Optimum_Animation, and always asks for the
// closing key. The file stays open for the caller.
void Save_Animation_KeyFrames(FILE *file, ANIMATION_DATA *animation)
{
    fprintf(file, "AnimationSet {\n");
    Save_Animation_Block(file, animation, false);
    fprintf(file, "}\n");
}

void Save_Rotations(FILE *file, int count, ROTATION_KEY_FRAME_CLASS *keys, bool flag)
{
    Save_Keys(file, ANIMATION_KEY_ROTATION, count, keys, flag);
}

void Save_Translations(FILE *file, int count, TRANSLATION_KEY_FRAME_CLASS *keys, bool flag)
{
    Save_Keys(file, ANIMATION_KEY_TRANSLATION, count, keys, flag);
}

// A run of separators counts as one: "walk__left-arm" gives "anim-left". "--arm" has a single
// word, so the whole name is kept, dashes included, and the result is "anim---arm".
void Animation_Block_Name(const char *name, char *out, size_t size)
{
    const char *separators = "-_.";
    const char *first = name + std::strspn(name, separators);
    const char *first_end = first + std::strcspn(first, separators);
    const char *second = first_end + std::strspn(first_end, separators);
    const size_t second_length = std::strcspn(second, separators);
    if (*first && second_length > 0)
        snprintf(out, size, "anim-%.*s", static_cast<int>(second_length), second);
    else
        snprintf(out, size, "anim-%s", name);
}
