/*
 * Finds missions by title and loads their records on demand. The inventory has to be loaded before
 * a mission can be selected: SelectMissionInfo goes through it from a title to an item name, then
 * takes the record from the cache or reads it through m_memMap. GetNextMission selects the named
 * mission first and asks the current record for the successor, so asking also moves the selection.
 */
#include "shell/data/mt7_campaign.h"

#include <cstring>

#include "shell/data/mt7_datafile.h"

void mt7_Campaign::MissionInfoList::Flush()
{
    while (!IsEmpty())
        delete RemoveHead();
}

mt7_MissionInfo *mt7_Campaign::MissionInfoList::FindByName(const char *name) const
{
    if (!name)
        return nullptr;
    // Records without a title are passed over, since strcmp cannot take a null pointer.
    for (Link *l = GetHead(); l; l = l->next)
        if (l->element->m_title.string() && strcmp(l->element->m_title.string(), name) == 0)
            return l->element;
    return nullptr;
}

mt7_Campaign::ERRCODE mt7_Campaign::LoadMissionInventory(const char *item)
{
    if (!item)
        return NULL_INVENTORY;
    if (!m_memMap)
        return NO_MEMMAP;
    int result = 0;
    if (!mt7_ReadItem(m_memMap, item, mt7_MissionInventory::ASSET_TYPE, m_missionInventory, &result))
        return NO_INVENTORY_ITEM;
    return result ? CANNOT_READ : OK;
}

mt7_MissionInfo *mt7_Campaign::SelectMissionInfo(ERRCODE *err, const char *name)
{
    ERRCODE code = OK;
    mt7_MissionInfo *record = nullptr;
    const mt7_MissionInventory::MissionNode *node = nullptr;
    if (!name)
        code = NULL_MISSION;
    else if (!m_memMap)
        code = NO_MEMMAP;
    else if (!(node = m_missionInventory.FindMission(name)))
        code = NOT_IN_INVENTORY;
    if (code == OK) {
        // The inventory's whole title, where the name was one cut short.
        name = node->m_name.string();
        m_currentMissionName = name;
        record = m_missionInfoList.FindByName(name);
        if (!record) {
            mt7_MissionInfo *loaded = new mt7_MissionInfo;
            int result = 0;
            // A record joins the cache only after it has read without error, so a failed load
            // leaves nothing behind and the next call tries again.
            if (mt7_ReadItem(m_memMap, mt7_Text(node->m_itemName), mt7_MissionInfo::ASSET_TYPE, *loaded, &result) &&
                result == 0) {
                m_missionInfoList.AddTail(loaded);
                record = loaded;
            } else {
                delete loaded;
                code = CANNOT_READ;
            }
        }
        if (record)
            m_currentMission = record;
    }
    if (err)
        *err = code;
    return record;
}

const char *mt7_Campaign::GetNextMission(const char *name, int result)
{
    // Handled before the name is tested, so the first mission can be asked for with a null name;
    // an empty inventory gives null.
    if (result == mt7_MissionInfo::FIRST_MISSION) {
        const auto *first = m_missionInventory.Missions().GetHead();
        return first ? first->element.m_name.string() : nullptr;
    }
    if (result < 0 || result > 2 || !name)
        return nullptr;
    SelectMissionInfo(nullptr, name);
    return m_currentMission ? m_currentMission->GetNextMission(result) : nullptr;
}
