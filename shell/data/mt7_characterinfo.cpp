/*
 * Reads and writes pilot records and the pilot inventory, both in a text and a binary form. Read
 * opens the envelope, whose tag picks the text parser or the binary reader; Write wraps the output
 * of the matching writer. The binary forms carry no field names, so a reader must take the fields
 * in exactly the order its writer puts them, while the text forms go by the keyword tables.
 * Reading adds history entries and inventory nodes to those already held, so it expects a fresh
 * object. PilotStatusInHistory works on the history once it is loaded.
 */
#include "shell/data/mt7_characterinfo.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "host/mt7_log.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_ruletable_io.h"
#include "util/byte_cursor.h"
#include "util/byte_writer.h"
#include "util/dp_crc32.h"
#include "util/lexical.h"

const char *mt7_CharacterInfo::ASSET_TYPE = "CHR";
const char *mt7_CharacterInventory::ASSET_TYPE = "TXT";

namespace {

using CIT = mt7_CharacterInfo::CHARACTER_INFO_TOKEN;

// Every word WriteInTextFormat puts out needs an entry here for Parse to take it back. The null
// entry ends the table.
const Lexical_Token_Table<CIT> CHARACTER_INFO_KEYS[] = {
    {"}", mt7_CharacterInfo::CI_CLOSE}, {"{", mt7_CharacterInfo::CI_OPEN},
    {"name", mt7_CharacterInfo::CI_NAME}, {"difficulty", mt7_CharacterInfo::CI_DIFFICULTY},
    {"kills", mt7_CharacterInfo::CI_KILLS}, {"killed", mt7_CharacterInfo::CI_KILLED},
    {"nfired", mt7_CharacterInfo::CI_NFIRED}, {"nhit", mt7_CharacterInfo::CI_NHIT},
    {"accuracy", mt7_CharacterInfo::CI_ACCURACY}, {"sorties", mt7_CharacterInfo::CI_SORTIES},
    {"biography", mt7_CharacterInfo::CI_BIOGRAPHY}, {"picture", mt7_CharacterInfo::CI_PICTURE},
    {"sayname", mt7_CharacterInfo::CI_SAYNAME}, {"savecount", mt7_CharacterInfo::CI_SAVECOUNT},
    {"branchcount", mt7_CharacterInfo::CI_BRANCHCOUNT}, {"branch", mt7_CharacterInfo::CI_BRANCH},
    {"lastsave", mt7_CharacterInfo::CI_LASTSAVE}, {"history", mt7_CharacterInfo::CI_HISTORY},
    {"mission", mt7_CharacterInfo::CI_MISSION}, {"msnsituation", mt7_CharacterInfo::CI_MSNSITUATION},
    {"launch", mt7_CharacterInfo::CI_LAUNCH}, {"sim", mt7_CharacterInfo::CI_SIM},
    {"return", mt7_CharacterInfo::CI_RETURN}, {"npilots", mt7_CharacterInfo::CI_NPILOTS},
    {"pilots", mt7_CharacterInfo::CI_PILOTS}, {"chassis", mt7_CharacterInfo::CI_CHASSIS},
    {"variant", mt7_CharacterInfo::CI_VARIANT}, {"suspension", mt7_CharacterInfo::CI_SUSPENSION},
    {"dfltgear", mt7_CharacterInfo::CI_DFLTGEAR}, {nullptr, mt7_CharacterInfo::CI_NONE},
};

using CVT = mt7_CharacterInventory::CHARACTER_INVENTORY_TOKEN;
const Lexical_Token_Table<CVT> CHARACTER_INVENTORY_KEYS[] = {
    {"}", mt7_CharacterInventory::CV_CLOSE}, {"{", mt7_CharacterInventory::CV_OPEN},
    {":", mt7_CharacterInventory::CV_COLON}, {"+", mt7_CharacterInventory::CV_PLUS},
    {nullptr, mt7_CharacterInventory::CV_NONE},
};

// Indexed by msnsituation, so "sim" stands for 1. Parse gets the same index from the tokens, and
// the two orders have to agree.
const char *const SITUATIONS[3] = {"launch", "sim", "return"};

bool Present(const astring &s) { return s.string() != nullptr; }

// A stored string of length 0 leaves the field as it was (absent stays
// absent; one buffer serves all entries of a body).
void Get_Kept(Byte_Cursor &in, astring &out)
{
    std::string text;
    if (mt7_GetString(in, text) && !text.empty())
        out = text.c_str();
}

// The pilot count of an entry, kept inside the record's five slots.
int32_t Slots(int32_t npilots)
{
    // With five slots, -3 gives 0, 4 stays 4 and 9 gives 5.
    return npilots < 0 ? 0 : (npilots > mt7_CharacterInfo::MAX_PILOTS ? mt7_CharacterInfo::MAX_PILOTS : npilots);
}

// A history list that ends before its count (the lexer stops moving at
// the end of the text or at a closing brace): a count beyond the record's
// slots, a damaged record's 2000000000, is noted.
void List_Ended(int32_t count)
{
    if (count > mt7_CharacterInfo::MAX_PILOTS)
        mt7_log(MT7_LOG_ERROR, "pilot record: npilots %d runs past its list", count);
}

std::string Value(Lexical_Class<CIT> &lexer, char **cursor, size_t size)
{
    // No value can be longer than the text it stands in, so a buffer of the text's size and one
    // more byte holds any of them. It starts zeroed, which makes the result an empty string when
    // nothing is read.
    std::vector<char> buffer(size + 1);
    lexer.Get_String(cursor, buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
}

} // namespace

// ---------------------------------------------------------------------------

mt7_CharacterInfo::History &mt7_CharacterInfo::History::operator=(const History &other)
{
    // The object is destroyed and built again in place by the copy constructor. Without the test,
    // assigning an entry to itself would destroy the source before it is copied.
    if (this != &other) {
        this->~History();
        new (this) History(other);
    }
    return *this;
}

mt7_CharacterInfo::mt7_CharacterInfo() : sayname("") {}

mt7_CharacterInfo &mt7_CharacterInfo::operator=(const mt7_CharacterInfo &other)
{
    if (this != &other) {
        this->~mt7_CharacterInfo();
        new (this) mt7_CharacterInfo(other);
    }
    return *this;
}

mt7_CharacterInfo::ERRCODE mt7_CharacterInfo::Read(char *buf, unsigned int len)
{
    if (!buf)
        return NO_DATA;
    mt7_Envelope e = mt7_OpenEnvelope(buf, len);
    if (e.tag == MT7_ASCII_TAG)
        return Parse(e.body, e.length);
    if (e.tag == MT7_BINARY_TAG) {
        dp_crc32(reinterpret_cast<unsigned char *>(e.body), static_cast<int>(e.length));
        return ReadBinary(e.body, e.length);
    }
    return NO_DATA;
}

mt7_CharacterInfo::ERRCODE mt7_CharacterInfo::Write(FILE *file, bool text)
{
    if (!file)
        return NO_DATA;
    // The same flag goes to the envelope and picks the body writer, so that the tag Read goes by
    // fits the body behind it.
    return ERRCODE(
        mt7_WriteEnvelope(file, text, [&](FILE *f) { return int(text ? WriteInTextFormat(f) : WriteInBinaryFormat(f)); }));
}

mt7_CharacterInfo::ERRCODE mt7_CharacterInfo::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    Lexical_Class<CIT> lexer(CHARACTER_INFO_KEYS);
    const size_t size = text.size();
    // One entry serves all history blocks and is copied into the record at each closing brace. A
    // block that leaves out its mission or a list therefore takes over the values of the block
    // before it, except for the suspensions, which are cleared.
    History entry;
    // A closing brace seen here ends the record. The biography and history cases therefore have to
    // consume the closing brace of their own blocks, or the fields after them would be lost.
    for (CIT token; (token = lexer.Get_Token(&cursor)) != CI_NONE && token != CI_CLOSE;) {
        switch (token) {
        case CI_NAME: name = Value(lexer, &cursor, size).c_str(); break;
        case CI_SAYNAME: sayname = Value(lexer, &cursor, size).c_str(); break;
        case CI_PICTURE: picture = Value(lexer, &cursor, size).c_str(); break;
        case CI_LASTSAVE: lastsave = Value(lexer, &cursor, size).c_str(); break;
        case CI_DFLTGEAR:
            gearChassis = Value(lexer, &cursor, size).c_str();
            gearVariant = Value(lexer, &cursor, size).c_str();
            break;
        case CI_DIFFICULTY: mt7_InlineInt(&cursor, &stats.difficulty); break;
        case CI_KILLS: mt7_InlineInt(&cursor, &stats.kills); break;
        case CI_KILLED: mt7_InlineInt(&cursor, &stats.killed); break;
        case CI_NFIRED: mt7_InlineInt(&cursor, &stats.nfired); break;
        case CI_NHIT: mt7_InlineInt(&cursor, &stats.nhit); break;
        case CI_SORTIES: mt7_InlineInt(&cursor, &stats.sorties); break;
        case CI_ACCURACY: mt7_InlineFloat(&cursor, &stats.accuracy); break;
        // The writer puts these three counts in quotes, unlike the statistics above, so they are
        // read as strings and converted; text that is no number gives 0.
        case CI_SAVECOUNT: savecount = atoi(Value(lexer, &cursor, size).c_str()); break;
        case CI_BRANCHCOUNT: branchcount = atoi(Value(lexer, &cursor, size).c_str()); break;
        case CI_BRANCH: branch = atoi(Value(lexer, &cursor, size).c_str()); break;
        case CI_BIOGRAPHY:
            // The value is taken right after the opening brace, and the loop then runs on to the
            // closing one.
            for (CIT t; (t = lexer.Get_Token(&cursor)) != CI_NONE && t != CI_CLOSE;)
                if (t == CI_OPEN)
                    biography = Value(lexer, &cursor, size).c_str();
            break;
        case CI_HISTORY:
            // An entry is stored only at its closing brace, so a block cut off by the end of the
            // text adds nothing to the history.
            for (CIT t; (t = lexer.Get_Token(&cursor)) != CI_NONE;) {
                if (t == CI_CLOSE) {
                    history.push_back(entry);
                    break;
                }
                // Suspension is the block's last item; anything after it
                // clears it again.
                for (int32_t &s : entry.suspension)
                    s = 0;
                if (t == CI_MISSION) {
                    entry.mission = Value(lexer, &cursor, size).c_str();
                } else if (t == CI_MSNSITUATION) {
                    // The subtraction needs the three tokens to be consecutive: "return" has to
                    // give 2, the value PilotStatusInHistory looks for. Any other word leaves the
                    // situation as it was.
                    const CIT word = lexer.Get_Token(&cursor);
                    if (word >= CI_LAUNCH && word <= CI_RETURN)
                        entry.msnsituation = word - CI_LAUNCH;
                } else if (t == CI_NPILOTS) {
                    // The count has to come before the lists, as it says how many values each of
                    // them holds. It is kept as written while the block is read: with npilots 7,
                    // seven names are consumed and five stored, so the cursor ends up behind the
                    // list. Only the stored copy is cut to five, after the block.
                    mt7_InlineInt(&cursor, &entry.npilots);
                } else if (t == CI_PILOTS || t == CI_CHASSIS || t == CI_VARIANT) {
                    astring *slots = t == CI_PILOTS ? entry.pilots : t == CI_CHASSIS ? entry.chassis : entry.variant;
                    // Values past the fifth are read and dropped; the list
                    // ends where no value is left to read.
                    for (int32_t i = 0; i < entry.npilots; ++i) {
                        const char *before = cursor;
                        const std::string v = Value(lexer, &cursor, size);
                        // With npilots 4 and two names before the closing brace, the third read
                        // leaves the cursor where it was, slots 2 and 3 get the same empty value
                        // and the list ends. Without this test a damaged count would keep the loop
                        // running for all its steps.
                        if (cursor == before) {
                            // The rest read as empty, as the values did.
                            for (int32_t j = i; j < entry.npilots && j < MAX_PILOTS; ++j)
                                slots[j] = v.c_str();
                            List_Ended(entry.npilots);
                            break;
                        }
                        if (i < MAX_PILOTS)
                            slots[i] = v.c_str();
                    }
                } else if (t == CI_SUSPENSION) {
                    // The slots were set to 0 when this word was met, so a list that ends early
                    // leaves 0 in the rest.
                    for (int32_t i = 0; i < entry.npilots; ++i) {
                        int32_t v = 0;
                        if (!mt7_InlineInt(&cursor, &v)) {
                            List_Ended(entry.npilots);
                            break;
                        }
                        if (i < MAX_PILOTS)
                            entry.suspension[i] = v;
                    }
                }
            }
            // A record never holds more than five slots.
            if (!history.empty())
                history.back().npilots = Slots(history.back().npilots);
            break;
        default: break;
        }
    }
    return OK;
}

