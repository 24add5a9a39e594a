/*
 * Keeps the list of chassis, each with its variants, and moves it between memory and text or
 * binary files. Read chooses a parser by the envelope's tag and adds to what is already held;
 * Write picks the form from its flag. Variants without the invisible or read-only flag can also be
 * stored per chassis in a small list file, whose name comes from the chassis index, so the
 * inventory must be loaded before those lists. AddGear, RemoveGear and Merge change memory alone
 * and set m_changed, which the full writers clear. Names are compared without regard to case
 * throughout.
 */
#include "shell/data/mt7_gearinventory.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "host/crt_helpers.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_ruletable_io.h"
#include "util/vesk_paths.h"

typedef mt7_GearInventory::GEAR_INVENTORY_TOKEN GIT;

const char *mt7_GearInventory::ASSET_TYPE = "TXT";

// The words for each attribute occupy consecutive tokens: 6 to 8, 9 to 11, 12 to 16 and 17 to 25.
// Readers subtract the first token of a range to get the stored value and the writer adds it back,
// so a word put in the middle would change what stored values mean.
const Lexical_Token_Table<GIT> mt7_GearInventory::INVENTORY_KEYS[] = {
    {"}", GIT(1)},          {"{", GIT(2)},          {"*", GIT(3)},          {":", GIT(4)},
    {"+", GIT(5)},          {"sms_none", GIT(6)},   {"sms_skate", GIT(7)},  {"sms_hover", GIT(8)},
    {"r_none", GIT(9)},     {"r_single", GIT(10)},  {"r_multi", GIT(11)},   {"grp_none", GIT(12)},
    {"grp_light", GIT(13)}, {"grp_medium", GIT(14)}, {"grp_heavy", GIT(15)}, {"grp_assault", GIT(16)},
    {"gear", GIT(17)},      {"smallgear", GIT(18)}, {"largegear", GIT(19)}, {"strider", GIT(20)},
    {"frame", GIT(21)},     {"mount", GIT(22)},     {"wheel", GIT(23)},     {"hover", GIT(24)},
    {"vtol", GIT(25)},      {nullptr, GIT(0)},
};

// One row for each group, used by SetGroup, which reads columns 1 to 6. Row 0, the fallback for an
// unknown group, allows nothing.
const int mt7_GearInventory::ChassisAttributeMaxTable[5][7] = {
    {0, 0, 0, 0, 0, 0, 0},
    {0, 12, 30, 16, 5, 3, 3},
    {0, 12, 25, 18, 5, 2, 3},
    {0, 10, 20, 21, 5, 2, 3},
    {0, 7, 15, 25, 5, 1, 3},
};

