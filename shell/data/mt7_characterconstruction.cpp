/*
 * Creates, selects, saves and deletes pilot records. The inventory maps a pilot's name to a file
 * name, the cache owns the records, and the current record is the one that saving and deleting
 * work on. The inventory has to be loaded before stored pilots can be selected. Saving a new pilot
 * or deleting one changes the inventory in memory only, so SaveCharacterInventory has to follow
 * for the change to last.
 */
#include "shell/data/mt7_characterconstruction.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "shell/data/mt7_datafile.h"
#include "util/vesk_paths.h"

namespace {
// Record file names come from the inventory, a file the player can edit:
// one that is not a plain name never opens or removes anything.
bool Plain_Name(const std::string &name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}
} // namespace

void mt7_CharacterConstruction::CharacterInfoList::Flush()
{
    while (!IsEmpty())
        delete RemoveHead();
}

mt7_CharacterInfo *mt7_CharacterConstruction::CharacterInfoList::FindByName(const char *name) const
{
    if (!name)
        return nullptr;
    for (Link *l = GetHead(); l; l = l->next)
        if (l->element->name.string() && strcmp(l->element->name.string(), name) == 0)
            return l->element;
    return nullptr;
}

mt7_CharacterConstruction::ERRCODE mt7_CharacterConstruction::LoadCharacterInventory(const char *item)
{
    if (!item)
        return NULL_ITEM;
    if (!m_memMap)
        return NO_MEMMAP;
    int result = 0;
    if (!mt7_ReadItem(m_memMap, item, mt7_CharacterInventory::ASSET_TYPE, m_inventory, &result))
        return NO_INVENTORY_ITEM;
    return result ? CANNOT_READ : OK;
}

mt7_CharacterConstruction::ERRCODE mt7_CharacterConstruction::SaveCharacterInventory(const char *item)
{
    if (!item)
        return NULL_ITEM;
    if (!m_memMap)
        return NO_MEMMAP;
    const std::string path = mt7_SavedFilePath(m_output, mt7_CharacterInventory::ASSET_TYPE, item);
    // The list of every pilot: written whole or not at all.
    int result = 0;
    // A failure with result still 0 is reported as CANNOT_OPEN, one with a nonzero result as
    // CANNOT_WRITE.
    if (!mt7_WriteWhole(path, [this](FILE *f) { return m_inventory.Write(f, false); }, &result))
        return result ? CANNOT_WRITE : CANNOT_OPEN;
    if (mt7_RegisterNewFile)
        mt7_RegisterNewFile(path.c_str());
    return OK;
}

// The cache owns the new record at once, but the inventory does not know it until
// SaveCurrentCharacterInfo succeeds; SelectCharacterInfo goes by the inventory and cannot find it
// before then.
mt7_CharacterInfo *mt7_CharacterConstruction::NewCharacterInfo()
{
    m_current = new mt7_CharacterInfo;
    m_cache.AddTail(m_current);
    return m_current;
}

mt7_CharacterInfo *mt7_CharacterConstruction::SelectCharacterInfo(ERRCODE *err, const char *name)
{
    ERRCODE code = OK;
    mt7_CharacterInfo *record = nullptr;
    if (!name) {
        code = NO_NAME;
    } else if (!m_memMap) {
        code = NO_MEMMAP;
    } else if (mt7_CharacterInventory::CharacterNode *node = m_inventory.FindCharacter(name)) {
        m_currentFileName = mt7_Text(node->file);
        record = m_cache.FindByName(name);
        // A cached record needs no file, so the file name is tested only when a record has to be
        // read.
        if (!record && !Plain_Name(m_currentFileName)) {
            code = CANNOT_READ;
        } else if (!record) {
            mt7_CharacterInfo *loaded = new mt7_CharacterInfo;
            int result = 0;
            if (!mt7_ReadItem(m_memMap, m_currentFileName.c_str(), mt7_CharacterInfo::ASSET_TYPE, *loaded, &result) ||
                result != 0) {
                delete loaded;
                code = CANNOT_READ;
            } else {
                m_cache.AddTail(loaded);
                record = loaded;
            }
        }
        if (record)
            m_current = record;
    } else {
        code = NOT_IN_INVENTORY;
    }
    if (err)
        *err = code;
    return code == OK ? record : nullptr;
}

mt7_CharacterConstruction::ERRCODE mt7_CharacterConstruction::SaveCurrentCharacterInfo(const char *name, bool overwrite)
{
    if (!m_current)
        return NO_CURRENT;
    if (name)
        m_current->name = name;
    if (!m_current->name.string())
        return NO_NAME;
    const char *pilot = m_current->name.string();
    std::string fileName;
    bool isNew = false;
    // The name decides the file. A pilot already listed keeps its file and needs overwrite, and a
    // read-only one is refused even with it; an unlisted name gets a new file.
    if (mt7_CharacterInventory::CharacterNode *node = m_inventory.FindCharacter(pilot)) {
        if (node->readOnly)
            return READ_ONLY;
        if (!overwrite)
            return ALREADY_IN_INVENTORY;
        fileName = mt7_Text(node->file);
    } else {
        char counter[16];
        // Counter 0x1f gives the file name "0000001f" and moves on to 0x20. It moves on even if
        // the write below fails, so the next new pilot does not get the same number.
        snprintf(counter, sizeof counter, "%08x", m_inventory.m_counter++);
        fileName = counter;
        isNew = true;
    }
    m_currentFileName = fileName;
    if (!Plain_Name(fileName))
        return CANNOT_OPEN;
    const std::string path = mt7_SavedFilePath(m_output, mt7_CharacterInfo::ASSET_TYPE, fileName.c_str()).substr(0, 4095);
    // The record is rewritten on every save game: a write cut short (a full
    // disk) keeps the pilot's last record rather than leaving one that no
    // longer reads.
    int result = 0;
    if (!mt7_WriteWhole(path, [this](FILE *f) { return int(m_current->Write(f, false)); }, &result))
        return result ? CANNOT_WRITE : CANNOT_OPEN;
    // The entry is added only once the record is written, so a failed write leaves no pilot listed
    // without a file. An overwritten pilot already has its entry.
    if (isNew) {
        if (m_inventory.AddCharacter(pilot, fileName.c_str(), false) != 0)
            return CANNOT_WRITE;
        if (mt7_RegisterNewFile)
            mt7_RegisterNewFile(path.c_str());
    }
    return OK;
}

mt7_CharacterConstruction::ERRCODE mt7_CharacterConstruction::DeleteCurrentCharacterInfo()
{
    if (!m_current)
        return NO_CURRENT;
    // The inventory entry goes first, and if that fails nothing else is touched. After it the
    // deletion runs to its end: a file that cannot be removed is reported, but the record is
    // dropped all the same.
    const int removed = m_inventory.RemoveCharacter(m_current->name.string());
    if (removed != 0)
        return ERRCODE(removed);
    ERRCODE code = OK;
    const std::string path = mt7_SavedFilePath(m_output, mt7_CharacterInfo::ASSET_TYPE, m_currentFileName.c_str());
    if (!Plain_Name(m_currentFileName) || unlink(path.substr(0, 255).c_str()) != 0)
        code = CANNOT_REMOVE;
    for (auto *l = m_cache.GetHead(); l; l = l->next) {
        if (l->element == m_current) {
            // The cache has to let go of the record before it is deleted below, or its Flush would
            // delete it a second time. The loop stops here because l is no longer in the list.
            m_cache.DeleteAt(l);
            break;
        }
    }
    delete m_current;
    m_current = nullptr;
    m_currentFileName.clear();
    return code;
}