mt7_CharacterInfo::ERRCODE mt7_CharacterInfo::WriteInTextFormat(FILE *file)
{
    // Absent strings are left out rather than written as empty ones, so the fields are still
    // absent after a new record is read from this text.
    fprintf(file, "\n{\n");
    if (Present(name))
        fprintf(file, "\tname \"%s\"\n", name.string());
    fprintf(file, "\tdifficulty %i\n\tkills %i\n\tkilled %i\n\tnfired %i\n\tnhit %i\n\taccuracy %f\n\tsorties %i\n",
            stats.difficulty, stats.kills, stats.killed, stats.nfired, stats.nhit, stats.accuracy, stats.sorties);
    if (Present(biography))
        fprintf(file, "\tbiography {\n\"%s\"\n\t}\n", biography.string());
    if (Present(sayname))
        fprintf(file, "\tsayname \"%s\"\n", sayname.string());
    if (Present(picture))
        fprintf(file, "\tpicture \"%s\"\n", picture.string());
    // Parse takes two values after this word, so the line is written only when both are present;
    // with one alone it would go on into the next line for the variant.
    if (Present(gearChassis) && Present(gearVariant))
        fprintf(file, "\tdfltgear \"%s\" \"%s\"\n", gearChassis.string(), gearVariant.string());
    fprintf(file, "\tsavecount \"%d\"\n\tbranchcount \"%d\"\n\tbranch \"%d\"\n", savecount, branchcount, branch);
    if (Present(lastsave))
        fprintf(file, "\tlastsave \"%s\"\n", lastsave.string());
    for (const History &h : history) {
        fprintf(file, "\thistory {\n");
        if (Present(h.mission))
            fprintf(file, "\t\tmission \"%s\"\n", h.mission.string());
        // A situation that is none of the three is written as "launch",
        // which a reader takes back as the start of a mission.
        const int s = h.msnsituation >= 0 && h.msnsituation <= 2 ? h.msnsituation : 0;
        fprintf(file, "\t\tmsnsituation %s\n", SITUATIONS[s]);
        const int32_t n = Slots(h.npilots);
        fprintf(file, "\t\tnpilots %i\n", n);
        // Parse reads no values for a count of 0, so the lists are left out altogether.
        if (n > 0) {
            const astring *texts[3] = {h.pilots, h.chassis, h.variant};
            const char *words[3] = {"pilots", "chassis", "variant"};
            for (int w = 0; w < 3; ++w) {
                fprintf(file, "\t\t%s ", words[w]);
                // The lists go by position. An absent slot is filled with the word "error", since
                // leaving out slot 1 of three would move slot 2 into its place when the list is
                // read.
                for (int32_t i = 0; i < n; ++i)
                    fprintf(file, "\"%s\" ", Present(texts[w][i]) ? texts[w][i].string() : "error");
                fprintf(file, "\n");
            }
            fprintf(file, "\t\tsuspension ");
            for (int32_t i = 0; i < n; ++i)
                fprintf(file, "%i ", h.suspension[i]);
            fprintf(file, "\n");
        }
        fprintf(file, "\t}\n");
    }
    fprintf(file, "}\n\n");
    return mt7_StreamWritten(file) ? OK : WRITE_FAILED;
}

