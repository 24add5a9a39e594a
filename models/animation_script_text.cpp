/*
 * Reads the text form of an animation script into the records. The sections come in a fixed order:
 * states, animation file, animations, controls, initial state, then one block per source state.
 * Names are numbered as they are listed and looked up in sorted tables later, so the lists must be
 * complete before the initial state and the transitions are read. The lexer skips keywords and
 * punctuation while fscanf reads names and numbers, both from the same file position. The first
 * failed condition stops the reading and becomes the text of the log line.
 */
#include "models/animation_script_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/crt_helpers.h"
#include "util/state_keywords.h"

namespace {

// Room for the 255 characters of the %255s formats and the terminator; the formats must change
// along with it.
const int WORD_SIZE = 256;
// Size of the buffer in Skip_Line, and so the largest size that may be passed to it.
const int LINE_REST = 2048;
const int CONTROL_LINE_REST = 255;
const char NO_PART_CODE[] = "NULL";

// A listed name with its number. Only states carry a kind and a part code; animations and controls
// leave them 0 and empty.
struct Named {
    std::string Name;
    int Number;
    int Kind;
    std::string Part_Code;
};

// A name table sorted for searching; numbers stay in file order.
class Name_Table {
public:
    void Add(const Named &n) { Entries.push_back(n); }
    int Count() const { return static_cast<int>(Entries.size()); }
    // Each entry carries its number, so sorting does not renumber. With "Walk" listed first and
    // "Run" second, the order becomes Run (1), Walk (0), and finding "Walk" still gives 0.
    void Sort()
    {
        std::sort(Entries.begin(), Entries.end(),
                  [](const Named &a, const Named &b) { return std::strcmp(a.Name.c_str(), b.Name.c_str()) < 0; });
    }
    // A binary search, valid only after Sort and with the same case-sensitive comparison. The
    // pointer refers into the table, so nothing may be added while it is in use. Names should be
    // unique: among equal names the sort does not fix which one is found.
    const Named *Find(const std::string &name) const
    {
        auto it = std::lower_bound(Entries.begin(), Entries.end(), name, [](const Named &a, const std::string &n) {
            return std::strcmp(a.Name.c_str(), n.c_str()) < 0;
        });
        return it != Entries.end() && it->Name == name ? &*it : nullptr;
    }

private:
    std::vector<Named> Entries;
};

// Reads one script from a file that the caller opens and closes.
class Text_Reader {
public:
    Text_Reader(FILE *file) : File(file), Lexer(Animation_FSM_File_Keywords) {}
    // False at the first structural error, whose condition Error names.
    bool Read(ANIMATION_SCRIPT &script);
    // Points to a string literal, so it needs no freeing; null while nothing has failed.
    const char *Error = nullptr;

private:
    // Keeps the first failed condition; answers `ok`.
    bool Require(bool ok, const char *condition)
    {
        if (!ok && !Error)
            Error = condition;
        return ok;
    }
    // A format passed here must limit its word to 255 characters. The list readers pass one ending
    // in a comma, which also swallows a comma standing apart from the name; the word counts as
    // read without it.
    bool Word(std::string &out, const char *format = "%255s")
    {
        char word[WORD_SIZE];
        if (!Require(fscanf(File, format, word) == 1, "Word read"))
            return false;
        out = word;
        return true;
    }
    // %s stops only at blanks, so a name arrives with its comma: "Walk," becomes "Walk". Without a
    // comma the whole word is kept.
    static std::string Cut(const std::string &word) { return word.substr(0, word.find(',')); }
    // The tokens are dropped without being checked, so the counts passed in must agree with the
    // layout of the file.
    void Skip_Keywords(int count)
    {
        for (int i = 0; i < count; ++i)
            Lexer.Get_Token(File);
    }
    // Drops what is left of the line, at most size - 1 characters; a longer rest stays in the file
    // for the next read.
    void Skip_Line(int size)
    {
        char rest[LINE_REST];
        if (!fgets(rest, size, File))
            rest[0] = '\0';
    }
    void Skip_Blanks_And_Comments();
    // The first character that is not blank goes back to the file, so the next reader, lexer or
    // fscanf, sees it.
    void Skip_Blanks()
    {
        int c;
        while ((c = getc(File)) != EOF && isspace(c)) {
        }
        if (c != EOF)
            ungetc(c, File);
    }
    bool Read_States();
    bool Read_List(Name_Table &table, int limit, const char *message, int rest);
    bool Read_Initial(ANIMATION_SCRIPT &script);
    bool Read_Transition(const Named &source, const std::string &first_word, ANIMATION_SCRIPT_SOURCE &out);
    const Named *Next_Source();

