/*
 * Keeps a player's choices and a game's rules as plain fields and moves them to and from two
 * carriers: a network packet and a saved file. Packing runs the library's part first and then
 * appends the lobby's fields; unpacking reads the same sequence into locals and assigns members
 * only after the last read succeeded. A file record is two packets, a small one of library values
 * and the packed record, and loading one goes through UnpackRecord on a copy. Names of gear and
 * missions are not packed: they are looked up in the local catalogue from the index or CRC that
 * arrived.
 */
#include "shell/netshell/setup_records.h"

#include <cstdio>
#include <cstring>

#include "host/mt7_log.h"
#include "shell/netshell/record_packing.h"

namespace {

// Blob bytes: the threat's word, and both words (threat, maximum threat).
const int BLOB_WORD = 4;
const int BLOB_IN_USE = 8;
const int DEFAULT_GAME_SIZE = 10;
const int DEFAULT_MAX_THREAT = 1000;
const int DEFAULT_DIFFICULTY = 1;
// Bytes of the game's user field (the library's storage, which game lists
// show without unpacking the setup): the type, four bytes from 0, and the
// stock flag; and how many bytes each setter writes there.
const int USER_TYPE = 0;
const int USER_STOCK = 4;
const int USER_TYPE_BYTES = 4;
const int USER_STOCK_BYTES = 1;
// toString needs this much room behind the game's name for the rules.
const size_t RULES_TEXT_ROOM = 2000;

// Empties a packet that did not take its record.
bool Refuse_Record(NETFunc::Packet &packet, const char *what)
{
    mt7_log(MT7_LOG_ERROR, "lobby: the %s does not fit a %d-byte record; not packed", what, NF_BODY_MAX);
    // The fields that did fit are dropped as well, so no half record stays in the body. The false
    // result lets both PackRecord methods end in one expression.
    packet.m_size = 0;
    packet.m_cursor = packet.m_body;
    return false;
}

}   // namespace

// ---- nf_PlayerSetup --------------------------------------------------------------

nf_PlayerSetup::nf_PlayerSetup()
{
    Init();
}

nf_PlayerSetup::nf_PlayerSetup(const NETFunc::KeyStruct *key)
{
    SetKey(key);
    Init();
}

// The player's library data carries his blob: the threat values.
nf_PlayerSetup::nf_PlayerSetup(const NETFunc::Player *player) : NETFunc::PlayerSetup(player)
{
    Init();
}

// Clears lobby fields only. The blob must stay, because the constructor from a library player has
// filled it by the time this runs.
void nf_PlayerSetup::Init()
{
    m_chassisName[0] = '\0';
    m_variantName[0] = '\0';
    m_cammoFile[0] = '\0';
    m_gearIndex = 0;
    m_maxThreat = 0;
}

// The CRC is kept even when the catalogue has no such gear; the index is then negative and the
// chassis name empty.
void nf_PlayerSetup::SetGearCRC(long crc)
{
    m_gearCRC = static_cast<uint32_t>(crc);
    m_gearIndex = ns_GameSpecs::GetGearIndex(crc);
    ns_GameSpecs::Gear *gear = ns_GameSpecs::GetGear(m_gearIndex);
    ns_CopyText(m_chassisName, sizeof m_chassisName, m_gearIndex >= 0 && gear ? gear->name.text : "");
}

void nf_PlayerSetup::SetGearIndex(long index)
{
    ns_GameSpecs::Gear *gear = ns_GameSpecs::GetGear(index);
    if (!gear) {
        // An index outside the catalogue is recorded as -1, while chassis name and CRC keep their
        // last values.
        m_gearIndex = -1;
        return;
    }
    m_gearIndex = static_cast<int32_t>(index);
    ns_CopyText(m_chassisName, sizeof m_chassisName, gear->name.text);
    m_gearCRC = gear->crc;
}

void nf_PlayerSetup::SetChassisName(const char *name)
{
    ns_CopyText(m_chassisName, sizeof m_chassisName, name);
}

