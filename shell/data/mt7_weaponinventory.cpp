/*
 * Holds the weapon catalogue, grouped by weapon class, and the record of a single weapon, and
 * moves both between memory and their stored forms. A class owns its weapons, a weapon its
 * geometries, and a geometry names its file both by text and by a 1-based index into
 * m_weaponFiles, which is why the file list is read before any weapon. Read chooses the text or
 * the binary reader by the envelope tag, and each has a writer that must keep to the same field
 * order. Merge and the text parser add to what is there, keeping the weapon already present when a
 * code comes twice.
 */
#include "shell/data/mt7_weaponinventory.h"

#include <cstring>

#include "host/crt_helpers.h"
#include "host/mt7_assert.h"
#include "shell/data/mt7_datafile.h"
#include "shell/data/mt7_ruletable_io.h"
#include "util/state_keywords.h"

typedef mt7_WeaponInventory::WEAPON_INVENTORY_TOKEN WIT;
typedef mt7_WeaponTable::WEAPON_TOKEN WPT;

const char *mt7_WeaponInventory::ASSET_TYPE = "TXT";
const char *mt7_WeaponInfo::ASSET_TYPE = "WPN";

// The numbers matter more than the order of the rows. Classes (from 6), subclasses (from 10) and
// vehicles (from 16) form unbroken runs, and the stored value is the token minus the start of its
// run. Moving a word within a run changes what existing data means. The null row ends the table.
const Lexical_Token_Table<WIT> mt7_WeaponInventory::INVENTORY_KEYS[] = {
    {"}", WIT(1)},          {"{", WIT(2)},          {"*", WIT(3)},
    {":", WIT(4)},          {"+", WIT(5)},          {"projectile", WIT(6)},
    {"energy", WIT(7)},     {"indirect", WIT(8)},   {"missile", WIT(9)},
    {"sub_handtohand", WIT(10)}, {"sub_projectile", WIT(11)}, {"sub_energy", WIT(12)},
    {"sub_indirect", WIT(13)}, {"sub_rockets", WIT(14)}, {"sub_guidedmissiles", WIT(15)},
    {"gear", WIT(16)},      {"smallgear", WIT(17)}, {"largegear", WIT(18)},
    {"strider", WIT(19)},   {"frame", WIT(20)},     {"mount", WIT(21)},
    {"wheel", WIT(22)},     {"hover", WIT(23)},     {"vtol", WIT(24)},
    {"ammoless", WIT(25)},  {nullptr, WIT(0)},
};

namespace {

const char kWeaponinventoryUnit[] = "shell/data/mt7_weaponinventory";

// These repeat the token numbers of INVENTORY_KEYS and have to change with them; CLASS, SUB and
// VEHICLE are the starts of the three runs.
enum {
    WEAPONINVENTORY_T_CLOSE = 1,
    WEAPONINVENTORY_T_STAR = 3,
    WEAPONINVENTORY_T_PLUS = 5,
    WEAPONINVENTORY_T_CLASS = 6,
    T_SUB = 10,
    T_VEHICLE = 16,
    T_AMMOLESS = 25,
};
constexpr int kWeaponinventoryValueSize = 64;
// More weapon files than this is not an inventory but bad data.
constexpr unsigned int kMaxWeaponFiles = 4096;

// The way back from token to word for the writer. An unknown token gives an empty text, so that
// fprintf is never handed a null pointer.
const char *weaponinventory_keyword(int token)
{
    const char *word = Lexical_Class<WIT>(mt7_WeaponInventory::INVENTORY_KEYS).Token_String(WIT(token));
    return word ? word : "";
}

const char *weaponinventory_entity_word(int token)
{
    const char *w = Lexical_Class<STATE_FILE_TOKEN>(Entity_State_File_Keywords).Token_String(STATE_FILE_TOKEN(token));
    return w ? w : "";
}

bool scan_hex_inline(char **cursor, uint32_t *out)
{
    // Reads a hexadecimal number, with or without a 0X prefix, and moves the cursor behind it. For
    // "0X0012 x" the result is 18 and the cursor advances by 6. If there is no number, both cursor
    // and result stay as they were, so callers set a default first.
    unsigned int value = 0;
    int used = 0;
    // The %n is not counted in the return value, hence the comparison with 1.
    if (sscanf(*cursor, "%X%n", &value, &used) != 1)
        return false;
    *out = value;
    *cursor += used;
    return true;
}

// Text that does not start with a number gives 0, and anything behind the number is ignored.
int32_t to_int(const char *text)
{
    int value = 0;
    sscanf(text, "%d", &value);
    return value;
}

// Fills a node that is already linked into a list. The two nodes must be different ones, because
// the target's geometries are deleted before the source's are copied.
void copy_weapon(mt7_WeaponInventory::WeaponNode &to, const mt7_WeaponInventory::WeaponNode &from)
{
    to.m_kind = from.m_kind;
    to.m_subClass = from.m_subClass;
    to.m_code = from.m_code;
    to.m_ammoless = from.m_ammoless;
    to.m_name = from.m_name;
    to.m_secondName = from.m_secondName;
    to.m_thirdString = from.m_thirdString;
    to.m_fourthString = from.m_fourthString;
    to.m_value1 = from.m_value1;
    to.m_value2 = from.m_value2;
    to.m_value3 = from.m_value3;
    // The recorded count is copied as it is and need not match the number of geometries in the
    // list.
    to.m_geometryCount = from.m_geometryCount;
    to.m_geometries.DeleteAll();
    to.m_geometries.AddTail(from.m_geometries);
}

} // namespace