mt7_CharacterInfo::ERRCODE mt7_CharacterInfo::WriteInBinaryFormat(FILE *file)
{
    // The order of these calls is the file format and has to change together with ReadBinary. It
    // is not the order of the text form, where the biography comes before sayname.
    Byte_Writer out;
    mt7_PutString(out, name);
    out.I32(stats.difficulty);
    out.I32(stats.kills);
    out.I32(stats.killed);
    out.I32(stats.nfired);
    out.I32(stats.nhit);
    out.F32(stats.accuracy);
    out.I32(stats.sorties);
    mt7_PutString(out, sayname);
    mt7_PutString(out, picture);
    mt7_PutString(out, gearChassis);
    mt7_PutString(out, gearVariant);
    mt7_PutString(out, biography);
    out.I32(savecount);
    out.I32(branchcount);
    out.I32(branch);
    mt7_PutString(out, lastsave);
    out.U32(static_cast<uint32_t>(history.size()));
    for (const History &h : history) {
        // The count is cut to the slots before it is written, because ReadBinary refuses an entry
        // with more than five.
        const int32_t n = Slots(h.npilots);
        mt7_PutString(out, h.mission);
        out.I32(h.msnsituation);
        out.I32(n);
        // The three strings of a slot stand together and the suspensions follow as a run of their
        // own: three pilots give nine strings, then three integers.
        for (int32_t i = 0; i < n; ++i) {
            mt7_PutString(out, h.pilots[i]);
            mt7_PutString(out, h.chassis[i]);
            mt7_PutString(out, h.variant[i]);
        }
        for (int32_t i = 0; i < n; ++i)
            out.I32(h.suspension[i]);
    }
    mt7_WriteBytes(file, out);
    return mt7_StreamWritten(file) ? OK : WRITE_FAILED;
}

