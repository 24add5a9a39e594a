#include "ldl/ovu_ldl.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/ovu_dimension.h"
#include "ldl/ldl.h"
#include "util/vesk_paths.h"

ldl *ovu_Ldl::m_ldl = nullptr;
int32_t ovu_Ldl::m_ldlRefCount = 0;
ovu_Ldl::ObjectList *ovu_Ldl::m_objectTable = nullptr;
ovu_Ldl::ObjectList *ovu_Ldl::m_blockTable = nullptr;

ovu_Ldl::ovu_Ldl(OVU_ERRCODE *err, char *ldlFile)
{
    OVU_ERRCODE result = OVU_ERRCODE_SUCCESS;
    if (!m_objectTable && !MakeTables())
        result = OVU_ERRCODE_NOMEMORY;
    delete m_ldl;
    m_ldl = new (std::nothrow) ldl(ldlFile, vesk_getdatapath(), ldlFile != nullptr);
    if (!m_ldl)
        result = OVU_ERRCODE_NOMEMORY;
    ++m_ldlRefCount;
    if (err)
        *err = result;
}

ovu_Ldl::~ovu_Ldl()
{
    delete m_ldl;
    m_ldl = nullptr;
    if (--m_ldlRefCount == 0)
        FreeTables();
}

// The sum of the bytes of a text, taken as unsigned, modulo the table size.
int ovu_Ldl::HashBytes(const void *bytes, int count)
{
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += p[i];
    return static_cast<int>(sum % kTableSize);
}

int ovu_Ldl::ObjectBucket(void *object)
{
    return HashBytes(&object, sizeof object);
}

int ovu_Ldl::NameBucket(const char *name)
{
    return HashBytes(name, static_cast<int>(std::strlen(name)));
}

bool ovu_Ldl::MakeTables()
{
    m_objectTable = new (std::nothrow) ObjectList[kTableSize];
    m_blockTable = new (std::nothrow) ObjectList[kTableSize];
    if (m_objectTable && m_blockTable)
        return true;
    FreeTables();
    return false;
}

void ovu_Ldl::FreeTables()
{
    if (m_objectTable) {
        // Every binding sits in exactly one object list.
        for (int i = 0; i < kTableSize; ++i)
            for (ObjectList::Link *l = m_objectTable[i].GetHead(); l; l = l->next)
                DeleteLdlObject(l->element);
    }
    delete[] m_objectTable;
    delete[] m_blockTable;
    m_objectTable = nullptr;
    m_blockTable = nullptr;
}

void ovu_Ldl::DeleteLdlObject(ovu_LdlObject *entry)
{
    std::free(entry->name);
    delete entry;
}

ovu_Ldl::ObjectList::Link *ovu_Ldl::FindObjectLink(void *object)
{
    for (ObjectList::Link *l = m_objectTable[ObjectBucket(object)].GetHead(); l; l = l->next)
        if (l->element->object == object)
            return l;
    return nullptr;
}

// Names are matched by hash, so two names of equal hash in one bucket count
// as one and the earlier binding answers.
ovu_Ldl::ObjectList::Link *ovu_Ldl::FindNameLink(const char *name)
{
    int32_t hash = CalculateHash(name);
    for (ObjectList::Link *l = m_blockTable[NameBucket(name)].GetHead(); l; l = l->next)
        if (l->element->hash == hash)
            return l;
    return nullptr;
}

OVU_ERRCODE ovu_Ldl::Associate(void *object, char *name)
{
    if (!m_objectTable || !object || !name)
        return OVU_ERRCODE_BADARGUMENT;
    if (FindObjectLink(object) && FindNameLink(name))
        return OVU_ERRCODE_SUCCESS;
    ovu_LdlObject *entry = new (std::nothrow) ovu_LdlObject{object, strdup(name), CalculateHash(name)};
    if (!entry || !entry->name) {
        if (entry)
            DeleteLdlObject(entry);
        return OVU_ERRCODE_NOMEMORY;
    }
    ObjectList &objects = m_objectTable[ObjectBucket(object)];
    ObjectList &names = m_blockTable[NameBucket(name)];
    ObjectList::Link *objectLink = objects.AddTail(entry);
    if (!objectLink || !names.AddTail(entry)) {
        if (objectLink)
            objects.DeleteAt(objectLink);
        DeleteLdlObject(entry);
        return OVU_ERRCODE_NOMEMORY;
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Ldl::Remove(void *object)
{
    if (!m_objectTable)
        return OVU_ERRCODE_BADARGUMENT;
    ObjectList::Link *objectLink = FindObjectLink(object);
    if (!objectLink)
        return OVU_ERRCODE_REFUSED;
    ovu_LdlObject *entry = objectLink->element;
    m_objectTable[ObjectBucket(object)].DeleteAt(objectLink);
    ObjectList &names = m_blockTable[NameBucket(entry->name)];
    if (ObjectList::Link *nameLink = names.Find(entry))
        names.DeleteAt(nameLink);
    DeleteLdlObject(entry);
    return OVU_ERRCODE_SUCCESS;
}

char *ovu_Ldl::GetBlock(void *object)
{
    if (!m_objectTable)
        return nullptr;
    ObjectList::Link *l = FindObjectLink(object);
    return l ? l->element->name : nullptr;
}

void *ovu_Ldl::GetObject(char *name)
{
    if (!m_blockTable || !name)
        return nullptr;
    ObjectList::Link *l = FindNameLink(name);
    return l ? l->element->object : nullptr;
}

int ovu_Ldl::IsValid(char *name)
{
    return m_ldl && name && m_ldl->FindDataBlock(name, nullptr) != nullptr;
}

namespace {

int WriteKey(ldl_datablock *block, const char *key, long value)
{
    int32_t v = static_cast<int32_t>(value);
    if (block->GetAttribute(key))
        return block->SetValue(key, v);
    return block->AddAttribute(key, v);
}

}  // namespace

OVU_ERRCODE ovu_Ldl::ModifyAttributes(char *name, ovu_Dimension *dimension)
{
    ldl_datablock *block = m_ldl && name ? m_ldl->FindDataBlock(name, nullptr) : nullptr;
    if (!block || !dimension)
        return 0;
    uint8_t flags = dimension->Flags();
    WriteKey(block, flags & ovu_Dimension::HPOS_PERCENT ? "xpct" : "xpix", dimension->HorizontalPosition());
    WriteKey(block, flags & ovu_Dimension::VPOS_PERCENT ? "ypct" : "ypix", dimension->VerticalPosition());
    WriteKey(block, flags & ovu_Dimension::WIDTH_PERCENT ? "widthpct" : "widthpix", dimension->HorizontalSize());
    return WriteKey(block, flags & ovu_Dimension::HEIGHT_PERCENT ? "heightpct" : "heightpix",
                    dimension->VerticalSize());
}
