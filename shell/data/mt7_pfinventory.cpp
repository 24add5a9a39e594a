/*
 * Holds the perks and flaws on offer in a fixed array where a record's key is also its slot. A
 * load opens the envelope and passes the body to the text or the binary reader, and both overwrite
 * just the slots they find records for. A slot not yet filled has key -1 and counts as not
 * offered, which the lookups rely on. Two further methods convert between a key and its row in a
 * list that leaves out the keys not shown.
 */
#include "shell/data/mt7_pfinventory.h"

#include <cstdlib>
#include <vector>

#include "shell/data/mt7_datafile.h"

typedef mt7_PerksFlawsInventory::PF_TOKEN PFT;

const char *mt7_PerksFlawsInventory::ASSET_TYPE = "PFI";

// Key order, except that "Amphibious" stands second; the braces last.
const Lexical_Token_Table<PFT> mt7_PerksFlawsInventory::scm_PFTokens[] = {
    {"AmmoFuel", PFT(3)},        {"Amphibious", PFT(30)},      {"BackupComm", PFT(4)},
    {"BackupFireCtrl", PFT(5)},  {"BackupLife", PFT(6)},       {"BackupSensors", PFT(7)},
    {"BattleArm", PFT(8)},       {"EasyModification", PFT(9)}, {"EjectionSystem", PFT(10)},
    {"ECM", PFT(11)},            {"ECCM", PFT(12)},            {"EmergencyMed", PFT(13)},
    {"HaywireRes", PFT(14)},     {"HEAT", PFT(15)},            {"HostileProtec", PFT(16)},
    {"JumpJets", PFT(17)},       {"LifeSupport", PFT(18)},     {"ManipulatorArm", PFT(19)},
    {"ArmorFront", PFT(20)},     {"ArmorRear", PFT(21)},       {"ArmorRight", PFT(22)},
    {"ArmorLeft", PFT(23)},      {"ReinforcedChas", PFT(24)},  {"ReinforcedCrew", PFT(25)},
    {"RuggedMovement", PFT(26)}, {"ShieldedWeapon", PFT(27)},  {"SniperSystem", PFT(28)},
    {"Stealth", PFT(29)},        {"TargetDesign", PFT(31)},    {"ZeroG", PFT(32)},
    {"DefActiveSens", PFT(33)},  {"DefFireControl", PFT(34)},  {"ExposedAUX", PFT(35)},
    {"ExposeFireCont", PFT(36)}, {"ExposeCrew", PFT(37)},      {"ExposeMovement", PFT(38)},
    {"FragileChassis", PFT(39)}, {"HazardAmmo", PFT(40)},      {"LargeSensor", PFT(41)},
    {"SensorDependent", PFT(42)}, {"Haywire", PFT(43)},        {"WeakFront", PFT(44)},
    {"WeakRear", PFT(45)},       {"WeakRight", PFT(46)},       {"WeakLeft", PFT(47)},
    {"}", PFT(1)},               {"{", PFT(2)},                {nullptr, PFT(0)},
};

const char *mt7_PerksFlawsInventory::KeyName(int key)
{
    if (key < 0 || key >= KEY_COUNT)
        return nullptr;
    // Keyword tokens start at 3, so key 0 is "AmmoFuel" and key 29, token 32, is "ZeroG".
    return Lexical_Class<PFT>(scm_PFTokens).Token_String(PFT(key + PF_FIRST_KEY));
}

mt7_PerksFlawsInventory::ERRCODE mt7_PerksFlawsInventory::Read(char *buf, unsigned int len)
{
    if (!buf)
        return NO_DATA;
    mt7_Envelope e = mt7_OpenEnvelope(buf, len);
    if (e.tag == MT7_ASCII_TAG)
        return Parse(e.body, e.length);
    if (e.tag == MT7_BINARY_TAG)
        return ReadBinary(e.body, e.length);
    return BAD_TAG;
}

mt7_PerksFlawsInventory::ERRCODE mt7_PerksFlawsInventory::Write(FILE *file, bool text)
{
    if (!file)
        return NO_FILE;
    return ERRCODE(mt7_WriteEnvelope(file, text, [&](FILE *f) {
        return int(text ? WriteInTextFormat(f) : WriteInBinaryFormat(f));
    }));
}