void nf_PlayerSetup::SetVariantName(const char *name)
{
    ns_CopyText(m_variantName, sizeof m_variantName, name);
}

void nf_PlayerSetup::SetCammoFile(const char *name)
{
    ns_CopyText(m_cammoFile, sizeof m_cammoFile, name);
}

// The blob's two words are in use together: setting one puts both in use.
void nf_PlayerSetup::SetThreat(int threat)
{
    // A blob shorter than 8 bytes has no maximum yet, so that word is zeroed before the new length
    // exposes it. SetThreat(500) on an empty blob gives 500 and 0 with length 8; on a full blob
    // the maximum survives.
    if (GetBlobLen() < BLOB_IN_USE)
        GetBlob()[1] = 0;
    GetBlob()[0] = threat;
    SetBlobLen(BLOB_IN_USE);
}

void nf_PlayerSetup::SetMaxThreat(long max)
{
    // The maximum is held twice: this member goes out with the packed record, while GetMaxThreat
    // reads the blob word set below.
    m_maxThreat = static_cast<int32_t>(max);
    if (GetBlobLen() < BLOB_IN_USE)
        GetBlob()[0] = 0;
    GetBlob()[1] = static_cast<int32_t>(max);
    SetBlobLen(BLOB_IN_USE);
}

int nf_PlayerSetup::GetThreat() const
{
    // Four bytes are enough for the threat alone, whereas the maximum needs all eight. A shorter
    // blob reads as 0 rather than as leftover words.
    return GetBlobLen() >= BLOB_WORD ? GetBlob()[0] : 0;
}

long nf_PlayerSetup::GetMaxThreat() const
{
    return GetBlobLen() >= BLOB_IN_USE ? GetBlob()[1] : 0;
}

// The lobby's fields only: the library sends the blob in front of them and
// keeps it in the player's data.
bool nf_PlayerSetup::PackRecord()
{
    // Starts from an empty body, so packing the same record again does not append to the previous
    // result. The field order below is the format UnpackRecord expects; change both together.
    m_size = 0;
    m_cursor = m_body;
    NETFunc::PlayerSetup::Pack();
    ns_PackWriter w(*this);
    w.I32(m_gearIndex);
    w.U32(m_gearCRC);
    w.I32(m_maxThreat);
    w.String(m_variantName, sizeof m_variantName);
    w.String(m_cammoFile, sizeof m_cammoFile);
    return w.Ok() || Refuse_Record(*this, "player setup");
}

bool nf_PlayerSetup::UnpackRecord()
{
    NETFunc::PlayerSetup::Unpack();
    ns_PackReader r(*this);
    Byte_Cursor &in = r.In();
    // Everything is read into locals first, since a body can end in the middle of the record and
    // the members must then still hold the old setup.
    int32_t gearIndex = 0, maxThreat = 0;
    uint32_t gearCRC = 0;
    char variant[NAME_FIELD], cammo[CAMMO_FIELD];
    const bool ok = in.Read_I32(gearIndex) && in.Read_U32(gearCRC) && in.Read_I32(maxThreat) &&
                    r.String(variant, sizeof variant) && r.String(cammo, sizeof cammo) && r.Done();
    if (!ok) {
        mt7_log(MT7_LOG_ERROR, "lobby: a player setup of %d bytes does not read; kept the old one", m_size);
        return false;
    }
    // The index counts; this catalogue's gear gives the name and the value.
    ns_GameSpecs::Gear *gear = ns_GameSpecs::GetGear(gearIndex);
    // For an index this catalogue lacks, the record holds -1 and the sender's CRC, and the chassis
    // name is not touched. For a known index the local CRC replaces the one received.
    m_gearIndex = gear ? gearIndex : -1;
    m_gearCRC = gear ? gear->crc : gearCRC;
    if (gear)
        ns_CopyText(m_chassisName, sizeof m_chassisName, gear->name.text);
    m_maxThreat = maxThreat;
    ns_CopyText(m_variantName, sizeof m_variantName, variant);
    ns_CopyText(m_cammoFile, sizeof m_cammoFile, cammo);
    return true;
}

