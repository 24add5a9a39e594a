/*
 * Checks Lexical_Class on real files: Get_Token skips ahead to the next word found in a keyword
 * table and answers its number, or 0 at the end of the file, while Get_String reads one value as
 * text. Both work on the same FILE, so where one stops the other goes on, and many cases check
 * what is left in the file as well as the value. Text_File turns a string into such a file;
 * all_tokens and get_string wrap the two calls. The last tests pin the keyword tables themselves,
 * by length and by the numbers of chosen words.
 */
#include "util/lexical.h"
#include "util/state_keywords.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// A seekable file holding text, read from its start.
class Text_File {
public:
    explicit Text_File(const std::string &text) : file_(tmpfile())
    {
        // Written by length, so zero bytes inside the text reach the file too.
        fwrite(text.data(), 1, text.size(), file_);
        // A stream opened for update needs a reposition between writing and reading.
        rewind(file_);
    }
    ~Text_File() { fclose(file_); }
    FILE *get() const { return file_; }

private:
    FILE *file_;
};

std::vector<int> all_tokens(const STATE_FILE_KEYWORD *table, const std::string &text)
{
    Text_File file(text);
    Lexical_Class<STATE_FILE_TOKEN> lexer(table);
    std::vector<int> tokens;
    int token;
    // The closing 0 is stored as well, which is why the expected lists end with it. The limit of
    // 1000 stops the loop if the lexer fails to report the end.
    do {
        token = lexer.Get_Token(file.get());
        tokens.push_back(token);
    } while (token != 0 && tokens.size() < 1000);
    return tokens;
}

using Tokens = std::vector<int>;

TEST(Lexer, BracesAndKeywordsWithLineFeedsOnlyWhereTheTableHasThem)
{
    // Here 2 and 1 are the braces and 13 is Path. The second table also has a row for the line
    // feed, 239, so the same layout gives one token more.
    EXPECT_EQ(all_tokens(Configuration_File_Keywords, "{ Path\n}"), (Tokens{2, 13, 1, 0}));
    EXPECT_EQ(all_tokens(Texture_Anim_Def_File_Keywords, "{ TexAnimID:\n}"), (Tokens{2, 228, 239, 1, 0}));
}

TEST(Lexer, KeywordsMatchIgnoringCase)
{
    EXPECT_EQ(all_tokens(Configuration_File_Keywords, "PATH path Path pAtH"), (Tokens{13, 13, 13, 13, 0}));
}

TEST(Lexer, OtherWordsArePassedOver)
{
    EXPECT_EQ(all_tokens(Configuration_File_Keywords, "Path  some_value 123 \"x\" Objects"),
              (Tokens{13, 14, 0}));
}

TEST(Lexer, BraceAtAWordsEndBelongsToIt)
{
    // A brace that starts a word stands alone; "Objects}" and "Path{x" are
    // words that match nothing.
    EXPECT_EQ(all_tokens(Configuration_File_Keywords, "{Path Objects} Path{x {\t\r\f\v}"),
              (Tokens{2, 13, 2, 1, 0}));
}

TEST(Lexer, TableWithoutBracesNeverSeesThem)
{
    EXPECT_EQ(all_tokens(Bindings_File_Keywords, "BINDINGS { CONTROL \"Fire\" }\nlink"),
              (Tokens{320, 321, 324, 0}));
}

TEST(Lexer, EmptyFileAndEndInsideAWord)
{
    EXPECT_EQ(all_tokens(Configuration_File_Keywords, ""), (Tokens{0}));
    // "Objec" is only the start of a keyword: a row has to match the whole word.
    EXPECT_EQ(all_tokens(Configuration_File_Keywords, "Path Objec"), (Tokens{13, 0}));
    EXPECT_EQ(all_tokens(Configuration_File_Keywords, "Objects"), (Tokens{14, 0}));
}

TEST(Lexer, OverlongWordIsCutAndItsRestDropped)
{
    // The rest of a long word must not be read as a keyword of its own.
    std::string word(127, 'x');
    // If the glued "Path" were read as a word of its own, 13 would come out twice.
    EXPECT_EQ(all_tokens(Configuration_File_Keywords, word + "Path Path"), (Tokens{13, 0}));
    EXPECT_EQ(all_tokens(Configuration_File_Keywords, std::string(5000, 'y') + " Path"), (Tokens{13, 0}));
}

TEST(Lexer, BinaryGarbageIsPassedOverSafely)
{
    std::string junk;
    // 131 is odd, so the low byte runs through all 256 values, sixteen times over, including zero
    // and the values above 127.
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 131) & 0xFF);
    std::vector<int> tokens = all_tokens(World_State_File_Keywords, junk + " Team_1");
    EXPECT_EQ(tokens.back(), 0);
    // Brace bytes in the junk may give tokens of their own, so only the end of the list is pinned.
    EXPECT_EQ(tokens[tokens.size() - 2], 100);
}