mt7_CharacterInfo::ERRCODE mt7_CharacterInfo::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    Get_Kept(in, name);
    in.Read_I32(stats.difficulty);
    in.Read_I32(stats.kills);
    in.Read_I32(stats.killed);
    in.Read_I32(stats.nfired);
    in.Read_I32(stats.nhit);
    in.Read_F32(stats.accuracy);
    in.Read_I32(stats.sorties);
    Get_Kept(in, sayname);
    Get_Kept(in, picture);
    Get_Kept(in, gearChassis);
    Get_Kept(in, gearVariant);
    Get_Kept(in, biography);
    in.Read_I32(savecount);
    in.Read_I32(branchcount);
    in.Read_I32(branch);
    Get_Kept(in, lastsave);
    uint32_t count = 0;
    in.Read_U32(count);
    History entry;
    // The count alone does not bound the loop: a count larger than the data ends at the first read
    // that fails. An entry whose pilot count cannot be read is dropped, while one cut short after
    // that is still stored.
    for (uint32_t e = 0; e < count && !in.Failed(); ++e) {
        for (int32_t &s : entry.suspension)
            s = 0;
        Get_Kept(in, entry.mission);
        in.Read_I32(entry.msnsituation);
        int32_t n = 0;
        if (!in.Read_I32(n))
            break;
        // More than five slots cannot be held: such an entry is refused.
        if (n < 0 || n > MAX_PILOTS)
            return EXTRA_DATA;
        entry.npilots = n;
        for (int32_t i = 0; i < n; ++i) {
            Get_Kept(in, entry.pilots[i]);
            Get_Kept(in, entry.chassis[i]);
            Get_Kept(in, entry.variant[i]);
        }
        for (int32_t i = 0; i < n; ++i)
            in.Read_I32(entry.suspension[i]);
        history.push_back(entry);
    }
    // Bytes left over after the last entry are an error, but data that ends early is not: it gives
    // OK with what was read up to there.
    return !in.Failed() && in.Left() > 0 ? EXTRA_DATA : OK;
}

