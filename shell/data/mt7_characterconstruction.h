// The player's pilots: the pilot inventory ("CHINVTRY"), a cache of the
// pilot records loaded or created so far, and the current pilot; pilots are
// created, selected, saved under new file names ("%08x" from the
// inventory's counter) and deleted. One object, owned by the shell object;
// UI thread only.
#pragma once

#include <string>

#include "common/core/tech_wllist.h"
#include "shell/data/mt7_characterinfo.h"

class Output;
class mt7_ItemSource;

class mt7_CharacterConstruction {
public:
    enum ERRCODE {
        OK = 0,
        NULL_ITEM = 1,
        NO_MEMMAP = 2,
        NO_NAME = 3,
        NO_INVENTORY_ITEM = 4,
        NOT_IN_INVENTORY = 5,
        ALREADY_IN_INVENTORY = 6,
        READ_ONLY = 7,
        CANNOT_OPEN = 8,
        CANNOT_READ = 9,
        CANNOT_WRITE = 10,
        CANNOT_REMOVE = 11,
        NO_CURRENT = 12,
    };

    // Owns its records.
    class CharacterInfoList : public tech_WLList<mt7_CharacterInfo *> {
    public:
        CharacterInfoList() : tech_WLList(20) {}
        ~CharacterInfoList() override { Flush(); }
        void Flush();
        mt7_CharacterInfo *FindByName(const char *name) const;
    };

    mt7_CharacterConstruction() = default;
    mt7_CharacterConstruction(const mt7_CharacterConstruction &) = delete;
    mt7_CharacterConstruction &operator=(const mt7_CharacterConstruction &) = delete;

    ERRCODE LoadCharacterInventory(const char *item);
    ERRCODE SaveCharacterInventory(const char *item);
    mt7_CharacterInfo *NewCharacterInfo();
    mt7_CharacterInfo *SelectCharacterInfo(ERRCODE *err, const char *name);
    ERRCODE SaveCurrentCharacterInfo(const char *name, bool overwrite);
    ERRCODE DeleteCurrentCharacterInfo();

    mt7_CharacterInventory &Inventory() { return m_inventory; }
    mt7_CharacterInfo *Current() const { return m_current; }
    const std::string &CurrentFileName() const { return m_currentFileName; }

    Output *m_output = nullptr;
    mt7_ItemSource *m_memMap = nullptr;

private:
    mt7_CharacterInventory m_inventory;
    CharacterInfoList m_cache;
    mt7_CharacterInfo *m_current = nullptr;
    std::string m_currentFileName;
};