// Answers the value Get_String reads and, through rest, what it leaves unread in the file.
std::string get_string(const std::string &text, std::string *rest = nullptr, int size = LEXICAL_STRING_SIZE)
{
    Text_File file(text);
    Lexical_Class<STATE_FILE_TOKEN> lexer(Configuration_File_Keywords);
    // The bytes past size are guards: out[size] must still be '#' after the call, so the
    // terminator has to fit inside size too.
    std::vector<char> out(size + 8, '#');
    lexer.Get_String(file.get(), out.data(), size);
    EXPECT_EQ(out[size], '#') << "wrote past the buffer";
    if (rest) {
        // Callers reuse one string for several calls, so what an earlier call left must go.
        rest->clear();
        int c;
        while ((c = fgetc(file.get())) != EOF)
            *rest += static_cast<char>(c);
    }
    return std::string(out.data());
}

struct String_Case {
    const char *text;
    const char *value;
    const char *rest;
};

TEST(LexerString, ValuesAndWhatIsLeftInTheFile)
{
    // A plain word skips leading white space and stops before the next, which stays in the file. A
    // closing brace at its end is given back, but braces inside it, as in a{b}c, belong to the
    // value. A quoted value consumes both quotes and drops tabs and line feeds; it also ends at a
    // closing brace or at the end of the file. An equals sign gives an empty value and stays
    // unread.
    const String_Case cases[] = {
        {"  \n word next", "word", " next"},
        {"\"with\ttab\" after", "withtab", " after"},
        {"\"quoted value}\" x", "quoted value", "}\" x"},
        {"\"line\nend\"", "lineend", ""},
        {"\"never closed", "never closed", ""},
        {"value}", "value", "}"},
        {"value} next", "value", "} next"},
        {"value}\nnext", "value", "}\nnext"},
        {"-12.5 x", "-12.5", " x"},
        {"= 5", "", "= 5"},
        {"}", "", "}"},
        {"", "", ""},
        {"   \n\t", "", ""},
        {"a{b}c d", "a{b}c", " d"},
    };
    for (const String_Case &c : cases) {
        std::string rest;
        EXPECT_EQ(get_string(c.text, &rest), c.value) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

TEST(LexerString, QuotedValueEndedByABraceGivesTheBraceToken)
{
    Text_File file("\"caption} Path");
    Lexical_Class<STATE_FILE_TOKEN> lexer(Configuration_File_Keywords);
    char out[LEXICAL_STRING_SIZE];
    lexer.Get_String(file.get(), out);
    EXPECT_STREQ(out, "caption");
    // The brace that ended the value was given back, so a block still closes although the closing
    // quote is missing.
    EXPECT_EQ(lexer.Get_Token(file.get()), 1);
    EXPECT_EQ(lexer.Get_Token(file.get()), 13);
}

TEST(LexerString, WordGluedToABraceThenTheBraceAndTheLineFeed)
{
    Text_File file("name}\n");
    Lexical_Class<STATE_FILE_TOKEN> lexer(Texture_Anim_Def_File_Keywords);
    char out[LEXICAL_STRING_SIZE];
    lexer.Get_String(file.get(), out);
    EXPECT_STREQ(out, "name");
    // Get_String has left "}" and the line feed, which now come out as two separate tokens.
    EXPECT_EQ(lexer.Get_Token(file.get()), 1);
    EXPECT_EQ(lexer.Get_Token(file.get()), 239);
    EXPECT_EQ(lexer.Get_Token(file.get()), 0);
}

TEST(LexerString, LongValuesAreCutToTheBuffer)
{
    std::string longWord(300, 'w');
    std::string rest;
    // Size 16 holds 15 characters and the terminator. The other 285 are read and dropped, so the
    // file goes on at " tail" and not in the middle of the word.
    EXPECT_EQ(get_string(longWord + " tail", &rest, 16), std::string(15, 'w'));
    EXPECT_EQ(rest, " tail");
    EXPECT_EQ(get_string("\"" + longWord + "\" tail", &rest, 16), std::string(15, 'w'));
    EXPECT_EQ(rest, " tail");
    EXPECT_EQ(get_string(longWord + "}", &rest, 16), std::string(15, 'w'));
    EXPECT_EQ(rest, "}");
    // Size 1 has room for the terminator alone.
    EXPECT_EQ(get_string("abc", &rest, 1), "");
}

TEST(LexerString, UnseekableStreamStillGetsTheBraceBack)
{
    int fds[2];
    // A pipe cannot seek, so the brace cannot be given back by moving the file position.
    ASSERT_EQ(pipe(fds), 0);
    const char text[] = "word} x";
    ASSERT_EQ(write(fds[1], text, strlen(text)), ssize_t(strlen(text)));
    // With the writing end closed, the reader meets an end of file instead of waiting for more.
    close(fds[1]);
    FILE *file = fdopen(fds[0], "r");
    Lexical_Class<STATE_FILE_TOKEN> lexer(Configuration_File_Keywords);
    char out[LEXICAL_STRING_SIZE];
    lexer.Get_String(file, out);
    EXPECT_STREQ(out, "word");
    EXPECT_EQ(lexer.Get_Token(file), 1);
    fclose(file);
}

TEST(LexerTokenString, FirstRowWithTheTokenOrNull)
{
    Lexical_Class<STATE_FILE_TOKEN> lexer(World_State_File_Keywords);
    EXPECT_STREQ(lexer.Token_String(STATE_FILE_TOKEN(161)), "Script_File");
    EXPECT_STREQ(lexer.Token_String(STATE_FILE_TOKEN(2)), "{");
    EXPECT_EQ(lexer.Token_String(STATE_FILE_TOKEN(5)), nullptr);
    // Built without a table, the lexer must answer null for any token instead of searching.
    Lexical_Class<STATE_FILE_TOKEN> none;
    EXPECT_EQ(none.Token_String(STATE_FILE_TOKEN(1)), nullptr);
}

struct Table_Info {
    const char *name;
    const STATE_FILE_KEYWORD *table;
    int rows;
};

// Row counts leave out the closing row, whose Keyword is null and whose Token is 0.
const Table_Info TABLES[] = {
    {"Configuration", Configuration_File_Keywords, 24},
    {"World_State", World_State_File_Keywords, 111},
    {"Entity_State", Entity_State_File_Keywords, 68},
    {"Weapon_State", Weapon_State_File_Keywords, 33},
    {"Path_State", Path_State_File_Keywords, 9},
    {"Walkable", Walkable_File_Keywords, 4},
    {"Project", Project_File_Keywords, 9},
    {"Surfaces_State", Surfaces_State_File_Keywords, 14},
    {"Texture_Anim_Def", Texture_Anim_Def_File_Keywords, 15},
    {"Sprite_Def", Sprite_Def_File_Keywords, 22},
    {"Squad_Formation", Squad_Formation_File_Keywords, 11},
    {"Tactical_Map", Tactical_Map_File_Keywords, 10},
    {"Fountain_Manager", Fountain_Manager_File_Keywords, 34},
    {"Fountain", Fountain_File_Keywords, 31},
    {"Animation_FSM", Animation_FSM_File_Keywords, 6},
    {"Sound", Sound_File_Keywords, 44},
    {"Bindings", Bindings_File_Keywords, 5},
};

TEST(StateKeywords, TablesHaveTheirRowCountsAndNoToken218)
{
    for (const Table_Info &info : TABLES) {
        int rows = 0;
        while (info.table[rows].Keyword)
            ++rows;
        EXPECT_EQ(rows, info.rows) << info.name;
        EXPECT_EQ(info.table[rows].Token, 0) << info.name;
        Lexical_Class<STATE_FILE_TOKEN> lexer(info.table);
        EXPECT_EQ(lexer.Token_String(STATE_FILE_TOKEN(218)), nullptr) << info.name;
    }
}

// One numbering: a text means one token everywhere, except the texts the
// numbering itself gives two numbers.
TEST(StateKeywords, SharedNumberingAcrossTables)
{
    struct Expect {
        const STATE_FILE_KEYWORD *table;
        const char *word;
        int token;
    };
    // The table decides the number: "Alternate_Geometry" is 111 for weapons and 157 for entities.
    // Different words can also share one, as "DefinitionFile:" and "Object_definition_file" share
    // 60.
    const Expect expects[] = {
        {Weapon_State_File_Keywords, "Alternate_Geometry", 111},
        {Entity_State_File_Keywords, "Alternate_Geometry", 157},
        {Configuration_File_Keywords, "path", 13},
        {World_State_File_Keywords, "path", 203},
        {Fountain_File_Keywords, "Name:", 62},
        {Path_State_File_Keywords, "Name:", 204},
        {Surfaces_State_File_Keywords, "Name:", 214},
        {Sprite_Def_File_Keywords, "TexAnimID:", 245},
        {Texture_Anim_Def_File_Keywords, ";", 240},
        {Sprite_Def_File_Keywords, ";", 241},
        {Sprite_Def_File_Keywords, "\n", 242},
        {Fountain_Manager_File_Keywords, "DefinitionFile:", 60},
        {World_State_File_Keywords, "Object_definition_file", 60},
        {Walkable_File_Keywords, "Vertex", 205},
        {Sound_File_Keywords, "file:", 163},
        {Entity_State_File_Keywords, "Sound_File", 163},
        {Weapon_State_File_Keywords, "Auto_Burst", 365},
        {World_State_File_Keywords, "UserMessageFile", 343},
    };
    for (const Expect &e : expects) {
        Lexical_Class<STATE_FILE_TOKEN> lexer(e.table);
        const STATE_FILE_KEYWORD *entry = nullptr;
        // Has to be an ASSERT: without a match, entry stays null and the next line would read
        // through it.
        ASSERT_TRUE(lexer.Is_A_Match(e.word, &entry)) << e.word;
        EXPECT_EQ(entry->Token, e.token) << e.word;
    }
}

} // namespace