// ---------------------------------------------------------------------------
// Lookups

mt7_WeaponInventory::WeaponGeometryNode *mt7_WeaponInventory::WeaponGeometryList::FindByVehicleClass(int vc) const
{
    for (Link *l = GetHead(); l; l = l->next)
        if (l->element.vehicleClass == vc)
            return &l->element;
    return nullptr;
}

mt7_WeaponInventory::WeaponGeometryNode *mt7_WeaponInventory::WeaponGeometryList::FindByFileName(const char *n) const
{
    // The null test sits in the loop condition, so a null name finds nothing and is never
    // compared.
    for (Link *l = GetHead(); n && l; l = l->next)
        if (l->element.fileName == n)
            return &l->element;
    return nullptr;
}

mt7_WeaponInventory::WeaponGeometryNode *mt7_WeaponInventory::WeaponGeometryList::FindByHardPointMasking(
    uint16_t mask) const
{
    for (Link *l = GetHead(); l; l = l->next)
        if (l->element.hardPointMask & mask)
            return &l->element;
    return nullptr;
}

// Both conditions must hold for the same geometry; calling the two single lookups one after the
// other could return two different ones.
mt7_WeaponInventory::WeaponGeometryNode *
mt7_WeaponInventory::WeaponGeometryList::FindByVehicleClassAndHardPointMasking(int vc, uint16_t mask) const
{
    for (Link *l = GetHead(); l; l = l->next)
        if (l->element.vehicleClass == vc && (l->element.hardPointMask & mask))
            return &l->element;
    return nullptr;
}

mt7_WeaponInventory::WeaponNode *mt7_WeaponInventory::WeaponList::FindWeapon(int code) const
{
    for (Link *l = GetHead(); l; l = l->next)
        if (l->element.m_code == code)
            return &l->element;
    return nullptr;
}

// Either of the weapon's two names will do, so a weapon early in the list may match by its second
// name before a later one matches by its first.
mt7_WeaponInventory::WeaponNode *mt7_WeaponInventory::WeaponList::FindWeapon(const char *name) const
{
    for (Link *l = GetHead(); name && l; l = l->next)
        if (l->element.m_name == name || l->element.m_secondName == name)
            return &l->element;
    return nullptr;
}

mt7_WeaponInventory::WeaponClassNode *mt7_WeaponInventory::FindWeaponClass(eWeaponClass cls) const
{
    for (auto *l = m_weaponClasses.GetHead(); l; l = l->next)
        if (l->element->m_class == cls)
            return l->element;
    return nullptr;
}

mt7_WeaponInventory::WeaponClassNode *mt7_WeaponInventory::FindWeaponClass(const char *name) const
{
    for (auto *l = m_weaponClasses.GetHead(); name && l; l = l->next)
        if (l->element->m_name == name)
            return l->element;
    return nullptr;
}

// Searches across the classes in list order and returns the first hit, so a code is best kept
// unique over the whole inventory. The node returned still belongs to the inventory.
mt7_WeaponInventory::WeaponNode *mt7_WeaponInventory::FindWeapon(int code) const
{
    for (auto *l = m_weaponClasses.GetHead(); l; l = l->next) {
        MT7_ASSERT_MSG(l->element, kWeaponinventoryUnit, "lpwcnode");
        if (WeaponNode *w = l->element->m_weapons.FindWeapon(code))
            return w;
    }
    return nullptr;
}