namespace {

enum {
    T_CLOSE = 1, T_STAR = 3, T_PLUS = 5, T_SMS = 6, T_R = 9, T_GRP = 12, T_CLASS = 17,
};

// Values of the text form hold at most 63 characters.
constexpr int kValueSize = 64;

std::string gearinventory_lower(std::string s)
{
    // The cast is needed because tolower is undefined for negative values, which a plain char
    // above 127 can be.
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The keyword value of a token in [first, first + count), else 0.
int keyword_value(int token, int first, int count)
{
    // Token 14 in the range of five starting at 12 gives 2, the value of grp_medium. A word from
    // another range gives 0, which is the "none" word of three attributes but "gear" for the
    // vehicle class.
    return (token >= first && token < first + count) ? token - first : 0;
}

const char *keyword(int token)
{
    return Lexical_Class<GIT>(mt7_GearInventory::INVENTORY_KEYS).Token_String(GIT(token));
}

} // namespace

bool mt7_GearInventory::VariantNode::operator==(const VariantNode &other) const
{
    return stricmp(name.c_str(), other.name.c_str()) == 0;
}

bool mt7_GearInventory::VariantNode::operator==(const char *other) const
{
    return other && stricmp(name.c_str(), other) == 0;
}

bool mt7_GearInventory::ChassisNode::operator==(const char *other) const
{
    return other && stricmp(name.c_str(), other) == 0;
}

// Set the group through here, not by assigning grp, so that the limits follow it. Group 2 gives
// walker 12, ground 25, armor 18, sensors 5, maneuver 2 and fire control 3. An unknown group
// becomes 0 and gets zero limits.
void mt7_GearInventory::ChassisNode::SetGroup(int group)
{
    grp = (group >= 0 && group <= MAX_GROUP) ? group : 0;
    const int *row = ChassisAttributeMaxTable[grp];
    maxWalkerMP = row[1];
    maxGroundMP = row[2];
    maxArmor = row[3];
    maxSensors = row[4];
    maxManeuver = row[5];
    maxFireControl = row[6];
}

// Walks the list and returns the first match, or null for a null name. The pointer leads into the
// list itself, so it is dead once that variant is removed.
mt7_GearInventory::VariantNode *mt7_GearInventory::VariantList::FindVariant(const char *name) const
{
    for (Link *l = GetHead(); name && l; l = l->next)
        if (l->element == name)
            return &l->element;
    return nullptr;
}

// Compares plain file names: the text parser strips the leading mark before storing them, so do
// not pass a name that still has one.
mt7_GearInventory::VariantNode *mt7_GearInventory::VariantList::FindVariantByFileName(const char *fileName) const
{
    for (Link *l = GetHead(); fileName && l; l = l->next)
        if (stricmp(l->element.fileName.c_str(), fileName) == 0)
            return &l->element;
    return nullptr;
}

mt7_GearInventory::ChassisNode *mt7_GearInventory::FindChassis(const char *name) const
{
    // The elements are pointers, so they are dereferenced to compare names; without that the test
    // would compare addresses.
    for (auto *l = m_chassis.GetHead(); name && l; l = l->next)
        if (*l->element == name)
            return l->element;
    return nullptr;
}

mt7_GearInventory::ChassisNode *mt7_GearInventory::FindChassisByFileName(const char *fileName) const
{
    for (auto *l = m_chassis.GetHead(); fileName && l; l = l->next)
        if (stricmp(l->element->fileName.c_str(), fileName) == 0)
            return l->element;
    return nullptr;
}

// The list holds its chassis by raw pointer, so each one is taken off and deleted here. Pointers
// got from FindChassis are dead afterwards.
void mt7_GearInventory::FlushInventory()
{
    while (!m_chassis.IsEmpty())
        delete m_chassis.RemoveHead();
}

// The file name is the chassis index in eight hex digits: index 26 gives 0000001a.txt. As the
// readers number chassis by their order in the file, reordering the inventory would pair existing
// list files with other chassis.
std::string mt7_GearInventory::VariantListPath(const ChassisNode *chassis) const
{
    char name[16];
    snprintf(name, sizeof name, "%08x", static_cast<unsigned int>(chassis->index));
    return std::string(vesk_getprefpath()) + "/" + gearinventory_lower(m_outputDirectory) + "/" + name + "." +
           gearinventory_lower(ASSET_TYPE);
}

std::string mt7_GearInventory::CounterPath() const
{
    return std::string(vesk_getprefpath()) + "/" + gearinventory_lower(m_outputDirectory) + "/" +
           gearinventory_lower(m_counterFileName);
}

int mt7_GearInventory::ReadVariantFilesCount()
{
    // Without a preference directory (a data tool) there is no counter file.
    if (!*vesk_getprefpath() || m_counterFileName.empty())
        return 0;
    FILE *file = fopen(CounterPath().c_str(), "rb");
    if (!file)
        return 0;
    unsigned char word[4];
    // The bytes are stored low byte first: 2C 01 00 00 reads as 300. The top byte is cast before
    // its shift so that a value of 128 or more does not overflow a signed int. A missing or short
    // file leaves the count as it was, and the return value is 0 either way.
    if (fread(word, 1, 4, file) == 4)
        m_variantFilesCount = word[0] | word[1] << 8 | word[2] << 16 | static_cast<uint32_t>(word[3]) << 24;
    fclose(file);
    return 0;
}

int mt7_GearInventory::WriteVariantFilesCount()
{
    if (!*vesk_getprefpath() || m_counterFileName.empty())
        return 0;
    // A counter cut short would read as none, and new variants would be
    // named over the player's first ones.
    Byte_Writer out;
    out.U32(m_variantFilesCount);
    mt7_WriteFileSafely(CounterPath(), out.Bytes.data(), out.Bytes.size());
    return 0;
}

// Nothing is emptied first. The text parser updates a chassis it already knows, while ReadBinary
// appends what it reads without looking for an existing one.
mt7_GearInventory::ERRCODE mt7_GearInventory::Read(char *buf, unsigned int len)
{
    if (!buf)
        return NO_DATA;
    mt7_Envelope e = mt7_OpenEnvelope(buf, len);
    if (e.tag == MT7_ASCII_TAG)
        return ParseGearInventory(e.body, e.length);
    if (e.tag == MT7_BINARY_TAG)
        return ReadBinary(e.body, e.length);
    return NO_DATA;
}

mt7_GearInventory::ERRCODE mt7_GearInventory::Write(FILE *file, bool text)
{
    if (!file)
        return NO_FILE;
    if (text) {
        mt7_WriteTextHeader(file);
        return WriteInTextFormat(file);
    }
    return ERRCODE(mt7_WriteEnvelope(file, false, [this](FILE *f) { return int(WriteInBinaryFormat(f)); }));
}

mt7_GearInventory::ERRCODE mt7_GearInventory::ParseGearInventory(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    // Notes can be longer than the 64-byte value buffer, so they get one as large as the whole
    // text.
    std::vector<char> notes(text.size() + 1);
    char *cursor = text.data();
    Lexical_Class<GIT> lexer(INVENTORY_KEYS);
    char value[kValueSize];
    ERRCODE result = OK;

    // The counter's file name leads the first inventory read, and the count is fetched as soon as
    // that name is known. Later texts are additions: they start straight with their chassis and
    // mark the inventory as changed.
    if (!m_headerRead) {
        lexer.Get_String(&cursor, value, sizeof value);
        m_counterFileName = value;
        ReadVariantFilesCount();
        m_headerRead = true;
    } else {
        m_changed = true;
    }
    int created = 0;
    for (int token; (token = lexer.Get_Token(&cursor)) != 0 && token != T_CLOSE;) {
        if (token != T_STAR)
            continue;
        lexer.Get_String(&cursor, value, sizeof value);
        // A chassis already present is reused: its description is replaced by the new one, and the
        // variants it has are kept.
        ChassisNode *chassis = FindChassis(value);
        const bool isNew = chassis == nullptr;
        if (isNew)
            chassis = new ChassisNode;
        chassis->name = value;
        lexer.Get_String(&cursor, value, sizeof value);
        chassis->fileName = value;
        // These four words are told apart by position, so their order is fixed. A word that does
        // not fit still uses up its place and gives 0.
        chassis->vehicleClass = keyword_value(lexer.Get_Token(&cursor), T_CLASS, VC_COUNT);
        chassis->sms = keyword_value(lexer.Get_Token(&cursor), T_SMS, 3);
        chassis->r = keyword_value(lexer.Get_Token(&cursor), T_R, 3);
        // Groups run from 0 to MAX_GROUP inclusive, hence the extra one in the count.
        chassis->SetGroup(keyword_value(lexer.Get_Token(&cursor), T_GRP, MAX_GROUP + 1));
        lexer.Get_String(&cursor, value, sizeof value);
        chassis->picture = value;
        uint32_t mask = 0;
        mt7_LineHex(&cursor, &mask);
        chassis->hardPointMask = static_cast<uint16_t>(mask);
        lexer.Get_String(&cursor, notes.data(), static_cast<int>(notes.size()));
        chassis->notes = notes.data();
        for (int t; (t = lexer.Get_Token(&cursor)) != 0 && t != T_CLOSE;) {
            if (t != T_PLUS)
                continue;
            VariantNode variant;
            lexer.Get_String(&cursor, value, sizeof value);
            variant.name = value;
            lexer.Get_String(&cursor, value, sizeof value);
            const char *file = value;
            // The mark in front of the file name carries the flags, and it is stripped so that the
            // stored name is the real one. An invisible variant is made read-only as well.
            if (*file == INVISIBLE_TOKEN) {
                variant.invisible = variant.readOnly = true;
                ++file;
            } else if (*file == READ_ONLY_TOKEN) {
                variant.readOnly = true;
                ++file;
            }
            variant.fileName = file;
            // A second variant of one name in a chassis is bad data: the
            // first one stays.
            if (chassis->variants.FindVariant(variant.name)) {
                // Reading goes on after a duplicate, so NO_DATA can come back with the rest of the
                // inventory loaded.
                result = NO_DATA;
                continue;
            }
            chassis->variants.AddTail(variant);
        }
        // A new chassis joins the list after its description and variants have been read. Its
        // index counts the chassis this call has added, starting from 1.
        if (isNew) {
            chassis->index = ++created;
            m_chassis.AddTail(chassis);
        }
    }
    return result;
}

mt7_GearInventory::ERRCODE mt7_GearInventory::WriteInTextFormat(FILE *file)
{
    fprintf(file, "\n%s\n", m_counterFileName.c_str());
    WriteVariantFilesCount();
    for (auto *l = m_chassis.GetHead(); l; l = l->next) {
        const ChassisNode &c = *l->element;
        fprintf(file, "\n%s ", keyword(T_STAR));
        fprintf(file, "\"%s\" \"%s\" ", c.name.c_str(), c.fileName.c_str());
        // Adding a range's first token reverses keyword_value: group 3 becomes token 15,
        // grp_heavy.
        fprintf(file, "%s %s %s %s ", keyword(T_CLASS + c.vehicleClass), keyword(T_SMS + c.sms), keyword(T_R + c.r),
                keyword(T_GRP + c.grp));
        fprintf(file, "\"%s\" 0X%04X\n", c.picture.c_str(), c.hardPointMask);
        fprintf(file, "%s\n", "{");
        for (auto *v = c.variants.GetHead(); v; v = v->next) {
            const VariantNode &n = v->element;
            // Invisible is tested first because such variants are read-only too; the other order
            // would give them the read-only mark and lose the invisible flag.
            const char *mark = n.invisible ? "^" : n.readOnly ? "~" : "";
            fprintf(file, "\t+ \"%s\"\t\"%s%s\"\n", n.name.c_str(), mark, n.fileName.c_str());
        }
        fprintf(file, "%s\n", "}");
    }
    m_changed = false;
    return OK;
}

mt7_GearInventory::ERRCODE mt7_GearInventory::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    mt7_PutString(out, m_counterFileName);
    // Counts go ahead of the chassis and of each variant list because ReadBinary uses them to
    // drive its loops. The fields must stay in the order in which it reads them.
    out.U32(m_chassis.GetCount());
    for (auto *l = m_chassis.GetHead(); l; l = l->next) {
        const ChassisNode &c = *l->element;
        mt7_PutString(out, c.name);
        mt7_PutString(out, c.fileName);
        out.I32(c.vehicleClass);
        out.I32(c.sms);
        out.I32(c.r);
        // Just the group number is stored; the six limits are worked out again by SetGroup on
        // reading.
        out.I32(c.grp);
        out.U16(c.hardPointMask);
        mt7_PutString(out, c.picture);
        mt7_PutString(out, c.notes);
        out.U32(c.variants.GetCount());
        for (auto *v = c.variants.GetHead(); v; v = v->next) {
            out.U8(v->element.invisible);
            out.U8(v->element.readOnly);
            mt7_PutString(out, v->element.name);
            mt7_PutString(out, v->element.fileName);
        }
    }
    mt7_WriteBytes(file, out);
    WriteVariantFilesCount();
    m_changed = false;
    return OK;
}