    FILE *File;
    Lexical_Class<STATE_FILE_TOKEN> Lexer;
    Name_Table States, Animations, Controls;
};

// A single slash is enough to start a comment, which runs to the end of its line. The loop handles
// several comment lines and blank lines in a row.
void Text_Reader::Skip_Blanks_And_Comments()
{
    for (;;) {
        Skip_Blanks();
        const int c = getc(File);
        if (c != '/') {
            if (c != EOF)
                ungetc(c, File);
            return;
        }
        Skip_Line(LINE_REST);
    }
}

// Reads lines of name, kind and part code up to a word that starts with a closing brace. A state's
// number is the count of states before it.
bool Text_Reader::Read_States()
{
    Skip_Keywords(2);
    std::string word;
    if (!Word(word))
        return false;
    while (word[0] != '}') {
        int kind = 0;
        char code[WORD_SIZE];
        // The count is tested before the state is added, so 255 states fit, numbered 0 to 254, and
        // the next one is refused.
        if (!Require(fscanf(File, "%d, %255s", &kind, code) == 2, "Word read") ||
            !Require(States.Count() < ANIMATION_SCRIPT_MAX_STATES, "States_Count < 256"))
            return false;
        std::string part = Cut(code);
        // The word NULL, in any case, means that the state has no part code.
        if (stricmp(part.c_str(), NO_PART_CODE) == 0)
            part.clear();
        // The part code is cut to the 7 characters that the compiled form's reader accepts.
        States.Add(Named{Cut(word), States.Count(), kind & ANIMATION_KIND_MASK,
                         part.substr(0, ANIMATION_SCRIPT_PART_CODE_LENGTH)});
        Skip_Line(LINE_REST);
        if (!Word(word, "%255s,"))
            return false;
    }
    States.Sort();
    return true;
}

// Reads a list where only the first word of a line matters; animations and controls share it. With
// a limit of 127 the numbers run from 0 to 126.
bool Text_Reader::Read_List(Name_Table &table, int limit, const char *message, int rest)
{
    std::string word;
    if (!Word(word))
        return false;
    while (word[0] != '}') {
        if (!Require(table.Count() < limit, message))
            return false;
        table.Add(Named{Cut(word), table.Count(), 0, ""});
        Skip_Line(rest);
        if (!Word(word, "%255s,"))
            return false;
    }
    table.Sort();
    return true;
}

bool Text_Reader::Read_Initial(ANIMATION_SCRIPT &script)
{
    Skip_Blanks_And_Comments();
    if (!Require(static_cast<int>(Lexer.Get_Token(File)) == ANIMATION_SCRIPT_INITIAL_TOKEN, "Token == _INITIAL_STATE"))
        return false;
    Skip_Keywords(1);
    char state[WORD_SIZE], animation[WORD_SIZE];
    int unused1, unused2;
    float unused3;
    // The three numbers must be present and readable, but nothing keeps them.
    if (!Require(fscanf(File, "%255s %255s %d, %d, %f", state, animation, &unused1, &unused2, &unused3) == 5,
                 "Word read"))
        return false;
    const Named *s = States.Find(Cut(state));
    const Named *a = Animations.Find(Cut(animation));
    if (!Require(s, "Source_State") || !Require(a, "Animation_Cycle"))
        return false;
    script.Initial_State = s->Number;
    script.Initial_Animation = a->Number;
    Skip_Keywords(1);
    return true;
}

// The caller has already read the first word to test for the closing brace, so it is passed in as
// the target name. The transition joins the source only once it has been read whole.
bool Text_Reader::Read_Transition(const Named &source, const std::string &first_word, ANIMATION_SCRIPT_SOURCE &out)
{
    const Named *target = States.Find(Cut(first_word));
    if (!Require(target, "Target_State") || !Require(target->Number != source.Number, "Target_State != Source_State"))
        return false;
    char control[WORD_SIZE];
    int concatenate, frame_rate;
    float rate;
    // An infinite or NaN rate or phase is no number a machine can run on.
    if (!Require(fscanf(File, "%255s %d, %d, %f", control, &concatenate, &frame_rate, &rate) == 4 &&
                     std::isfinite(rate),
                 "Word read"))
        return false;
    const Named *c = Controls.Find(Cut(control));
    if (!Require(c, "Control_Signal"))
        return false;
    ANIMATION_SCRIPT_TRANSITION t;
    t.Target_State = target->Number;
    // Kind and part code belong to the target state, but the records repeat them in each
    // transition, so they are copied from the table.
    t.Target_Kind = target->Kind;
    t.Part_Code = target->Part_Code;
    t.Control = c->Number;
    t.Concatenate = concatenate;
    t.Frame_Rate = frame_rate;
    t.Rate = rate;
    Skip_Keywords(1);
    int next;
    // The body runs before the test, so a transition has at least one cycle, as the compiled form
    // also demands.
    do {
        char animation[WORD_SIZE];
        ANIMATION_SCRIPT_CYCLE cycle;
        if (!Require(fscanf(File, "%255s %f, %f", animation, &cycle.Exit_Phase, &cycle.Entry_Phase) == 3 &&
                         std::isfinite(cycle.Exit_Phase) && std::isfinite(cycle.Entry_Phase),
                     "Word read"))
            return false;
        const Named *a = Animations.Find(Cut(animation));
        if (!Require(a, "Animation_Cycle"))
            return false;
        cycle.Animation = a->Number;
        t.Cycles.push_back(cycle);
        // Looks one character ahead to tell another cycle from the closing brace. The character is
        // put back, so the brace is still there for the token skipped after the loop.
        Skip_Blanks();
        next = getc(File);
        if (next != EOF)
            ungetc(next, File);
    } while (next != '}' && next != EOF);
    Skip_Keywords(1);
    out.Transitions.push_back(t);
    return true;
}

// Reads the heading of the next source block. Null ends the loop in Read, both at the end of the
// file and when the word names no state.
const Named *Text_Reader::Next_Source()
{
    Skip_Blanks_And_Comments();
    char word[WORD_SIZE];
    // Does not go through Word, because running out of text here is the normal end of a script,
    // not an error.
    if (fscanf(File, "%255s", word) != 1)
        return nullptr;
    const Named *s = States.Find(Cut(word));
    Skip_Keywords(1);
    return s;
}

bool Text_Reader::Read(ANIMATION_SCRIPT &script)
{
    if (!Read_States())
        return false;
    Skip_Keywords(1);
    std::string file;
    if (!Word(file))
        return false;
    script.Animation_File = Cut(file).substr(0, ANIMATION_SCRIPT_FILE_LENGTH);
    Skip_Keywords(3);
    if (!Read_List(Animations, ANIMATION_SCRIPT_MAX_ANIMATIONS, "Animations_Count < 128", LINE_REST))
        return false;
    script.Animation_Count = Animations.Count();
    Skip_Keywords(2);
    if (!Read_List(Controls, ANIMATION_SCRIPT_MAX_CONTROLS, "Control_Count < 64", CONTROL_LINE_REST) ||
        !Read_Initial(script))
        return false;
    // Counts across all source blocks, not per source: 4095 transitions are accepted in a script
    // and the next one is refused.
    int transitions = 0;
    for (const Named *source = Next_Source(); source; source = Next_Source()) {
        ANIMATION_SCRIPT_SOURCE out;
        out.State = source->Number;
        out.Kind = source->Kind;
        Skip_Blanks_And_Comments();
        std::string word;
        if (!Word(word))
            return false;
        while (word[0] != '}') {
            if (!Require(++transitions <= ANIMATION_SCRIPT_MAX_TRANSITIONS, "Parameters_Count < 4096") ||
                !Read_Transition(*source, word, out))
                return false;
            Skip_Blanks_And_Comments();
            if (!Word(word))
                return false;
        }
        // A block without transitions is still recorded as a source.
        script.Sources.push_back(out);
    }
    return true;
}

} // namespace

bool Read_Text_Animation_Script(const char *path, ANIMATION_SCRIPT &script)
{
    FILE *file = fopen(path, "rb");
    if (!file) {
        Animation_Script_Refuse(path, "File");
        return false;
    }
    Text_Reader reader(file);
    const bool read = reader.Read(script);
    fclose(file);
    if (!read) {
        // Error is set by now, since each false result in the reader comes from a failed Require.
        Animation_Script_Refuse(path, reader.Error);
        // Clears what was stored before the error, so no half-read script reaches the caller.
        script = ANIMATION_SCRIPT();
    }
    return read;
}