// Only the latest return entry that lists the pilot counts; older ones are not looked at. The
// result is 0 while the suspension lasts, 2 when it has run out or there was none, and 1 when no
// return entry lists the pilot, in which case out is left untouched.
int mt7_CharacterInfo::PilotStatusInHistory(const char *who, History &out) const
{
    if (!who)
        return 1;
    int k = 0;
    // Runs from the newest entry back. k is the number of entries newer than h, whatever their
    // situation, since the loop step raises it for skipped entries too.
    for (auto h = history.rbegin(); h != history.rend(); ++h, ++k) {
        if (h->msnsituation != 2)
            continue;
        // Slot 0 is not searched, so a name that stands only there gives 1.
        for (int32_t i = 1; i < Slots(h->npilots); ++i) {
            if (!Present(h->pilots[i]) || strcmp(h->pilots[i].string(), who) != 0)
                continue;
            out = *h;
            // A suspension of 2 in the newest entry gives 0, as 2 > 0. One entry later it still
            // does, as 2 > 1; after two more entries k is 2 and the result becomes 2.
            const int32_t s = h->suspension[i];
            return (s > 0 && s > k) ? 0 : 2;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------

mt7_CharacterInventory::~mt7_CharacterInventory()
{
    // The list holds bare pointers, so the nodes are deleted here. A node got from FindCharacter
    // is not valid beyond this point.
    while (!m_nodes.IsEmpty())
        delete m_nodes.RemoveHead();
}

int mt7_CharacterInventory::Read(char *buf, unsigned int len)
{
    if (!buf)
        return 2;
    mt7_Envelope e = mt7_OpenEnvelope(buf, len);
    if (e.tag == MT7_ASCII_TAG)
        return Parse(e.body, e.length);
    if (e.tag == MT7_BINARY_TAG)
        return ReadBinary(e.body, e.length);
    return 2;
}

int mt7_CharacterInventory::Write(FILE *file, bool text)
{
    if (!file)
        return 2;
    return mt7_WriteEnvelope(file, text, [&](FILE *f) { return text ? WriteInTextFormat(f) : WriteInBinaryFormat(f); });
}

int mt7_CharacterInventory::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    unsigned int counter = 0;
    // The counter stands before the opening brace: "0X0000001F" sets it to 31, as %X accepts the
    // prefix. Without a number there it keeps its value. sscanf does not move the cursor, so the
    // lexer starts at the number as well.
    if (sscanf(cursor, "%X", &counter) == 1)
        m_counter = counter;
    Lexical_Class<CVT> lexer(CHARACTER_INVENTORY_KEYS);
    char name[VALUE_SIZE], file[VALUE_SIZE];
    for (CVT token; (token = lexer.Get_Token(&cursor)) != CV_NONE;) {
        // Only a plus sign begins an entry, followed by the name and the file. Other tokens are
        // passed over, and a closing brace does not end the loop as it does for a record.
        if (token != CV_PLUS)
            continue;
        lexer.Get_String(&cursor, name, sizeof name);
        lexer.Get_String(&cursor, file, sizeof file);
        CharacterNode *node = new CharacterNode;
        node->name = name;
        // The text form marks a read-only pilot by a sign before the file name. "~0000001f" sets
        // readOnly and leaves "0000001f" as the file; the sign has to be cut off, since the file
        // name is used as it stands to find the record.
        node->readOnly = file[0] == READ_ONLY_TOKEN;
        node->file = node->readOnly ? file + 1 : file;
        m_nodes.AddTail(node);
    }
    return 0;
}

// The list stays marked changed until it really reached the file.
int mt7_CharacterInventory::Written(FILE *file)
{
    if (!mt7_StreamWritten(file))
        return WRITE_FAILED;
    m_dirty = false;
    return 0;
}

int mt7_CharacterInventory::WriteInTextFormat(FILE *file)
{
    fprintf(file, "0X%08X\n\n{\n", m_counter);
    for (auto *l = m_nodes.GetHead(); l; l = l->next)
        fprintf(file, "\t+ \"%s\"\t\"%s%s\"\n", mt7_Text(l->element->name), l->element->readOnly ? "~" : "",
                mt7_Text(l->element->file));
    fprintf(file, "}\n\n");
    return Written(file);
}

int mt7_CharacterInventory::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    out.U32(m_counter);
    out.U32(m_nodes.GetCount());
    for (auto *l = m_nodes.GetHead(); l; l = l->next) {
        mt7_PutString(out, l->element->name);
        // The flag has a byte of its own here, so the file name goes out without the sign the text
        // form puts before it.
        out.U8(l->element->readOnly ? 1 : 0);
        mt7_PutString(out, l->element->file);
    }
    mt7_WriteBytes(file, out);
    return Written(file);
}

int mt7_CharacterInventory::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    uint32_t count = 0;
    in.Read_U32(m_counter);
    in.Read_U32(count);
    CharacterNode buffer;
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        uint8_t readOnly = 0;
        Get_Kept(in, buffer.name);
        in.Read_U8(readOnly);
        Get_Kept(in, buffer.file);
        // Tested before a node is made, so an entry cut short adds nothing, while the entries
        // before it stay in the list.
        if (in.Failed())
            break;
        CharacterNode *node = new CharacterNode;
        node->readOnly = readOnly != 0;
        node->name = buffer.name;
        node->file = buffer.file;
        m_nodes.AddTail(node);
    }
    return 0;
}