mt7_GearInventory::ERRCODE mt7_GearInventory::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    mt7_GetString(in, m_counterFileName);
    // The binary form brings the counter name with it, so a text read after this is treated as an
    // addition without a header.
    m_headerRead = true;
    ReadVariantFilesCount();
    uint32_t count = 0;
    in.Read_U32(count);
    // The failure test stops the loop when the data runs out, so a count far too large for the
    // body does not keep it running.
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        ChassisNode *c = new ChassisNode;
        int32_t group = 0;
        uint32_t variants = 0;
        mt7_GetString(in, c->name);
        mt7_GetString(in, c->fileName);
        in.Read_I32(c->vehicleClass);
        in.Read_I32(c->sms);
        in.Read_I32(c->r);
        in.Read_I32(group);
        in.Read_U16(c->hardPointMask);
        mt7_GetString(in, c->picture);
        mt7_GetString(in, c->notes);
        in.Read_U32(variants);
        for (uint32_t v = 0; v < variants && !in.Failed(); ++v) {
            VariantNode n;
            uint8_t invisible = 0, readOnly = 0;
            in.Read_U8(invisible);
            in.Read_U8(readOnly);
            mt7_GetString(in, n.name);
            mt7_GetString(in, n.fileName);
            n.invisible = invisible != 0;
            n.readOnly = readOnly != 0;
            if (!in.Failed())
                c->variants.AddTail(n);
        }
        // A chassis cut short is not in the list yet, so it must be deleted here. The ones read
        // before it stay, and the result is NO_DATA.
        if (in.Failed()) {
            delete c;
            break;
        }
        // The group goes through a local variable so that SetGroup can check its range and fill in
        // the limits.
        c->SetGroup(group);
        c->index = static_cast<int>(i) + 1;
        m_chassis.AddTail(c);
    }
    // Bytes left over also count as bad data, though the chassis already read are kept.
    return !in.Failed() && in.Left() == 0 ? OK : NO_DATA;
}

