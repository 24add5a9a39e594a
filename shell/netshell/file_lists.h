// The lobby's saved lists: the player setups of "players.cfg", the game
// setups of "games.cfg" (and AI player setups, whose file its creator
// names), each shown by a list box (ns_FileDataListBox) that reads its file
// from the preference directory when it is built and writes it back when
// the lobby shell tears its screens down (Save), never on its own
// destruction. A record in the file is two length-prefixed entries: the
// library's part (name and the values the library keeps: the player's blob,
// the game's size, groups and flags), then the record as it is packed for
// the network. A record that does not read whole ends the loading; the
// records before it stay. Each loaded record gets a key of the list's own
// sequence, unique within the list. UI thread only.
#pragma once

#include <cstdio>
#include <cstring>

#include "host/mt7_log.h"
#include "shell/netshell/list_box.h"
#include "util/vesk_paths.h"

// Reads or writes one record of a saved list; false when it does not read
// whole (nothing of the file is then taken into the record) or write.
bool ns_ReadFileRecord(FILE *file, nf_PlayerSetup &record);
bool ns_WriteFileRecord(FILE *file, nf_PlayerSetup &record);
bool ns_ReadFileRecord(FILE *file, nf_GameSetup &record);
bool ns_WriteFileRecord(FILE *file, nf_GameSetup &record);
bool ns_ReadFileRecord(FILE *file, nf_AIPlayer &record);
bool ns_WriteFileRecord(FILE *file, nf_AIPlayer &record);

// The keys a saved list gives its records: a kind of its own and a 16-bit
// number, from 1 after Reset.
class ns_KeySequence {
public:
    static const uint8_t kKind = 0x7E;
    ns_KeySequence() { Set(0); }
    void Reset() { Set(1); }
    void NextKey() { Set(static_cast<uint16_t>(m_number + 1)); }
    NETFunc::KeyStruct *Current() { return &m_key; }

private:
    void Set(uint16_t number);

    uint16_t m_number = 0;
    NETFunc::KeyStruct m_key;
};

template <class T, class U>
class ns_FileDataListBox : public ns_ListBox<T, U> {
public:
    static const int kPathSize = 4096;

    // The list box of the block, then the records of the file of that name
    // in the preference directory (whatever the list box's code says).
    ns_FileDataListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                       void *cookie, const char *fileName);

    // Writes every record, front to back, numbered from the sequence's first
    // key; when the file cannot be made or written whole, the old one is
    // left as it was (logged).
    void Save();
    const char *GetPath() const { return m_path; }
    // A setup of a key the list holds replaces that record (its row changes
    // in place); another is added as a copy, given the list's next key
    // first (the caller's record too) unless a row already shows it.
    void Store(T *setup);
    // The record's row goes first (while the record is still listed), then
    // the first record of its key.
    void RemoveRecord(T *record);

private:
    void Load();

    ns_KeySequence m_keys;
    char m_path[kPathSize] = {};
};

template <class T, class U>
ns_FileDataListBox<T, U>::ns_FileDataListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                                             ovu_ControlCallback callback, void *cookie, const char *fileName)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ns_ListBox<T, U>(err, id, ldlBlock, callback, cookie)
{
    const char *dir = vesk_getprefpath();
    std::snprintf(m_path, sizeof m_path - 1, "%s/%s", dir ? dir : ".", fileName ? fileName : "");
    Load();
}

template <class T, class U>
void ns_FileDataListBox<T, U>::Load()
{
    FILE *file = std::fopen(m_path, "rb");
    if (file) {
        for (;;) {
            T *record = new T;
            if (!ns_ReadFileRecord(file, *record)) {
                delete record;
                break;
            }
            if (T *known = this->Find(record)) {
                *known = *record;
                delete record;
                this->Change(known);
                continue;
            }
            m_keys.NextKey();
            record->SetKey(m_keys.Current());
            this->m_items.push_back(record);
            this->Insert(record);
        }
        std::fclose(file);
    }
    if (!this->m_items.empty())
        this->SelectItem(0L);
}

// The list is written beside its file and put in the file's place only when
// every byte went out: a full disk or a failing write must not cost the
// player the list he saved before.
template <class T, class U>
void ns_FileDataListBox<T, U>::Save()
{
    m_keys.Reset();
    char temp[kPathSize + 8];
    std::snprintf(temp, sizeof temp, "%s.new", m_path);
    FILE *file = std::fopen(temp, "wb");
    if (!file) {
        mt7_log(MT7_LOG_ERROR, "lobby: cannot write %s; the saved list stays as it was", m_path);
        return;
    }
    for (T *record : this->m_items) {
        record->SetKey(m_keys.Current());
        ns_WriteFileRecord(file, *record);
        m_keys.NextKey();
    }
    const bool written = !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temp, m_path) != 0) {
        std::remove(temp);
        mt7_log(MT7_LOG_ERROR, "lobby: cannot write %s; the saved list stays as it was", m_path);
    }
}

template <class T, class U>
void ns_FileDataListBox<T, U>::Store(T *setup)
{
    if (!setup)
        return;
    if (T *known = this->Find(setup)) {
        *known = *setup;
        this->Change(known);
        return;
    }
    if (!this->FindItem(setup)) {
        m_keys.NextKey();
        setup->SetKey(m_keys.Current());
    }
    T *copy = new T(*setup);
    this->m_items.push_back(copy);
    this->Insert(copy);
}

template <class T, class U>
void ns_FileDataListBox<T, U>::RemoveRecord(T *record)
{
    if (!record)
        return;
    this->Delete(record);
    for (auto it = this->m_items.begin(); it != this->m_items.end(); ++it) {
        if ((*it)->Equals(record)) {
            delete *it;
            this->m_items.erase(it);
            return;
        }
    }
}

class ns_PlayerSetupListBox : public ns_FileDataListBox<nf_PlayerSetup, ns_PlayerSetup> {
public:
    ns_PlayerSetupListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                          void *cookie, const char *fileName)
        : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
          ns_FileDataListBox(err, id, ldlBlock, callback, cookie, fileName)
    {
    }
};

class ns_GameSetupListBox : public ns_FileDataListBox<nf_GameSetup, ns_GameSetup> {
public:
    ns_GameSetupListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                        void *cookie, const char *fileName)
        : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
          ns_FileDataListBox(err, id, ldlBlock, callback, cookie, fileName)
    {
    }
};

// Filled from its file only: the library's AI player messages do not reach it.
class ns_AIPlayerSetupListBox : public ns_FileDataListBox<nf_AIPlayer, ns_AIPlayerSetup> {
public:
    ns_AIPlayerSetupListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                            void *cookie, const char *fileName)
        : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
          ns_FileDataListBox(err, id, ldlBlock, callback, cookie, fileName)
    {
        Unregister();
    }
};