mt7_PerksFlawsInventory::ERRCODE mt7_PerksFlawsInventory::Parse(char *body, unsigned int len)
{
    std::vector<char> text = mt7_TextBody(body, len);
    // The notes are a piece of the text, so a buffer one byte larger than the whole text has room
    // for them.
    std::vector<char> notes(text.size() + 1);
    char *cursor = text.data();
    Lexical_Class<PFT> lexer(scm_PFTokens);
    char value[32];
    for (;;) {
        const int token = lexer.Get_Token(&cursor);
        if (token == PF_END || token == PF_CLOSE)
            break;
        if (token < PF_FIRST_KEY || token > PF_LAST_KEY)
            continue;
        pfNode &node = m_nodes[token - PF_FIRST_KEY];
        node.key = token - PF_FIRST_KEY;
        lexer.Get_String(&cursor, value, sizeof value);
        node.shortName = value;
        lexer.Get_String(&cursor, value, sizeof value);
        node.listName = value;
        lexer.Get_String(&cursor, value, sizeof value);
        node.bits = static_cast<int>(std::strtol(value, nullptr, 10));
        lexer.Get_String(&cursor, notes.data(), static_cast<int>(notes.size()));
        node.notes = notes.data();
    }
    return OK;
}

mt7_PerksFlawsInventory::ERRCODE mt7_PerksFlawsInventory::ReadBinary(char *body, unsigned int len)
{
    Byte_Cursor in(reinterpret_cast<const uint8_t *>(body), len);
    // Runs while there is room for a key, so up to three stray bytes at the end are ignored. A
    // record cut short is dropped and ends the loop; the earlier ones stay and the result is still
    // OK.
    while (in.Left() >= 4) {
        int32_t key = -1;
        pfNode node;
        int32_t bits = 0;
        in.Read_I32(key);
        mt7_GetString(in, node.shortName);
        mt7_GetString(in, node.listName);
        in.Read_I32(bits);
        mt7_GetString(in, node.notes);
        if (in.Failed())
            break;
        node.key = key;
        node.bits = bits;
        // A key outside 0 to 44 lands in the spare entry and is lost.
        m_nodes[key] = node;
        // Blanks the spare entry again, so its key returns to -1 and nothing of the rejected
        // record stays behind.
        if (key < 0 || key >= KEY_COUNT)
            m_nodes[key] = pfNode();
    }
    return OK;
}

mt7_PerksFlawsInventory::ERRCODE mt7_PerksFlawsInventory::WriteInBinaryFormat(FILE *file)
{
    Byte_Writer out;
    // All 45 slots are written. An unfilled one goes out with key -1, which ReadBinary drops
    // again.
    for (int i = 0; i < KEY_COUNT; ++i) {
        const pfNode &node = m_nodes[i];
        out.I32(node.key);
        mt7_PutString(out, node.shortName);
        mt7_PutString(out, node.listName);
        out.I32(node.bits);
        mt7_PutString(out, node.notes);
    }
    fwrite(out.Bytes.data(), 1, out.Bytes.size(), file);
    return OK;
}

mt7_PerksFlawsInventory::pfNode *mt7_PerksFlawsInventory::GetPF(int key)
{
    // An unfilled slot has key -1 and fails the comparison. Key 16 passes once loaded, although
    // Visible keeps it out of the lists.
    if (key < 0 || key >= KEY_COUNT || m_nodes[key].key != key)
        return nullptr;
    return &m_nodes[key];
}

bool mt7_PerksFlawsInventory::Visible(int key)
{
    const int k = m_nodes[key].key;
    return k != -1 && k != HIDDEN_KEY;
}

// Counts shown keys from firstKey up to the last flaw, without stopping at the last perk. With all
// 45 offered and firstKey 0, position 16 gives key 17, because 16 is hidden, and position 29 runs
// on to the first flaw, key 30. A position past the end gives -1.
int mt7_PerksFlawsInventory::GetVirtualPFKey(int firstKey, int position)
{
    int seen = 0;
    for (int key = firstKey < 0 ? 0 : firstKey; key <= UPPER_FLAW; ++key) {
        if (!Visible(key))
            continue;
        if (seen == position)
            return key;
        ++seen;
    }
    return -1;
}

// The reverse of GetVirtualPFKey: the plain distance less the keys not shown from firstKey up to
// and including key. With all offered and firstKey 0, key 20 gives 20 less 1, so 19. A key below
// firstKey gives 0.
int mt7_PerksFlawsInventory::GetVirtualPFOffset(int firstKey, int key)
{
    int offset = key - firstKey;
    if (offset < 0)
        offset = 0;
    for (int k = key; k >= firstKey; --k) {
        if (!Visible(k))
            --offset;
    }
    return offset;
}