mt7_GearInventory::ERRCODE mt7_GearInventory::ReadVariantList(ChassisNode *chassis, char *buf, unsigned int len, bool)
{
    if (!buf || !chassis)
        return NO_DATA;
    mt7_Envelope e = mt7_OpenEnvelope(buf, len);
    if (e.tag == MT7_ASCII_TAG)
        return ReadVariantListText(chassis, e.body, e.length);
    if (e.tag == MT7_BINARY_TAG)
        return ReadVariantListBinary(chassis, e.body, e.length);
    return NO_DATA;
}

mt7_GearInventory::ERRCODE mt7_GearInventory::ReadVariantListText(ChassisNode *chassis, char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    Lexical_Class<GIT> lexer(INVENTORY_KEYS);
    char name[kValueSize], file[kValueSize];
    ERRCODE result = OK;
    for (int token; (token = lexer.Get_Token(&cursor)) != 0 && token != T_CLOSE;) {
        if (token != T_PLUS)
            continue;
        lexer.Get_String(&cursor, name, sizeof name);
        lexer.Get_String(&cursor, file, sizeof file);
        // The variant already on the chassis wins, so a list cannot replace one from the
        // inventory. The duplicate is reported as NO_DATA after the remaining entries are read. No
        // mark is looked for in the file name, since WriteVariantListText leaves out flagged
        // variants.
        if (chassis->variants.FindVariant(name)) {
            result = NO_DATA;
            continue;
        }
        VariantNode n;
        n.name = name;
        n.fileName = file;
        chassis->variants.AddTail(n);
    }
    return result;
}