// ---- nf_GameSetup ------------------------------------------------------------------

nf_GameSetup::nf_GameSetup()
{
    // The mission texts are emptied here and not in Init, so calling Init on a game in use resets
    // its rules but keeps its mission.
    m_missionName[0] = '\0';
    m_fileName[0] = '\0';
    Init();
}

nf_GameSetup::nf_GameSetup(const NETFunc::KeyStruct *key) : nf_GameSetup()
{
    SetKey(key);
}

nf_GameSetup::nf_GameSetup(const NETFunc::Game *game) : NETFunc::GameSetup(game)
{
    m_missionName[0] = '\0';
    m_fileName[0] = '\0';
    Init();
}

// Puts the rules back to their defaults with all six weapon flags on. The mission and the game
// type, which sits in the library's user field, are not touched.
void nf_GameSetup::Init()
{
    SetSize(DEFAULT_GAME_SIZE);
    m_scoreLimit = m_timeLimit = m_killLimit = m_lives = 0;
    m_difficulty = DEFAULT_DIFFICULTY;
    m_stockVehiclesOnly = false;
    m_maxPlayerThreat = DEFAULT_MAX_THREAT;
    m_friendlyFire = false;
    m_victoryCondition = 0;
    m_cammofile[0][0] = m_cammofile[1][0] = '\0';
    for (bool &valid : m_validWeapon)
        valid = true;
}

void nf_GameSetup::SetSyncLaunch(bool on)
{
    // Changes this one bit and keeps the other library flags.
    m_flags = on ? (m_flags | NF_GAME_SYNC_LAUNCH) : (m_flags & ~NF_GAME_SYNC_LAUNCH);
}

void nf_GameSetup::SetType(ns_GameSpecs::Type type)
{
    // Types 0 and 3 start when every player has declared himself ready.
    SetSyncLaunch(type == 0 || type == 3);
    // Works on a copy of the whole user field and replaces only the lowest byte of the type, so a
    // type must fit in 0 to 255. The three bytes above it are written back as they were read.
    uint8_t field[NF_USER_FIELD_BYTES];
    memcpy(field, GetUserField(), sizeof field);
    field[USER_TYPE] = static_cast<uint8_t>(type);
    SetUserField(field, USER_TYPE_BYTES);
}

ns_GameSpecs::Type nf_GameSetup::GetType() const
{
    const uint8_t *t = GetUserField() + USER_TYPE;
    // Put together byte by byte, lowest first, so the result does not depend on the machine's byte
    // order: 3, 0, 0, 0 gives type 3.
    return static_cast<ns_GameSpecs::Type>(static_cast<uint32_t>(t[0]) | static_cast<uint32_t>(t[1]) << 8 |
                                           static_cast<uint32_t>(t[2]) << 16 | static_cast<uint32_t>(t[3]) << 24);
}

void nf_GameSetup::SetStockVehiclesOnly(bool flag)
{
    m_stockVehiclesOnly = flag;
    uint8_t field[NF_USER_FIELD_BYTES];
    memcpy(field, GetUserField(), sizeof field);
    field[USER_STOCK] = flag ? 1 : 0;
    SetUserField(field, USER_STOCK_BYTES);
}

bool nf_GameSetup::GetStockVehiclesOnly()
{
    m_stockVehiclesOnly = GetUserField()[USER_STOCK] != 0;
    return m_stockVehiclesOnly;
}

void nf_GameSetup::SetValidWeapon(int i, bool v)
{
    // An index outside 0 to 5 is ignored here and reads as false in IsValidWeapon.
    if (i >= 0 && i < WEAPON_FLAGS)
        m_validWeapon[i] = v;
}

bool nf_GameSetup::IsValidWeapon(int i) const
{
    return i >= 0 && i < WEAPON_FLAGS && m_validWeapon[i];
}

