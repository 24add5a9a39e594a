// The unit spawners' blocks of the world files: the text "FountainSystem"
// block with its "Loadable" and "Fountain" blocks, the binary record's body
// (the same keyword numbers, each block a run of number and value pairs
// ended by 1 or 0), and the text writer.
#include "gameobjs/world/spawner.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "aisystem/script/script.h"
#include "util/state_keywords.h"

namespace {

// Each value is both a STATE_FILE_TOKEN number returned by the lexer and the key stored as an
// integer in a binary record, so renumbering one breaks both readers and the writer. END and CLOSE
// both stop a block loop.
enum {
    SPAWNER_TOKEN_END = 0,
    SPAWNER_TOKEN_CLOSE = 1,
    SPAWNER_TOKEN_TRUE = 3,
    SPAWNER_TOKEN_DEFINITION_FILE = 60,
    SPAWNER_TOKEN_NAME = 62,
    SPAWNER_TOKEN_OBJECT_TYPE = 63,
    SPAWNER_TOKEN_POSITION = 64,
    SPAWNER_TOKEN_ROTATION = 65,
    SPAWNER_TOKEN_TEAM_ID = 108,
    SPAWNER_TOKEN_SCRIPT_FILE = 161,
    SPAWNER_TOKEN_MAX_LIVING = 299,
    SPAWNER_TOKEN_POP_LIMIT = 300,
    SPAWNER_TOKEN_LOADABLE = 301,
    SPAWNER_TOKEN_FOUNTAIN = 302,
    SPAWNER_TOKEN_SPAWN_MODE = 303,
    SPAWNER_TOKEN_MAX_OUTPUT = 304,
    SPAWNER_TOKEN_BATCH_SIZE = 305,
    SPAWNER_TOKEN_ACTIVE = 306,
    SPAWNER_TOKEN_HOMOGENEOUS = 307,
    SPAWNER_TOKEN_FLAGS = 308,
    SPAWNER_TOKEN_LOAD_INDEX = 309,
    SPAWNER_TOKEN_MIN_MAGIC = 350,
    SPAWNER_TOKEN_MAX_MAGIC = 351,
    SPAWNER_TOKEN_KILL_DISTANCE = 352,
};
// "No_Team" .. "Team_8": the team number is the keyword's number less 99.
constexpr int SPAWNER_FIRST_TEAM_TOKEN = 99;
// The highest team number is 107 - 99 = 8. The readers use this pair as a range check and Save
// uses it to decide whether a team has a word.
constexpr int SPAWNER_LAST_TEAM_TOKEN = 107;

typedef Lexical_Class<STATE_FILE_TOKEN> Spawner_Lexer;

// Returns the token as an int, so it compares directly with the unnamed enum above.
int Spawner_Next_Token(Spawner_Lexer &lexer, FILE *file)
{
    return lexer.Get_Token(file);
}

// The object-type words a "Loadable" block takes.
bool Is_Spawner_Object_Type(int token)
{
    // Guards the text reader against taking some other keyword as a type, and tells Save_Loadable
    // whether a stored number can be written as an object-type word.
    return (token >= 70 && token <= 85) || (token >= 326 && token <= 329) || token == 347;
}

// One word after blanks, as "%s" reads it, into a FOUNTAIN_NAME_SIZE
// buffer: a longer word is cut, its rest read and dropped. False at the end
// of the file.
bool Read_Spawner_Word(FILE *file, char *out)
{
    // c must stay an int: EOF has to remain distinct from every character, and isspace needs the
    // unsigned character value that fgetc returns.
    int c;
    do
        c = fgetc(file);
    while (c != EOF && isspace(c));
    // Only blanks were left. The buffer becomes an empty string and the callers leave their
    // setting as it was.
    if (c == EOF) {
        out[0] = '\0';
        return false;
    }
    int n = 0;
    // Characters past the 127th are still consumed, so the tail of a long word is not taken for
    // the next keyword. Only a blank ends the word, so a brace written directly against it becomes
    // part of the name.
    for (; c != EOF && !isspace(c); c = fgetc(file))
        if (n < FOUNTAIN_NAME_SIZE - 1)
            out[n++] = static_cast<char>(c);
    // The blank that ended the word goes back to the stream, leaving the file just after the word
    // for the lexer or fscanf call that follows.
    if (c != EOF)
        ungetc(c, file);
    // n is at most 127 here, so the zero lands inside the 128-byte buffer.
    out[n] = '\0';
    return true;
}

// A read cursor over a binary body that never reads at or past `end`
// (null: the caller vouches for the bytes). A read that does not fit fails
// and leaves the cursor at the end.
struct Spawner_Reader {
    // The cursor is advanced by the reads below and, for nested blocks, by the manager adding the
    // bytes that a nested Load reports as used.
    char *at;
    const char *end;