// The index is 1-based and -1 means not listed. ReadBinary takes the 1 off again when it looks the
// name up. The comparison is exact, so a read-only mark must be removed from the name first.
int mt7_WeaponInventory::GetWpnFileIndex(const char *name) const
{
    for (size_t i = 0; name && i < m_weaponFiles.size(); ++i)
        if (m_weaponFiles[i] == name)
            return static_cast<int>(i) + 1;
    return -1;
}

// The class list holds bare pointers, so each node is deleted as it is taken off. The file list
// and its counter are not touched.
void mt7_WeaponInventory::FlushInventory()
{
    while (!m_weaponClasses.IsEmpty())
        delete m_weaponClasses.RemoveHead();
}

// Adds the other inventory's weapons class by class. The weapons are copied, so the other
// inventory stays whole and can be flushed on its own.
mt7_WeaponInventory::ERRCODE mt7_WeaponInventory::Merge(const mt7_WeaponInventory &other)
{
    for (auto *l = other.m_weaponClasses.GetHead(); l; l = l->next) {
        const WeaponClassNode *from = l->element;
        MT7_ASSERT_MSG(from, kWeaponinventoryUnit, "wcnode");
        WeaponClassNode *to = FindWeaponClass(eWeaponClass(from->m_class));
        const bool isNew = to == nullptr;
        if (isNew) {
            to = new WeaponClassNode;
            to->m_class = from->m_class;
            to->m_name = from->m_name;
        }
        for (auto *w = from->m_weapons.GetHead(); w; w = w->next) {
            // The weapon already here wins. With codes 5 and 7 present, merging 7 and 9 adds 9 and
            // leaves 7 as it was.
            if (to->m_weapons.FindWeapon(w->element.m_code))
                continue;
            auto *link = to->m_weapons.AddTail(WeaponNode());
            if (link)
                copy_weapon(link->element, w->element);
        }
        // A new class is linked after its weapons are in, even if it has none.
        if (isNew)
            m_weaponClasses.AddTail(to);
    }
    // Set whether or not anything was added.
    m_changed = 1;
    return OK;
}

// ---------------------------------------------------------------------------
// Stored forms

mt7_WeaponInventory::ERRCODE mt7_WeaponInventory::Read(char *buf, unsigned int len)
{
    if (!buf)
        return NO_DATA;
    // The envelope's tag, not the caller, decides which reader gets the body; any other tag is
    // refused before the inventory is changed.
    mt7_Envelope e = mt7_OpenEnvelope(buf, len);
    if (e.tag == MT7_ASCII_TAG)
        return ParseWeaponInventory(e.body, e.length);
    if (e.tag == MT7_BINARY_TAG)
        return ReadBinary(e.body, e.length);
    return BAD_DATA;
}

mt7_WeaponInventory::ERRCODE mt7_WeaponInventory::Write(FILE *file, bool text)
{
    if (!file)
        return NO_DATA;
    // The envelope and the body inside it must be of the same form, so the one flag goes to both.
    return ERRCODE(mt7_WriteEnvelope(file, text, [&](FILE *f) {
        return int(text ? WriteInTextFormat(f) : WriteInBinaryFormat(f));
    }));
}