void nf_GameSetup::SetCammoFile(int i, const char *name)
{
    // There are two names, 0 and 1; another index changes nothing, and GetCammoFile answers it
    // with an empty text.
    if (i == 0 || i == 1)
        ns_CopyText(m_cammofile[i], sizeof m_cammofile[i], name);
}

const char *nf_GameSetup::GetCammoFile(int i) const
{
    return i == 0 || i == 1 ? m_cammofile[i] : "";
}

void nf_GameSetup::SetFileCRC(long crc)
{
    // The lookup uses both this CRC and the game's type, so SetType has to come before this call.
    // A later change of type does not repeat the lookup.
    m_missionCRC = static_cast<uint32_t>(crc);
    Find_Mission();
}

void nf_GameSetup::Find_Mission()
{
    const int index = ns_GameSpecs::GetMissionIndex(static_cast<long>(m_missionCRC), GetType());
    // A mission this catalogue does not have for the type leaves the file name empty; the CRC and
    // the last mission name stay.
    if (index < 0) {
        m_fileName[0] = '\0';
        return;
    }
    const ns_GameSpecs::Mission *mission = ns_GameSpecs::GetMission(index, GetType());
    ns_CopyText(m_fileName, sizeof m_fileName, mission ? mission->fileName : "");
    ns_CopyText(m_missionName, sizeof m_missionName, mission ? mission->name.text : "");
}

int nf_GameSetup::toString(char *buffer, size_t size) const
{
    if (!buffer || !size)
        return 0;
    int n = snprintf(buffer, size, "game %s, ", GetName());
    // The rules come to under 1000 bytes even with two cammo names of 255 characters. The 2000
    // demanded here therefore keep the calls below from being cut, and size - at from wrapping.
    // With 2100 bytes, a first part of 50 leaves 2050 and goes on; one of 150 leaves 1950 and
    // returns 0.
    if (n <= 0 || static_cast<size_t>(n) >= size || size - static_cast<size_t>(n) < RULES_TEXT_ROOM)
        return 0;
    size_t at = static_cast<size_t>(n);
    at += static_cast<size_t>(snprintf(
        buffer + at, size - at,
        "scoreLimit %d, timeLimit %d, killLimit %d, lives %d, static_cast<unsigned int>( missionCRC ) %x, "
        "difficulty %d, stockVehiclesOnly %d, friendlyFire %d, maxPlayerThreat %d, victoryCondition %d, "
        "cammofile[0] %s, cammofile[1] %s, ",
        m_scoreLimit, m_timeLimit, m_killLimit, m_lives, static_cast<unsigned int>(m_missionCRC), m_difficulty,
        m_stockVehiclesOnly ? 1 : 0, m_friendlyFire ? 1 : 0, m_maxPlayerThreat, m_victoryCondition, m_cammofile[0],
        m_cammofile[1]));
    for (bool valid : m_validWeapon)
        at += static_cast<size_t>(snprintf(buffer + at, size - at, "validWeapon[i] %02x, ", valid ? 1 : 0));
    return static_cast<int>(at);
}

// The library part leads (the game's user field, with the type and stock
// flag); the rules follow.
bool nf_GameSetup::PackRecord()
{
    NETFunc::GameSetup::Pack();
    ns_PackWriter w(*this);
    // UnpackRecord reads these fields in exactly this order and width. Numbers, flags and the two
    // terminators take 39 bytes behind the library part; the cammo names take the rest.
    w.I32(m_scoreLimit);
    w.I32(m_timeLimit);
    w.I32(m_killLimit);
    w.I32(m_lives);
    w.U32(m_missionCRC);
    w.U8(static_cast<uint8_t>(m_difficulty));
    w.U8(m_stockVehiclesOnly ? 1 : 0);
    w.U8(m_friendlyFire ? 1 : 0);
    w.I32(m_maxPlayerThreat);
    w.I32(m_victoryCondition);
    w.String(m_cammofile[0], CAMMO_FIELD);
    w.String(m_cammofile[1], CAMMO_FIELD);
    for (bool valid : m_validWeapon)
        w.U8(valid ? 1 : 0);
    // A single cammo name of 255 characters is already more than the 248-byte body holds, so a
    // refusal is possible with valid fields.
    return w.Ok() || Refuse_Record(*this, "game setup");
}