mt7_GearInventory::ERRCODE mt7_GearInventory::ReadVariantListBinary(ChassisNode *chassis, char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    uint32_t count = 0;
    in.Read_U32(count);
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        VariantNode n;
        mt7_GetString(in, n.name);
        mt7_GetString(in, n.fileName);
        // An entry cut short is not added. A duplicate is skipped silently, where the text reader
        // reports one.
        if (!in.Failed() && !chassis->variants.FindVariant(n.name))
            chassis->variants.AddTail(n);
    }
    return in.Failed() ? NO_DATA : OK;
}

mt7_GearInventory::ERRCODE mt7_GearInventory::WriteVariantList(ChassisNode *chassis, bool text)
{
    if (!chassis)
        return NO_FILE;
    // The list names every variant the player made on the chassis: it is
    // replaced whole, or kept as it was when the disk cannot take it.
    int result = OK;
    const bool written = mt7_WriteWhole(
        VariantListPath(chassis),
        [&](FILE *f) {
            if (!text)
                return mt7_WriteEnvelope(f, false, [&](FILE *g) { return int(WriteVariantListBinary(chassis, g)); });
            mt7_WriteTextHeader(f);
            return int(WriteVariantListText(chassis, f));
        },
        &result);
    // When the write fails, the writer's own code is passed on if it set one; otherwise the
    // trouble was with the file and NO_FILE is returned.
    return written ? OK : result ? ERRCODE(result) : NO_FILE;
}

mt7_GearInventory::ERRCODE mt7_GearInventory::WriteVariantListText(ChassisNode *chassis, FILE *file)
{
    fprintf(file, "%s\n", "{");
    for (auto *v = chassis->variants.GetHead(); v; v = v->next) {
        // Invisible and read-only variants belong to the main inventory. Leaving them out keeps
        // this list to the ones RemoveGear would agree to delete.
        if (v->element.invisible || v->element.readOnly)
            continue;
        fprintf(file, "\t+ \"%s\"\t\"%s\"\n", v->element.name.c_str(), v->element.fileName.c_str());
    }
    fprintf(file, "%s\n", "}");
    return OK;
}