// Reads the counter, the file list and then the classes: a star, the class word and its name, and
// in braces the weapons, each led by a plus. Opening braces are not checked for; the loops pass
// over them like other tokens they do not want. A token of 0 ends the loops, so text that stops
// early returns OK with what was read so far.
mt7_WeaponInventory::ERRCODE mt7_WeaponInventory::ParseWeaponInventory(char *body, unsigned int len)
{
    // The parser works on its own copy of the text, and the cursor points into it, so the vector
    // has to outlive the cursor.
    std::vector<char> text = mt7_TextBody(body, len);
    char *cursor = text.data();
    Lexical_Class<WIT> lexer(INVENTORY_KEYS);
    Lexical_Class<STATE_FILE_TOKEN> entity(Entity_State_File_Keywords);
    Lexical_Class<WPT> codes(mt7_WeaponTable::scm_WeaponToken);
    char value[kWeaponinventoryValueSize];

    // A second inventory's counter is passed over, not taken for its number
    // of files; the counter read first stays.
    uint32_t counter = 0;
    scan_hex_inline(&cursor, &counter);
    if (!m_counterRead) {
        m_weaponFilesCounter = counter;
        m_counterRead = 1;
    } else {
        m_changed = 1;
    }
    unsigned int files = 0;
    int used = 0;
    if (sscanf(cursor, "%u%n", &files, &used) == 1)
        cursor += used;
    // Tested before the clear, so a refused count leaves the old file list in place, although the
    // counter above may have been taken over already.
    if (files > kMaxWeaponFiles)
        return BAD_DATA;
    // The list replaces the old one and has to be complete before the weapons, whose geometries
    // look up their index in it.
    m_weaponFiles.clear();
    for (unsigned int i = 0; i < files; ++i) {
        lexer.Get_String(&cursor, value, sizeof value);
        m_weaponFiles.push_back(value);
    }

    int32_t cls = WC_NONE;
    for (int token; (token = lexer.Get_Token(&cursor)) != 0 && token != WEAPONINVENTORY_T_CLOSE;) {
        if (token != WEAPONINVENTORY_T_STAR)
            continue;
        const int t = lexer.Get_Token(&cursor);
        if (t >= WEAPONINVENTORY_T_CLASS && t < WEAPONINVENTORY_T_CLASS + 4)
            cls = t - WEAPONINVENTORY_T_CLASS;
        // A class that is already known gets the new weapons added to it; otherwise a node is made
        // and its name read.
        WeaponClassNode *node = FindWeaponClass(eWeaponClass(cls));
        const bool isNew = node == nullptr;
        if (isNew) {
            node = new WeaponClassNode;
            node->m_class = cls;
            lexer.Get_String(&cursor, value, sizeof value);
            node->m_name = value;
        }
        for (int w; (w = lexer.Get_Token(&cursor)) != 0 && w != WEAPONINVENTORY_T_CLOSE;) {
            if (w != WEAPONINVENTORY_T_PLUS)
                continue;
            WeaponNode weapon;
            weapon.m_kind = entity.Get_Token(&cursor);
            const int sub = lexer.Get_Token(&cursor);
            // Tokens 10 to 15 become 0 to 5, so sub_rockets (14) is stored as 4. Any other token
            // gives -1.
            weapon.m_subClass = (sub >= T_SUB && sub < T_SUB + 6) ? sub - T_SUB : -1;
            // Codes are stored relative to WT_FIRST_CODE; the text writer adds it back before it
            // asks for the word.
            weapon.m_code = codes.Get_Token(&cursor) - mt7_WeaponTable::WT_FIRST_CODE;
            // A weapon of this class that is already known keeps its data, and the tokens of the
            // repeated one are dropped up to its closing brace.
            if (node->m_weapons.FindWeapon(weapon.m_code)) {
                for (int s; (s = lexer.Get_Token(&cursor)) != 0 && s != WEAPONINVENTORY_T_CLOSE;) {
                }
                continue;
            }
            lexer.Get_String(&cursor, value, sizeof value);
            weapon.m_name = value;
            lexer.Get_String(&cursor, value, sizeof value);
            weapon.m_secondName = value;
            lexer.Get_String(&cursor, value, sizeof value);
            weapon.m_thirdString = value;
            // The geometry count stands bare in the text while the three values after it are
            // quoted, which is why those go through Get_String and to_int.
            mt7_InlineInt(&cursor, &weapon.m_geometryCount);
            lexer.Get_String(&cursor, value, sizeof value);
            weapon.m_value1 = to_int(value);
            lexer.Get_String(&cursor, value, sizeof value);
            weapon.m_value2 = to_int(value);
            lexer.Get_String(&cursor, value, sizeof value);
            weapon.m_value3 = to_int(value);
            // The loop starts ahead of the opening brace, which lets it pick up the ammoless word
            // the writer puts there.
            for (int g; (g = lexer.Get_Token(&cursor)) != 0 && g != WEAPONINVENTORY_T_CLOSE;) {
                if (g == T_AMMOLESS) {
                    weapon.m_ammoless = 1;
                } else if (g >= T_VEHICLE && g < T_VEHICLE + VC_COUNT) {
                    WeaponGeometryNode geometry;
                    // A vehicle word becomes its distance from the start of the run: strider (19)
                    // gives 3.
                    geometry.vehicleClass = g - T_VEHICLE;
                    lexer.Get_String(&cursor, value, sizeof value);
                    const char *file = value;
                    // The mark is part of the quoted name. It has to come off before the name is
                    // stored and looked up, as the file list holds names without it.
                    if (*file == READ_ONLY_TOKEN) {
                        geometry.readOnly = 1;
                        ++file;
                    }
                    geometry.fileName = file;
                    geometry.fileIndex = GetWpnFileIndex(file);
                    // If the mask is missing it stays 0, and the mask lookups will then never find
                    // this geometry. Only the low 16 bits are kept.
                    uint32_t mask = 0;
                    scan_hex_inline(&cursor, &mask);
                    geometry.hardPointMask = static_cast<uint16_t>(mask);
                    weapon.m_geometries.AddTail(geometry);
                }
            }
            // This string stands behind the weapon's closing brace, so it can be read only after
            // the geometry loop has used up that brace.
            lexer.Get_String(&cursor, value, sizeof value);
            weapon.m_fourthString = value;
            auto *link = node->m_weapons.AddTail(WeaponNode());
            if (link)
                copy_weapon(link->element, weapon);
        }
        // Until here a new class is held by this pointer alone; linking it hands it to the
        // inventory, which deletes it in FlushInventory.
        if (isNew)
            m_weaponClasses.AddTail(node);
    }
    return OK;
}