    bool Fits(size_t n)
    {
        // Compares the bytes left with n instead of forming at + n, which could point beyond the
        // buffer.
        if (!end || static_cast<size_t>(end - at) >= n)
            return true;
        // Moving to the end makes every later read fail too, so one short value also stops the
        // caller's key loop at its next Int.
        at = const_cast<char *>(end);
        return false;
    }
    // On failure v is left untouched, so callers must test the result before they use it.
    bool Int(int32_t &v)
    {
        if (!Fits(4))
            return false;
        // Builds the number low byte first, which works at any alignment and on any host byte
        // order. The bytes 2C 01 00 00 give 0x2C + (0x01 << 8) = 44 + 256 = 300, the population
        // limit key. The unsigned char cast keeps bytes of 0x80 and above from being sign-extended
        // over the higher bits.
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
        at += 4;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool Float(float &v)
    {
        int32_t bits;
        if (!Int(bits))
            return false;
        // Copies the bit pattern and does not convert the number: 0x3F800000 becomes 1.0, not
        // 1065353216.0.
        memcpy(&v, &bits, sizeof v);
        return true;
    }
    // A zero-terminated string, cut to FOUNTAIN_NAME_SIZE - 1 characters.
    bool String(char *out)
    {
        // With a bound, the search for the zero stays inside the body. Without one, strlen relies
        // on the caller's data being terminated.
        const char *stop = end ? static_cast<const char *>(memchr(at, '\0', static_cast<size_t>(end - at)))
                               : at + strlen(at);
        // No terminator before the end: the partial text is dropped, not returned cut, and the
        // cursor moves to the end as in Fits.
        if (!stop) {
            at = const_cast<char *>(end);
            out[0] = '\0';
            return false;
        }
        size_t n = static_cast<size_t>(stop - at);
        if (n > FOUNTAIN_NAME_SIZE - 1)
            n = FOUNTAIN_NAME_SIZE - 1;
        memcpy(out, at, n);
        out[n] = '\0';
        // Steps over the whole stored string and its zero even when the copy was cut. A string of
        // 200 characters yields 127 but moves the cursor by 201, so the next key is read from the
        // right place.
        at = const_cast<char *>(stop) + 1;
        return true;
    }
};

// The system's "MaxLiving:" is the size of every unit pool, all built at
// load time: a value past the per-fountain limit is held at that limit.
uint32_t Spawner_Pool_Size(int32_t value)
{
    // Examples: 5 stays 5, 40 becomes 16, and -1 also becomes 16, since a negative value cast to
    // unsigned would ask for a huge pool. Zero passes through as 0.
    if (value < 0 || value > static_cast<int32_t>(FOUNTAIN_MAX_ALIVE))
        return FOUNTAIN_MAX_ALIVE;
    return static_cast<uint32_t>(value);
}

} // namespace

// ---------------------------------------------------------------------------
// Text reading

void CFountain_Manager_Class::Load(FILE *file)
{
    // The reset comes before the null check, so a call with no file still leaves an empty system.
    Reset();
    if (!file)
        return;
    Spawner_Lexer lexer(Fountain_Manager_File_Keywords);
    lexer.Get_Token(file);   // "{"
    // The lexer and the direct reads of numbers and words take turns on the same file position.
    // Each case must consume exactly its own value, or the loop would read the remainder as
    // keywords.
    for (int token = lexer.Get_Token(file); token != SPAWNER_TOKEN_CLOSE && token != SPAWNER_TOKEN_END;
         token = lexer.Get_Token(file)) {
        switch (token) {
        // Any word other than the true keyword switches the system off.
        case SPAWNER_TOKEN_ACTIVE: active = Spawner_Next_Token(lexer, file) == SPAWNER_TOKEN_TRUE; break;
        case SPAWNER_TOKEN_MAX_LIVING: {
            int value = 0;
            // When no number follows, the present value is kept.
            if (fscanf(file, "%d", &value) == 1)
                maxAliveAtInstant = Spawner_Pool_Size(value);
            break;
        }
        case SPAWNER_TOKEN_POP_LIMIT: {
            int value = 0;
            if (fscanf(file, "%d", &value) == 1)
                maxToSpawn = static_cast<uint32_t>(value);
            break;
        }
        // The nested reader consumes its block from the opening to the closing brace, so this loop
        // resumes at the next key of the system block.
        case SPAWNER_TOKEN_LOADABLE: Load_Loadable(file); break;
        case SPAWNER_TOKEN_FOUNTAIN: {
            // The team is preset to 99, outside the 0 to 8 that a team word can give, so a block
            // without a team stays distinguishable from one that says "No_Team", which reads as 0.
            CFountain_Class *f = new CFountain_Class(Matrix_3D_Class(), FOUNTAIN_NO_TEAM_ID);
            f->Load(file);
            fountains.Append(f);   // the list keeps the creator's reference
            break;
        }
        default: break;
        }
    }
}

void CFountain_Manager_Class::Load_Loadable(FILE *file)
{
    if (!file)
        return;
    Spawner_Lexer lexer(Fountain_Manager_File_Keywords);
    // These buffers must outlive the loop, because kind only points into them until
    // Add_Fountain_Loadable makes the manager's own copies.
    char definition[FOUNTAIN_NAME_SIZE] = "";
    char script[FOUNTAIN_NAME_SIZE] = "";
    fountain_loadable_struct kind;
    lexer.Get_Token(file);   // "{"
    for (int token = lexer.Get_Token(file); token != SPAWNER_TOKEN_CLOSE && token != SPAWNER_TOKEN_END;
         token = lexer.Get_Token(file)) {
        switch (token) {
        case SPAWNER_TOKEN_DEFINITION_FILE:
            // If no definition is read, the name stays null and Add_Fountain_Loadable refuses the
            // kind.
            if (Read_Spawner_Word(file, definition))
                kind.definition.name = definition;
            break;
        case SPAWNER_TOKEN_OBJECT_TYPE: {
            // The type word is consumed even when it is not an accepted one; the kind then keeps
            // the type it had, 70 by default.
            const int type = lexer.Get_Token(file);
            if (Is_Spawner_Object_Type(type))
                kind.objectType = static_cast<uint32_t>(type);
            break;
        }
        case SPAWNER_TOKEN_SCRIPT_FILE:
            if (Read_Spawner_Word(file, script))
                kind.scriptFile = script;
            break;
        default: break;
        }
    }
    // The order of these calls matters, since fountains refer to kinds by their index in the
    // table.
    Add_Fountain_Loadable(kind);
}

// Only the settings named in the block change; the others keep what the constructor or an earlier
// call gave. A repeated key overrides the earlier one, except the load index, which adds to the
// table.
void CFountain_Class::Load(FILE *file)
{
    if (!file)
        return;
    Spawner_Lexer lexer(Fountain_File_Keywords);
    char word[FOUNTAIN_NAME_SIZE];
    // The angles are held back until the loop ends because Set_Rotation also uses the position,
    // which may come later in the block.
    float angles[3] = {0, 0, 0};
    lexer.Get_Token(file);   // "{"
    for (int token = lexer.Get_Token(file); token != SPAWNER_TOKEN_CLOSE && token != SPAWNER_TOKEN_END;
         token = lexer.Get_Token(file)) {
        int value = 0;
        switch (token) {
        case SPAWNER_TOKEN_NAME:
            if (Read_Spawner_Word(file, word))
                Set_Access_Name(word);
            break;
        case SPAWNER_TOKEN_POSITION: {
            // Starts from the present position, so coordinates that fscanf fails to read keep
            // their old value. For "10,20" x and y change and z stays.
            float v[3] = {static_cast<float>(transform.p[0]), static_cast<float>(transform.p[1]),
                          static_cast<float>(transform.p[2])};
            (void)!fscanf(file, "%f,%f,%f", &v[0], &v[1], &v[2]);
            for (int i = 0; i < 3; ++i)
                transform.p[i] = v[i];
            break;
        }
        case SPAWNER_TOKEN_ROTATION: (void)!fscanf(file, "%f,%f,%f", &angles[0], &angles[1], &angles[2]); break;
        case SPAWNER_TOKEN_TEAM_ID: {
            const int team = lexer.Get_Token(file);
            // The keyword number less 99 is the team: token 101 gives team 2. Other tokens are
            // consumed and leave the team unchanged.
            if (team >= SPAWNER_FIRST_TEAM_TOKEN && team <= SPAWNER_LAST_TEAM_TOKEN)
                teamId = static_cast<uint16_t>(team - SPAWNER_FIRST_TEAM_TOKEN);
            break;
        }
        case SPAWNER_TOKEN_SCRIPT_FILE:
            if (Read_Spawner_Word(file, word))
                Set_User_Script(new Script_Class(word));
            break;
        case SPAWNER_TOKEN_MAX_LIVING:
            // The value is narrowed to 16 bits before the setter clamps it: 40 gives 16, and -1
            // becomes 65535 and so also 16.
            if (fscanf(file, "%d", &value) == 1)
                Set_Max_Alive(static_cast<unsigned short>(value));
            break;
        case SPAWNER_TOKEN_SPAWN_MODE:
            if (fscanf(file, "%d", &value) == 1)
                Set_Spawn_Mode(static_cast<unsigned short>(value));
            break;
        case SPAWNER_TOKEN_MAX_OUTPUT:
            if (fscanf(file, "%d", &value) == 1)
                Set_Max_Spawn(static_cast<unsigned short>(value));
            break;
        case SPAWNER_TOKEN_BATCH_SIZE:
            // A value outside 1 to 8 is ignored by the setter and not clamped, unlike the living
            // limit above.
            if (fscanf(file, "%d", &value) == 1)
                Set_Batch_Size(static_cast<unsigned short>(value));
            break;
        case SPAWNER_TOKEN_ACTIVE: Set_Active(Spawner_Next_Token(lexer, file) == SPAWNER_TOKEN_TRUE); break;
        case SPAWNER_TOKEN_HOMOGENEOUS: flags.homogeneous = Spawner_Next_Token(lexer, file) == SPAWNER_TOKEN_TRUE; break;
        case SPAWNER_TOKEN_FLAGS:
            // Replaces the whole word, including the byte set by the homogeneous key, so whichever
            // of the two keys comes last decides that byte.
            if (fscanf(file, "%d", &value) == 1)
                flags.Set_Word(static_cast<uint32_t>(value));
            break;
        case SPAWNER_TOKEN_LOAD_INDEX:
            // The result is ignored: an index already held changes nothing, and a seventeenth
            // different one is dropped.
            if (fscanf(file, "%d", &value) == 1)
                Add_Index(static_cast<unsigned short>(value));
            break;
        case SPAWNER_TOKEN_MIN_MAGIC: (void)!fscanf(file, "%f", &minMagic); break;
        case SPAWNER_TOKEN_MAX_MAGIC: (void)!fscanf(file, "%f", &maxMagic); break;
        case SPAWNER_TOKEN_KILL_DISTANCE: (void)!fscanf(file, "%f", &killDistance); break;
        default: break;   // "WalkableGraph:" and the rest have no action
        }
    }
    // Must follow the loop: it builds the transform and places the view sphere at the final
    // position. It runs with zero angles when the block has no rotation, so the sphere is still
    // placed.
    Set_Rotation(angles[0], angles[1], angles[2]);
}

// ---------------------------------------------------------------------------
// Binary reading

void CFountain_Manager_Class::Load(char **cursor)
{
    Load(cursor, nullptr);
}

void CFountain_Manager_Class::Load(char **cursor, const char *end)
{
    Reset();
    if (!cursor || !*cursor)
        return;
    Spawner_Reader in{*cursor, end};
    for (;;) {
        int32_t key;
        // A body that is cut short ends the loop like a closing key, and what was read so far is
        // kept.
        if (!in.Int(key) || key == SPAWNER_TOKEN_CLOSE || key == SPAWNER_TOKEN_END)
            break;
        int32_t value;
        switch (key) {
        case SPAWNER_TOKEN_MAX_LIVING:
            if (in.Int(value))
                maxAliveAtInstant = Spawner_Pool_Size(value);
            break;
        case SPAWNER_TOKEN_POP_LIMIT:
            // The cast keeps the bits, so a stored -1 becomes 4294967295, the largest limit.
            if (in.Int(value))
                maxToSpawn = static_cast<uint32_t>(value);
            break;
        // The count returned includes the nested block's own end key. A body of 60, 5, 1 is three
        // integers, so the cursor moves 12 bytes to the next system key. If the nested body is cut
        // short, the count reaches the end and the next Int stops this loop.
        case SPAWNER_TOKEN_LOADABLE: in.at += Load_Loadable(in.at, end); break;
        case SPAWNER_TOKEN_FOUNTAIN: {
            CFountain_Class *f = new CFountain_Class(Matrix_3D_Class(), FOUNTAIN_NO_TEAM_ID);
            in.at += f->Load(in.at, end);
            fountains.Append(f);
            break;
        }
        case SPAWNER_TOKEN_ACTIVE:
            if (in.Int(value))
                active = value == SPAWNER_TOKEN_TRUE;
            break;
        // A new key that carries a value needs its own case, otherwise its value would be read as
        // the next key.
        default: break;   // a number without an action takes no value
        }
    }
    *cursor = in.at;
}

unsigned int CFountain_Manager_Class::Load_Loadable(char *data, const char *end)
{
    if (!data)
        return 0;
    Spawner_Reader in{data, end};
    char script[FOUNTAIN_NAME_SIZE] = "";
    fountain_loadable_struct kind;
    kind.binary = 1;
    // Makes the index the member of the union in use. A body without a definition key therefore
    // names entry 0, whereas a text kind without one is refused.
    kind.definition.index = 0;
    for (;;) {
        int32_t key, value;
        if (!in.Int(key) || key == SPAWNER_TOKEN_CLOSE || key == SPAWNER_TOKEN_END)
            break;
        switch (key) {
        case SPAWNER_TOKEN_DEFINITION_FILE:
            if (in.Int(value))
                kind.definition.index = static_cast<uint32_t>(value);
            break;
        case SPAWNER_TOKEN_OBJECT_TYPE:
            // Unlike the text reader, this takes the number unchecked. A type that builds no unit
            // gets an empty pool, and Save_Loadable writes a type without a word as the default.
            if (in.Int(value))
                kind.objectType = static_cast<uint32_t>(value);
            break;
        case SPAWNER_TOKEN_SCRIPT_FILE:
            if (in.String(script))
                kind.scriptFile = script;
            break;
        default: break;
        }
    }
    Add_Fountain_Loadable(kind);
    // Counts from the start of the body through the end key, which the caller needs to step over
    // the block.
    return static_cast<unsigned int>(in.at - data);
}

// Follows the same rules as the text form, with fixed-size values: a position takes its key and
// three floats, 16 bytes in all.
unsigned int CFountain_Class::Load(char *data, const char *end)
{
    if (!data)
        return 0;
    Spawner_Reader in{data, end};
    char word[FOUNTAIN_NAME_SIZE];
    float angles[3] = {0, 0, 0};
    for (;;) {
        int32_t key, value;
        if (!in.Int(key) || key == SPAWNER_TOKEN_CLOSE || key == SPAWNER_TOKEN_END)
            break;
        switch (key) {
        case SPAWNER_TOKEN_NAME:
            if (in.String(word))
                Set_Access_Name(word);
            break;
        case SPAWNER_TOKEN_POSITION:
            for (int i = 0; i < 3; ++i) {
                float v;
                // Each coordinate is stored only if it was read, so a body cut short within the
                // position keeps the remaining old ones.
                if (in.Float(v))
                    transform.p[i] = v;
            }
            break;
        case SPAWNER_TOKEN_ROTATION:
            for (float &a : angles)
                in.Float(a);
            break;
        case SPAWNER_TOKEN_TEAM_ID:
            // The value is read before the range is tested, so a number that is no team is still
            // consumed and the cursor stays on the next key.
            if (in.Int(value) && value >= SPAWNER_FIRST_TEAM_TOKEN && value <= SPAWNER_LAST_TEAM_TOKEN)
                teamId = static_cast<uint16_t>(value - SPAWNER_FIRST_TEAM_TOKEN);
            break;
        case SPAWNER_TOKEN_SCRIPT_FILE:
            if (in.String(word))
                Set_User_Script(new Script_Class(word));
            break;
        case SPAWNER_TOKEN_MAX_LIVING:
            if (in.Int(value))
                Set_Max_Alive(static_cast<unsigned short>(value));
            break;
        case SPAWNER_TOKEN_SPAWN_MODE:
            if (in.Int(value))
                Set_Spawn_Mode(static_cast<unsigned short>(value));
            break;
        case SPAWNER_TOKEN_MAX_OUTPUT:
            if (in.Int(value))
                Set_Max_Spawn(static_cast<unsigned short>(value));
            break;
        case SPAWNER_TOKEN_BATCH_SIZE:
            if (in.Int(value))
                Set_Batch_Size(static_cast<unsigned short>(value));
            break;
        case SPAWNER_TOKEN_ACTIVE:
            if (in.Int(value))
                Set_Active(value == SPAWNER_TOKEN_TRUE);
            break;
        case SPAWNER_TOKEN_HOMOGENEOUS:
            if (in.Int(value))
                flags.homogeneous = value == SPAWNER_TOKEN_TRUE;
            break;
        case SPAWNER_TOKEN_FLAGS:
            if (in.Int(value))
                flags.Set_Word(static_cast<uint32_t>(value));
            break;
        case SPAWNER_TOKEN_LOAD_INDEX:
            if (in.Int(value))
                Add_Index(static_cast<unsigned short>(value));
            break;
        case SPAWNER_TOKEN_MIN_MAGIC: in.Float(minMagic); break;
        case SPAWNER_TOKEN_MAX_MAGIC: in.Float(maxMagic); break;
        case SPAWNER_TOKEN_KILL_DISTANCE: in.Float(killDistance); break;
        default: break;
        }
    }
    // As in the text form, this waits for the end of the block so that the order of position and
    // rotation does not matter.
    Set_Rotation(angles[0], angles[1], angles[2]);
    return static_cast<unsigned int>(in.at - data);
}

// ---------------------------------------------------------------------------
// Text writing

void CFountain_Manager_Class::Save(FILE *file)
{
    if (!file || numLoadables == 0)
        return;
    Spawner_Lexer lexer(Fountain_Manager_File_Keywords);
    // 298 is the keyword of the system block itself. Load expects its caller to have consumed that
    // word already, so no case there handles it.
    fprintf(file, "%s\n{     \n", lexer.Token_String(STATE_FILE_TOKEN(298)));
    fprintf(file, "\t%s\t%s     \n", lexer.Token_String(STATE_FILE_TOKEN(SPAWNER_TOKEN_ACTIVE)),
            active ? "true" : "false");
    fprintf(file, "\t%s\t%u     \n", lexer.Token_String(STATE_FILE_TOKEN(SPAWNER_TOKEN_MAX_LIVING)),
            maxAliveAtInstant);
    fprintf(file, "\t%s\t%u     \n", lexer.Token_String(STATE_FILE_TOKEN(SPAWNER_TOKEN_POP_LIMIT)), maxToSpawn);
    // Kinds are written in table order, because the load indices saved with each fountain are
    // positions in this table. Writing them in another order would make fountains produce
    // different units.
    for (unsigned int i = 0; i < numLoadables; ++i)
        Save_Loadable(file, i);
    fprintf(file, "# Fountains\n");
    // The list keeps the position of the walk itself, so nothing called inside the loop may walk
    // this same list.
    for (CFountain_Class **f = fountains.Begin(); f; f = fountains.Next())
        (*f)->Save(file);
    fprintf(file, "}\n\n");
}

void CFountain_Manager_Class::Save_Loadable(FILE *file, unsigned int index)
{
    if (!file || index >= numLoadables || !loadables[index])
        return;
    const fountain_loadable_struct *kind = loadables[index];
    Spawner_Lexer lexer(Fountain_Manager_File_Keywords);
    fprintf(file, "\t%s\n\t{     \n", lexer.Token_String(STATE_FILE_TOKEN(SPAWNER_TOKEN_LOADABLE)));
    const char *definitionKey = lexer.Token_String(STATE_FILE_TOKEN(SPAWNER_TOKEN_DEFINITION_FILE));
    // A kind of a binary world names its definition by its index.
    if (kind->binary)
        fprintf(file, "\t\t%s\t%u     \n", definitionKey, static_cast<unsigned int>(kind->definition.index));
    else
        fprintf(file, "\t\t%s\t%s     \n", definitionKey, kind->definition.name);
    // An object type without a word is written as the plain kind, which
    // builds no unit either.
    const char *type = lexer.Token_String(STATE_FILE_TOKEN(kind->objectType));
    // The range test is needed besides the null test, because a number outside the object types
    // can still have a word: 60 would give the definition file keyword, which the reader would not
    // accept as a type.
    if (!type || !Is_Spawner_Object_Type(static_cast<int>(kind->objectType)))
        type = lexer.Token_String(STATE_FILE_TOKEN(FOUNTAIN_DEFAULT_OBJECT_TYPE));
    fprintf(file, "\t\t%s\t%s     \n", lexer.Token_String(STATE_FILE_TOKEN(SPAWNER_TOKEN_OBJECT_TYPE)), type);
    if (kind->scriptFile)
        fprintf(file, "\t\t%s\t%s     \n", lexer.Token_String(STATE_FILE_TOKEN(SPAWNER_TOKEN_SCRIPT_FILE)),
                kind->scriptFile);
    fprintf(file, "\t}\n\n");
}

void CFountain_Class::Save(FILE *file)
{
    if (!file || indexCount == 0)
        return;
    // Fountain blocks have their own keyword table, the same one their text reader uses, so the
    // words written are words it can read.
    Spawner_Lexer lexer(Fountain_File_Keywords);
    auto key = [&lexer](int token) { return lexer.Token_String(STATE_FILE_TOKEN(token)); };
    fprintf(file, "\t%s\n\t{ \n", key(SPAWNER_TOKEN_FOUNTAIN));
    fprintf(file, "\t\t%s\t%s \n", key(SPAWNER_TOKEN_ACTIVE), active ? "true" : "false");
    fprintf(file, "\t\t%s\t%u \n", key(SPAWNER_TOKEN_SPAWN_MODE), spawnMode);
    fprintf(file, "\t\t%s\t%u \n", key(SPAWNER_TOKEN_MAX_OUTPUT), maxSpawn);
    fprintf(file, "\t\t%s\t%u \n", key(SPAWNER_TOKEN_BATCH_SIZE), batchSize);
    fprintf(file, "\t\t%s\t%u \n", key(SPAWNER_TOKEN_MAX_LIVING), maxAlive);
    // A fountain whose block gave no team has none of the team words; it is
    // written without "TeamID:", which reads back the same.
    if (teamId <= SPAWNER_LAST_TEAM_TOKEN - SPAWNER_FIRST_TEAM_TOKEN)
        fprintf(file, "\t\t%s\t%s \n", key(SPAWNER_TOKEN_TEAM_ID), key(SPAWNER_FIRST_TEAM_TOKEN + teamId));
    if (accessName)
        fprintf(file, "\t\t%s\t%s \n", key(SPAWNER_TOKEN_NAME), accessName);
    if (userScript && userScript->Name)
        fprintf(file, "\t\t%s\t%s \n", key(SPAWNER_TOKEN_SCRIPT_FILE), userScript->Name);
    // The word carries the homogeneous byte, so no separate line is written for it. The default
    // 257 is 1 + 256, with both bytes set to 1.
    fprintf(file, "\t\t%s\t%u \n", key(SPAWNER_TOKEN_FLAGS), flags.Word());
    // The width of 5 can put blanks after a comma, as in " 1.57". The reader's "%f" skips them,
    // but a blank before a comma would stop it.
    fprintf(file, "\t\t%s\t%5.2f,%5.2f,%5.2f\n", key(SPAWNER_TOKEN_POSITION), transform.p[0], transform.p[1],
            transform.p[2]);
    fprintf(file, "\t\t%s\t%5.2f,%5.2f,%5.2f\n", key(SPAWNER_TOKEN_ROTATION), rotation[0], rotation[1], rotation[2]);
    fprintf(file, "\t\t%s\t%5.2f\n", key(SPAWNER_TOKEN_MIN_MAGIC), minMagic);
    fprintf(file, "\t\t%s\t%5.2f\n", key(SPAWNER_TOKEN_MAX_MAGIC), maxMagic);
    fprintf(file, "\t\t%s\t%5.2f\n", key(SPAWNER_TOKEN_KILL_DISTANCE), killDistance);
    // One line for each index, in table order. Reading them appends in the same order, so the load
    // cursor meets the kinds in the same sequence.
    for (unsigned int i = 0; i < indexCount; ++i)
        fprintf(file, "\t\t%s\t%u \n", key(SPAWNER_TOKEN_LOAD_INDEX), loadIndices[i]);
    fprintf(file, "\t}\n\n");
}
