/*
 * Builds the three-byte keys of the saved lists and gives each record type one read and one write
 * overload, either forwarded to the record or going through its packed form.
 */
#include "shell/netshell/file_lists.h"

void ns_KeySequence::Set(uint16_t number)
{
    m_number = number;
    m_key = NETFunc::KeyStruct();
    m_key.len = 3;
    m_key.buf[0] = kKind;
    // The low byte goes first: number 258 (0x0102) gives 0x02, then 0x01.
    m_key.buf[1] = static_cast<uint8_t>(number & 0xFF);
    m_key.buf[2] = static_cast<uint8_t>(number >> 8);
}

bool ns_ReadFileRecord(FILE *file, nf_PlayerSetup &record) { return record.ReadFileRecord(file); }
bool ns_WriteFileRecord(FILE *file, nf_PlayerSetup &record) { return record.WriteFileRecord(file); }
bool ns_ReadFileRecord(FILE *file, nf_GameSetup &record) { return record.ReadFileRecord(file); }
bool ns_WriteFileRecord(FILE *file, nf_GameSetup &record) { return record.WriteFileRecord(file); }

// An AI player's packed record holds all of it (key, name, group).
bool ns_ReadFileRecord(FILE *file, nf_AIPlayer &record)
{
    NETFunc::Packet packed;
    if (!file || !packed.Load(file))
        return false;
    // Unpacked into a temporary, so a failed read leaves the caller's record untouched.
    nf_AIPlayer read;
    read.SetPacked(packed.m_body, packed.m_size);
    read.Unpack();
    if (!read.IsValid())
        return false;
    record = read;
    return true;
}

bool ns_WriteFileRecord(FILE *file, nf_AIPlayer &record)
{
    record.Pack();
    return file && record.Save(file);
}