// Writes what ParseWeaponInventory reads, field by field in the same order. A change to quoting or
// order here needs the same change there.
mt7_WeaponInventory::ERRCODE mt7_WeaponInventory::WriteInTextFormat(FILE *file)
{
    Lexical_Class<WPT> codes(mt7_WeaponTable::scm_WeaponToken);
    fprintf(file, "0X%08X\n", m_weaponFilesCounter);
    fprintf(file, "%u\n", static_cast<unsigned int>(m_weaponFiles.size()));
    for (const std::string &name : m_weaponFiles)
        fprintf(file, "\"%s\"\n", name.c_str());
    for (auto *l = m_weaponClasses.GetHead(); l; l = l->next) {
        const WeaponClassNode &c = *l->element;
        fprintf(file, "\n%s ", weaponinventory_keyword(WEAPONINVENTORY_T_STAR));
        // The stored class is turned back into its token by adding the start of the run, so class
        // 1 is written as token 7, "energy".
        fprintf(file, "%s ", weaponinventory_keyword(WEAPONINVENTORY_T_CLASS + c.m_class));
        fprintf(file, "\"%s\"\n", c.m_name.c_str());
        fprintf(file, "%s\n", "{");
        for (auto *wl = c.m_weapons.GetHead(); wl; wl = wl->next) {
            const WeaponNode &w = wl->element;
            const char *code = codes.Token_String(WPT(w.m_code + mt7_WeaponTable::WT_FIRST_CODE));
            fprintf(file, "%s %s %s ", weaponinventory_keyword(WEAPONINVENTORY_T_PLUS),
                    weaponinventory_entity_word(w.m_kind), weaponinventory_keyword(T_SUB + w.m_subClass));
            fprintf(file, "%s ", code ? code : "");
            fprintf(file, "\"%s\" \"%s\" \"%s\" ", w.m_name.c_str(), w.m_secondName.c_str(), w.m_thirdString.c_str());
            // The count written is the recorded one, bare, followed by the quoted values.
            fprintf(file, "%d \"%d\" \"%d\" \"%d\"", w.m_geometryCount, w.m_value1, w.m_value2, w.m_value3);
            if (w.m_ammoless)
                fprintf(file, "%s ", weaponinventory_keyword(T_AMMOLESS));
            fprintf(file, "%s\n", "{");
            for (auto *g = w.m_geometries.GetHead(); g; g = g->next) {
                const WeaponGeometryNode &geo = g->element;
                fprintf(file, "\t%s ", weaponinventory_keyword(T_VEHICLE + geo.vehicleClass));
                // The read-only mark goes inside the quotes, directly before the name, where the
                // parser looks for it.
                fprintf(file, "\"%s%s\" ", geo.readOnly ? "~" : "", geo.fileName.c_str());
                fprintf(file, "0X%04X\n", geo.hardPointMask);
            }
            fprintf(file, "\t%s\n", "}");
            fprintf(file, "\t\"%s\"\n", w.m_fourthString.c_str());
        }
        fprintf(file, "%s\n", "}");
    }
    return OK;
}