mt7_GearInventory::ERRCODE mt7_GearInventory::WriteVariantListBinary(ChassisNode *chassis, FILE *file)
{
    Byte_Writer out;
    // Holds the place of the count, which is known only after flagged variants have been skipped.
    // With ten variants of which four are read-only, the value patched in at offset 0 is 6;
    // GetCount would have given 10.
    out.U32(0);
    uint32_t count = 0;
    for (auto *v = chassis->variants.GetHead(); v; v = v->next) {
        if (v->element.invisible || v->element.readOnly)
            continue;
        mt7_PutString(out, v->element.name);
        mt7_PutString(out, v->element.fileName);
        ++count;
    }
    out.Patch_U32(0, count);
    mt7_WriteBytes(file, out);
    return OK;
}

// Works on a chassis that already exists and does not create one. The checks run in order: a null
// argument, an unknown chassis, then a name already taken. No file is written here, so the caller
// must save the inventory or the variant list.
mt7_GearInventory::ERRCODE mt7_GearInventory::AddGear(const char *chassis, const char *variant, const char *file,
                                                      bool invisible, bool readOnly)
{
    if (!chassis || !variant || !file)
        return NO_FILE;
    ChassisNode *c = FindChassis(chassis);
    if (!c)
        return NO_CHASSIS;
    if (c->variants.FindVariant(variant))
        return EXISTS;
    VariantNode n;
    n.invisible = invisible;
    n.readOnly = readOnly;
    n.name = variant;
    n.fileName = file;
    c->variants.AddTail(n);
    m_changed = true;
    return OK;
}

mt7_GearInventory::ERRCODE mt7_GearInventory::RemoveGear(const char *chassis, const char *variant)
{
    if (!chassis || !variant)
        return NO_FILE;
    ChassisNode *c = FindChassis(chassis);
    if (!c)
        return NOT_FOUND;
    // Walks the links instead of calling FindVariant because DeleteAt needs the link, not the
    // element. The function returns right after the deletion, so the removed link is not followed.
    // The variant's own file is left for the caller.
    for (auto *v = c->variants.GetHead(); v; v = v->next) {
        if (!(v->element == variant))
            continue;
        if (v->element.invisible || v->element.readOnly)
            return READ_ONLY;
        c->variants.DeleteAt(v);
        m_changed = true;
        return OK;
    }
    return NOT_FOUND;
}

// Adds what the other inventory has and this one lacks. For a chassis known to both, the
// description here stays and just the missing variants are copied, so on a clash of names the
// variant already here wins.
mt7_GearInventory::ERRCODE mt7_GearInventory::Merge(const mt7_GearInventory &other)
{
    for (auto *l = other.m_chassis.GetHead(); l; l = l->next) {
        const ChassisNode &from = *l->element;
        ChassisNode *to = FindChassis(from.name);
        const bool isNew = to == nullptr;
        if (isNew) {
            // A chassis new here takes all the other's description and the
            // next index, so it is complete like any other.
            to = new ChassisNode;
            to->name = from.name;
            to->fileName = from.fileName;
            to->vehicleClass = from.vehicleClass;
            to->hardPointMask = from.hardPointMask;
            to->sms = from.sms;
            to->r = from.r;
            to->SetGroup(from.grp);
            to->picture = from.picture;
            to->notes = from.notes;
            // The new chassis is not in the list yet, so the count is one short of its place: with
            // three chassis held, it gets index 4.
            to->index = static_cast<int>(m_chassis.GetCount()) + 1;
        }
        for (auto *v = from.variants.GetHead(); v; v = v->next)
            if (!to->variants.FindVariant(v->element.name))
                to->variants.AddTail(v->element);
        if (isNew)
            m_chassis.AddTail(to);
    }
    m_changed = true;
    return OK;
}

bool mt7_GearInventory::IsGearInInventory(const char *chassis, const char *variant) const
{
    ChassisNode *c = FindChassis(chassis);
    // FindChassis returns null for a null name, so the chassis argument needs no test of its own.
    return c && variant && c->variants.FindVariant(variant);
}