bool nf_GameSetup::UnpackRecord()
{
    uint8_t oldField[NF_USER_FIELD_BYTES];
    // The library's Unpack works directly on this record's user field, so the old bytes are saved
    // for the failure path, which puts type and stock flag back.
    memcpy(oldField, GetUserField(), sizeof oldField);
    NETFunc::GameSetup::Unpack();
    // A body shorter than the user field cannot contain the library part, and is refused whatever
    // the later reads give.
    const bool libraryPart = m_size >= NF_USER_FIELD_BYTES;
    ns_PackReader r(*this);
    Byte_Cursor &in = r.In();
    uint8_t difficulty = 0, stock = 0, friendly = 0, weapons[WEAPON_FLAGS] = {};
    int32_t limits[4] = {}, maxThreat = 0, victory = 0;
    uint32_t crc = 0;
    char cammo[2][CAMMO_FIELD];
    // These results are not tested one by one: Done, at the end of the chain below, refuses when
    // an earlier read has failed.
    for (int32_t &limit : limits)
        in.Read_I32(limit);
    const bool ok = libraryPart && in.Read_U32(crc) && in.Read_U8(difficulty) && in.Read_U8(stock) &&
                    in.Read_U8(friendly) && in.Read_I32(maxThreat) && in.Read_I32(victory) &&
                    r.String(cammo[0], CAMMO_FIELD) && r.String(cammo[1], CAMMO_FIELD) &&
                    in.Read_Bytes(weapons, sizeof weapons) && r.Done();
    if (!ok) {
        mt7_log(MT7_LOG_ERROR, "lobby: a game setup of %d bytes does not read; kept the old one", m_size);
        SetUserField(oldField, NF_USER_FIELD_BYTES);
        return false;
    }
    m_scoreLimit = limits[0];
    m_timeLimit = limits[1];
    m_killLimit = limits[2];
    m_lives = limits[3];
    m_missionCRC = crc;
    // Going through int8_t brings a negative difficulty back: -1 travels as 255 and becomes -1
    // again.
    m_difficulty = static_cast<int8_t>(difficulty);
    m_stockVehiclesOnly = stock != 0;
    m_friendlyFire = friendly != 0;
    m_maxPlayerThreat = maxThreat;
    m_victoryCondition = victory;
    ns_CopyText(m_cammofile[0], CAMMO_FIELD, cammo[0]);
    ns_CopyText(m_cammofile[1], CAMMO_FIELD, cammo[1]);
    for (int i = 0; i < WEAPON_FLAGS; ++i)
        m_validWeapon[i] = weapons[i] != 0;
    // Must follow both the new CRC and the library's Unpack, because the lookup takes the type
    // from the user field just received.
    Find_Mission();
    return true;
}

// ---- saved lists ------------------------------------------------------------------

namespace {

// The library part of a saved record and the packed record, each as the
// library writes a packet into a file.
bool Write_Saved(FILE *file, NETFunc::Packet &library, bool libraryOk, NETFunc::Packet &record, bool recordOk)
{
    // Both packing results are tested before the first Save, so a record that does not fit writes
    // nothing. Read_Saved depends on this order of the two packets.
    return file && libraryOk && recordOk && library.Save(file) && record.Save(file);
}

bool Read_Saved(FILE *file, NETFunc::Packet &library, NETFunc::Packet &record)
{
    return file && library.Load(file) && record.Load(file);
}

}   // namespace

void nf_PlayerSetup::SetName(const char *name)
{
    // One character less than the field leaves room for the terminator when the name is packed; a
    // null name becomes empty.
    m_name = name ? std::string(name).substr(0, NF_NAME_MAX - 1) : "";
}