// Everything is gathered in a buffer and written in one go at the end. There are no field marks in
// this form, so ReadBinary depends entirely on the order and width of the fields.
mt7_WeaponInventory::ERRCODE mt7_WeaponInventory::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    out.U32(m_weaponFilesCounter);
    out.U32(static_cast<uint32_t>(m_weaponFiles.size()));
    for (const std::string &name : m_weaponFiles)
        mt7_PutString(out, name);
    out.U32(m_weaponClasses.GetCount());
    for (auto *l = m_weaponClasses.GetHead(); l; l = l->next) {
        const WeaponClassNode &c = *l->element;
        out.U32(static_cast<uint32_t>(c.m_class));
        mt7_PutString(out, c.m_name);
        out.U32(c.m_weapons.GetCount());
        for (auto *wl = c.m_weapons.GetHead(); wl; wl = wl->next) {
            const WeaponNode &w = wl->element;
            // The geometries written are those the list holds, whatever the
            // recorded count says.
            const uint32_t geometries = w.m_geometries.GetCount();
            out.U32(static_cast<uint32_t>(w.m_kind));
            // A subclass of -1 survives the cast, because the reader takes the same 32 bits back
            // as a signed number.
            out.U32(static_cast<uint32_t>(w.m_subClass));
            out.U32(static_cast<uint32_t>(w.m_code));
            out.U32(static_cast<uint32_t>(w.m_ammoless));
            mt7_PutString(out, w.m_name);
            mt7_PutString(out, w.m_secondName);
            mt7_PutString(out, w.m_thirdString);
            mt7_PutString(out, w.m_fourthString);
            out.U32(geometries);
            out.I32(w.m_value1);
            out.I32(w.m_value2);
            out.I32(w.m_value3);
            for (auto *g = w.m_geometries.GetHead(); g; g = g->next) {
                out.U32(static_cast<uint32_t>(g->element.vehicleClass));
                out.U16(g->element.hardPointMask);
                // Only the index is stored, not the name, so a geometry finds its file again
                // through the file list written above. The read-only mark is not stored either.
                out.I32(g->element.fileIndex);
            }
        }
    }
    mt7_WriteBytes(file, out);
    return OK;
}

// Reads the fields in the order WriteInBinaryFormat puts them out. On bad data the classes read up
// to then remain in the inventory, so a caller that gets BAD_DATA should not take it for empty.
mt7_WeaponInventory::ERRCODE mt7_WeaponInventory::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    uint32_t files = 0, classes = 0;
    in.Read_U32(m_weaponFilesCounter);
    m_counterRead = 1;
    in.Read_U32(files);
    // Counts four bytes as the least a stored name can take: with 100 bytes left, more than 25
    // names cannot be there. The test must precede the assign, which would otherwise reserve
    // memory for any number the data claims.
    if (files > in.Left() / 4)
        return BAD_DATA;
    m_weaponFiles.assign(files, std::string());
    for (std::string &name : m_weaponFiles)
        mt7_GetString(in, name);
    in.Read_U32(classes);
    // The loops also stop when the cursor has failed, so a huge count in short data does not keep
    // adding nodes.
    for (uint32_t c = 0; c < classes && !in.Failed(); ++c) {
        WeaponClassNode *node = new WeaponClassNode;
        uint32_t cls = 0, weapons = 0;
        in.Read_U32(cls);
        node->m_class = static_cast<int32_t>(cls);
        mt7_GetString(in, node->m_name);
        in.Read_U32(weapons);
        for (uint32_t i = 0; i < weapons && !in.Failed(); ++i) {
            auto *link = node->m_weapons.AddTail(WeaponNode());
            if (!link)
                break;
            WeaponNode &w = link->element;
            in.Read_I32(w.m_kind);
            in.Read_I32(w.m_subClass);
            in.Read_I32(w.m_code);
            in.Read_I32(w.m_ammoless);
            mt7_GetString(in, w.m_name);
            mt7_GetString(in, w.m_secondName);
            mt7_GetString(in, w.m_thirdString);
            mt7_GetString(in, w.m_fourthString);
            in.Read_I32(w.m_geometryCount);
            in.Read_I32(w.m_value1);
            in.Read_I32(w.m_value2);
            in.Read_I32(w.m_value3);
            // The count is signed, so a negative one reads no geometries.
            for (int32_t g = 0; g < w.m_geometryCount && !in.Failed(); ++g) {
                WeaponGeometryNode geo;
                uint32_t vc = 0;
                in.Read_U32(vc);
                in.Read_U16(geo.hardPointMask);
                in.Read_I32(geo.fileIndex);
                geo.vehicleClass = static_cast<int32_t>(vc);
                // The form carries no mark, so each geometry read from it counts as read-only.
                geo.readOnly = 1;
                // An index outside the file list names no file.
                if (geo.fileIndex >= 1 && static_cast<size_t>(geo.fileIndex) <= m_weaponFiles.size())
                    geo.fileName = m_weaponFiles[static_cast<size_t>(geo.fileIndex - 1)];
                // A geometry cut off by the end of the data is dropped and not added half filled.
                if (!in.Failed())
                    w.m_geometries.AddTail(geo);
            }
        }
        m_weaponClasses.AddTail(node);
    }
    if (in.Failed())
        return BAD_DATA;
    // LEFT_OVER means that the whole inventory was read and is in place, but bytes remain behind
    // it.
    return in.Left() == 0 ? OK : LEFT_OVER;
}