mt7_CharacterInventory::CharacterNode *mt7_CharacterInventory::FindCharacter(const char *name) const
{
    if (!name)
        return nullptr;
    // The match is exact, including case, and the first of two equal names wins. The node still
    // belongs to the inventory, and a pointer to it must not be used after RemoveCharacter has
    // deleted it.
    for (auto *l = m_nodes.GetHead(); l; l = l->next)
        if (strcmp(mt7_Text(l->element->name), name) == 0)
            return l->element;
    return nullptr;
}

int mt7_CharacterInventory::FindCharacterIndex(const CharacterNode *node) const
{
    int index = 0;
    // Compares the pointers and not the names, so only a node of this very inventory is found; a
    // copy with the same name gives -1.
    for (auto *l = m_nodes.GetHead(); l; l = l->next, ++index)
        if (l->element == node)
            return index;
    return -1;
}

int mt7_CharacterInventory::AddCharacter(const char *name, const char *file, bool readOnly)
{
    if (!name || !file)
        return 2;
    // Names are not checked for duplicates here. The caller has to look first, as
    // SaveCurrentCharacterInfo does with FindCharacter, because a second node of the same name
    // would stay hidden behind the first.
    CharacterNode *node = new CharacterNode;
    node->name = name;
    node->file = file;
    node->readOnly = readOnly;
    m_nodes.AddTail(node);
    m_dirty = true;
    return 0;
}

int mt7_CharacterInventory::RemoveCharacter(const char *name)
{
    if (!name)
        return 2;
    for (auto *l = m_nodes.GetHead(); l; l = l->next) {
        if (strcmp(mt7_Text(l->element->name), name) == 0) {
            // The node and its link go together, and the function returns without stepping on from
            // the removed link. Only the first match is removed, and the pilot's record file is
            // left to the caller.
            delete l->element;
            m_nodes.DeleteAt(l);
            m_dirty = true;
            return 0;
        }
    }
    // No node has this name; the list and its changed mark are as they were.
    return 3;
}