bool nf_PlayerSetup::WriteFileRecord(FILE *file)
{
    NETFunc::Packet library;
    ns_PackWriter w(library);
    w.String(m_name.c_str(), NF_NAME_MAX);
    // Both blob words are written whatever the length says, which keeps this part of the layout
    // fixed. The length tells the reader how many bytes count.
    w.U8(static_cast<uint8_t>(GetBlobLen()));
    w.I32(GetBlob()[0]);
    w.I32(GetBlob()[1]);
    // The description follows only when there is one: a profile without
    // one is written as before it was kept.
    if (GetDescription()[0])
        w.String(GetDescription(), NF_DESCRIPTION_MAX);
    // Replaces whatever this record's own packet held. It has to run before Write_Saved, which
    // saves that body.
    const bool packed = PackRecord();
    return Write_Saved(file, library, w.Ok(), *this, packed);
}

bool nf_PlayerSetup::ReadFileRecord(FILE *file)
{
    NETFunc::Packet library, record;
    if (!Read_Saved(file, library, record))
        return false;
    ns_PackReader r(library);
    char name[NF_NAME_MAX];
    uint8_t blobLength = 0;
    int32_t blob[2] = {};
    char description[NF_DESCRIPTION_MAX] = {};
    if (!r.String(name, sizeof name) || !r.In().Read_U8(blobLength) || blobLength > NF_BLOB_MAX ||
        !r.In().Read_I32(blob[0]) || !r.In().Read_I32(blob[1]))
        return false;
    // Bytes left over here mean a description; with none left the zeroed buffer stands for an
    // empty one.
    if (r.In().Left() > 0 && !r.String(description, sizeof description))
        return false;
    if (!r.Done())
        return false;
    // All changes go to a copy, so a record that fails to unpack leaves this one as it was.
    nf_PlayerSetup read = *this;
    read.SetPacked(record.m_body, record.m_size);
    if (!read.UnpackRecord())
        return false;
    read.SetName(name);
    read.SetDescription(description);
    // Set after UnpackRecord, whose library part may also deal with the blob, so the saved values
    // stand. The length comes last: a saved length of 0 makes GetThreat return 0 whatever the
    // words hold.
    read.GetBlob()[0] = blob[0];
    read.GetBlob()[1] = blob[1];
    read.SetBlobLen(blobLength);
    *this = read;
    return true;
}

void nf_GameSetup::SetName(const char *name)
{
    m_name = name ? std::string(name).substr(0, NF_NAME_MAX - 1) : "";
}

bool nf_GameSetup::WriteFileRecord(FILE *file)
{
    NETFunc::Packet library;
    ns_PackWriter w(library);
    w.String(m_name.c_str(), NF_NAME_MAX);
    // The user field with type and stock flag is not among these values; PackRecord puts it in
    // front of the rules.
    w.U32(m_maxPlayers);
    w.U8(m_groups);
    w.U8(m_flags);
    const bool packed = PackRecord();
    return Write_Saved(file, library, w.Ok(), *this, packed);
}

bool nf_GameSetup::ReadFileRecord(FILE *file)
{
    NETFunc::Packet library, record;
    if (!Read_Saved(file, library, record))
        return false;
    ns_PackReader r(library);
    char name[NF_NAME_MAX];
    uint32_t maxPlayers = 0;
    uint8_t groups = 0, flags = 0;
    // The player limit is saved in 32 bits but held in 16. Without the range test 65536 would be
    // cut to 0 by the cast below.
    if (!r.String(name, sizeof name) || !r.In().Read_U32(maxPlayers) || maxPlayers > UINT16_MAX ||
        !r.In().Read_U8(groups) || !r.In().Read_U8(flags) || !r.Done())
        return false;
    nf_GameSetup read = *this;
    read.SetPacked(record.m_body, record.m_size);
    if (!read.UnpackRecord())
        return false;
    read.SetName(name);
    read.m_maxPlayers = static_cast<uint16_t>(maxPlayers);
    read.m_groups = groups;
    // The saved flags include the synchronous launch bit, so it is restored without a call to
    // SetType.
    read.m_flags = flags;
    *this = read;
    return true;
}