// ---------------------------------------------------------------------------
// Weapon records

namespace {

// Token numbers for the keyword table below; the parser's cases rely on the two agreeing.
enum {
    W_CLOSE = 1, W_HEADER = 109, W_GEOMETRY = 110, W_ALTERNATE = 111, W_ALG = 112, W_BULLET_GEOMETRY = 113,
    W_POF = 114, W_FIRING_SOUND = 115, W_NEXT_ROUND = 119, W_VELOCITY = 120, W_MIN_RANGE = 121,
    W_MAX_RANGE = 122, W_BURST = 123, W_NEXT_BURST = 124, W_AMMUNITION = 125, W_RETICLE = 126,
    W_NAME = 127, W_GEOMETRY_FILES = 156, W_SCRIPT = 161, W_DAMAGES = 173,
};

// The words of a weapon record: the weapon definition keywords and the two
// the record shares with entity definitions.
const STATE_FILE_KEYWORD kWeaponRecordKeywords[] = {
    {"}", STATE_FILE_TOKEN(W_CLOSE)},
    {"{", STATE_FILE_TOKEN(2)},
    {"Header", STATE_FILE_TOKEN(W_HEADER)},
    {"Geometry_File", STATE_FILE_TOKEN(W_GEOMETRY)},
    {"Geometry_Files", STATE_FILE_TOKEN(W_GEOMETRY_FILES)},
    {"Alternate_Geometry", STATE_FILE_TOKEN(W_ALTERNATE)},
    {"Alg", STATE_FILE_TOKEN(W_ALG)},
    {"Bullet_Geometry_File", STATE_FILE_TOKEN(W_BULLET_GEOMETRY)},
    {"POF", STATE_FILE_TOKEN(W_POF)},
    {"Firing_Sound", STATE_FILE_TOKEN(W_FIRING_SOUND)},
    {"Next_Round_Time", STATE_FILE_TOKEN(W_NEXT_ROUND)},
    {"Bullet_Velocity", STATE_FILE_TOKEN(W_VELOCITY)},
    {"Min_Range", STATE_FILE_TOKEN(W_MIN_RANGE)},
    {"Max_Range", STATE_FILE_TOKEN(W_MAX_RANGE)},
    {"Burst", STATE_FILE_TOKEN(W_BURST)},
    {"NextBurst", STATE_FILE_TOKEN(W_NEXT_BURST)},
    {"Damages", STATE_FILE_TOKEN(W_DAMAGES)},
    {"Ammunition", STATE_FILE_TOKEN(W_AMMUNITION)},
    {"Reticle", STATE_FILE_TOKEN(W_RETICLE)},
    {"Weapon_Name", STATE_FILE_TOKEN(W_NAME)},
    {"Script_File", STATE_FILE_TOKEN(W_SCRIPT)},
    {nullptr, STATE_FILE_TOKEN(0)},
};

// Everything from the cursor up to and including the next "}".
std::string take_block(char **cursor)
{
    char *start = *cursor;
    char *end = std::strchr(start, '}');
    // Without a closing brace the block runs to the end of the text, and the cursor then stands on
    // the terminator, so the next token read ends the parse.
    end = end ? end + 1 : start + std::strlen(start);
    *cursor = end;
    return std::string(start, end);
}

} // namespace

mt7_WeaponInfo::ERRCODE mt7_WeaponInfo::Read(char *buf, unsigned long len)
{
    if (!buf)
        return NO_DATA;
    return ParseWeaponInformation(buf, len);
}

mt7_WeaponInfo::ERRCODE mt7_WeaponInfo::Write(FILE *file, bool text)
{
    if (!file)
        return NO_FILE;
    return text ? WriteInTextFormat(file) : WriteInBinaryFormat(file);
}

// Fields may come in any order. One that is missing keeps the value the record had, and one that
// comes twice takes the later value. Words outside the header and the geometry blocks are passed
// over.
mt7_WeaponInfo::ERRCODE mt7_WeaponInfo::ParseWeaponInformation(char *body, unsigned long len)
{
    std::vector<char> text = mt7_TextBody(body, static_cast<unsigned int>(len));
    char *cursor = text.data();
    Lexical_Class<STATE_FILE_TOKEN> lexer(kWeaponRecordKeywords);
    // As large as the whole text, so no single string in it can be too long for the buffer.
    std::vector<char> value(text.size() + 1);
    const int size = static_cast<int>(value.size());
    for (int token; (token = lexer.Get_Token(&cursor)) != 0;) {
        if (token == W_HEADER) {
            // The opening brace falls through to the default case and is ignored; the closing one
            // ends the header.
            for (int t; (t = lexer.Get_Token(&cursor)) != 0 && t != W_CLOSE;) {
                switch (t) {
                case W_NAME: lexer.Get_String(&cursor, value.data(), size); m_weaponName = value.data(); break;
                case W_POF: lexer.Get_String(&cursor, value.data(), size); m_pof = value.data(); break;
                case W_FIRING_SOUND:
                    lexer.Get_String(&cursor, value.data(), size);
                    m_firingSound = value.data();
                    break;
                case W_SCRIPT: lexer.Get_String(&cursor, value.data(), size); m_scriptFile = value.data(); break;
                case W_VELOCITY: mt7_InlineFloat(&cursor, &m_bulletVelocity); break;
                case W_MIN_RANGE: mt7_InlineFloat(&cursor, &m_minRange); break;
                case W_MAX_RANGE: mt7_InlineFloat(&cursor, &m_maxRange); break;
                case W_NEXT_ROUND: mt7_InlineFloat(&cursor, &m_nextRoundTime); break;
                case W_NEXT_BURST: mt7_InlineFloat(&cursor, &m_nextBurst); break;
                case W_BURST: mt7_InlineInt(&cursor, &m_burst); break;
                case W_DAMAGES: mt7_InlineInt(&cursor, &m_damages); break;
                case W_AMMUNITION: mt7_InlineInt(&cursor, &m_ammunition); break;
                case W_RETICLE: mt7_InlineInt(&cursor, &m_reticle); break;
                default: break;
                }
            }
        } else if (token == W_GEOMETRY || token == W_GEOMETRY_FILES) {
            // The lexer has already used up the keyword, so it is put back in front of the raw
            // block to let the block be written out and read again. Both spellings are kept as
            // Geometry_Files, and a second block replaces the first.
            m_geometryBlock = "Geometry_Files" + take_block(&cursor);
        } else if (token == W_ALTERNATE) {
            m_alternateGeometryBlock = "Alternate_Geometry" + take_block(&cursor);
        } else if (token == W_BULLET_GEOMETRY) {
            m_bulletGeometryBlock = "Bullet_Geometry_File" + take_block(&cursor);
        }
    }
    return OK;
}

mt7_WeaponInfo::ERRCODE mt7_WeaponInfo::WriteInTextFormat(FILE *file)
{
    fprintf(file, "\n%s\n%s\n", "Header", "{");
    // An empty text is left out together with its keyword, since a keyword without a value would
    // make the parser take the next word as the value.
    if (!m_weaponName.empty())
        fprintf(file, "\t%s\t%s\n", "Weapon_Name", m_weaponName.c_str());
    if (!m_pof.empty())
        fprintf(file, "\t%s\t%s\n", "POF", m_pof.c_str());
    // The numbers are written even when 0. %f keeps six decimals, so 0.1234567 comes back as
    // 0.123457.
    fprintf(file, "\t%s\t%f\n", "Bullet_Velocity", m_bulletVelocity);
    fprintf(file, "\t%s\t%f\n", "Min_Range", m_minRange);
    fprintf(file, "\t%s\t%f\n", "Max_Range", m_maxRange);
    fprintf(file, "\t%s\t%f\n", "Next_Round_Time", m_nextRoundTime);
    fprintf(file, "\t%s\t%i\n", "Burst", m_burst);
    fprintf(file, "\t%s\t%f\n", "NextBurst", m_nextBurst);
    fprintf(file, "\t%s\t%i\n", "Damages", m_damages);
    fprintf(file, "\t%s\t%i\n", "Ammunition", m_ammunition);
    if (!m_firingSound.empty())
        fprintf(file, "\t%s\t%s\n", "Firing_Sound", m_firingSound.c_str());
    fprintf(file, "\t%s\t%i\n", "Reticle", m_reticle);
    if (!m_scriptFile.empty())
        fprintf(file, "\t%s\t%s\n", "Script_File", m_scriptFile.c_str());
    fprintf(file, "%s\n", "}");
    // The blocks still carry their keyword and braces from the parser, so they are written
    // unchanged.
    for (const std::string *block : {&m_geometryBlock, &m_alternateGeometryBlock, &m_bulletGeometryBlock})
        if (!block->empty())
            fprintf(file, "\n%s\n", block->c_str());
    return OK;
}
