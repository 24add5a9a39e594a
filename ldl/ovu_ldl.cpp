/*
 * Binds UI objects to layout block names and answers lookups in both directions. Each binding is
 * one heap entry, linked into a hash table by object address, another by name, and a byte-sorted
 * list that holds one entry per name; the object table is the one that owns it. The hierarchy
 * functions combine the sorted order with name lookups to place regions under their parents, while
 * the block checks and ModifyAttributes go to the layout reader instead. The state is static: an
 * instance must have been constructed before bindings can be made, and the tables go when the last
 * instance does.
 */
#include "ldl/ovu_ldl.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <new>
#include <string>

#include "common/core/ovu_dimension.h"
#include "common/core/ovu_region.h"
#include "common/core/ovu_ui.h"
#include "ldl/ldl.h"
#include "util/vesk_paths.h"

ldl *ovu_Ldl::m_ldl = nullptr;
int32_t ovu_Ldl::m_ldlRefCount = 0;
// An array of kTableSize lists, as is the name table. Freeing walks this one, so an entry must
// stay in it for as long as it lives.
ovu_Ldl::ObjectList *ovu_Ldl::m_objectTable = nullptr;
ovu_Ldl::ObjectList *ovu_Ldl::m_blockTable = nullptr;
ovu_Ldl::ObjectList *ovu_Ldl::m_sortTable = nullptr;

ovu_Ldl::ovu_Ldl(OVU_ERRCODE *err, char *ldlFile)
{
    OVU_ERRCODE result = OVU_ERRCODE_SUCCESS;
    if (!m_objectTable && !MakeTables())
        result = OVU_ERRCODE_NOMEMORY;
    // The reader is replaced on each construction, so a pointer taken earlier from GetLdl is no
    // longer valid.
    delete m_ldl;
    m_ldl = new (std::nothrow) ldl(ldlFile, vesk_getdatapath(), ldlFile != nullptr);
    if (!m_ldl)
        result = OVU_ERRCODE_NOMEMORY;
    // Counted even after a failed allocation, because the constructor still completes and the
    // destructor will count down again.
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
    // Unsigned bytes keep the sum, and so the bucket index, from going negative for characters
    // above 127. "default" sums to 741 and lands in bucket 741 - 571 = 170. The order of the bytes
    // doesn't matter, so "ab" and "ba" share a bucket.
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += p[i];
    return static_cast<int>(sum % kTableSize);
}

int ovu_Ldl::ObjectBucket(void *object)
{
    // Hashes the bytes of the pointer itself; the object is never read.
    return HashBytes(&object, sizeof object);
}

int ovu_Ldl::NameBucket(const char *name)
{
    return HashBytes(name, static_cast<int>(std::strlen(name)));
}

// Makes all three tables or none: after a partial failure FreeTables releases what was made and
// resets the pointers, so a later constructor can try again.
bool ovu_Ldl::MakeTables()
{
    m_objectTable = new (std::nothrow) ObjectList[kTableSize];
    m_blockTable = new (std::nothrow) ObjectList[kTableSize];
    m_sortTable = new (std::nothrow) ObjectList;
    if (m_objectTable && m_blockTable && m_sortTable)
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
    // Deleting null is harmless, which lets this run on a half-made set of tables.
    delete[] m_objectTable;
    delete[] m_blockTable;
    delete m_sortTable;
    m_objectTable = nullptr;
    m_blockTable = nullptr;
    m_sortTable = nullptr;
}

void ovu_Ldl::DeleteLdlObject(ovu_LdlObject *entry)
{
    // The name came from strdup and needs free, while the entry came from new.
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
    // The two lookups are independent: the object and the name may each be bound to something
    // else, and the call still succeeds without adding a binding.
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
        // The entry must leave the object list before it is deleted, or that list would keep a
        // dangling pointer.
        if (objectLink)
            objects.DeleteAt(objectLink);
        DeleteLdlObject(entry);
        return OVU_ERRCODE_NOMEMORY;
    }
    InsertSorted(entry);
    return OVU_ERRCODE_SUCCESS;
}

// Before the first entry not less than the name, unless that entry has
// exactly this name.
void ovu_Ldl::InsertSorted(ovu_LdlObject *entry)
{
    ObjectList::Link *at = static_cast<ObjectList::Link *>(Find(entry->name));
    if (at && std::strcmp(at->element->name, entry->name) == 0)
        return;
    // No position means every listed name is smaller, so the new one goes last.
    if (at)
        m_sortTable->InsertBefore(at, entry);
    else
        m_sortTable->AddTail(entry);
}

// Takes a binding out of the sorted list; another binding of the same name
// that is still in the name table takes its place, so the name stays listed.
void ovu_Ldl::RemoveSorted(ovu_LdlObject *entry)
{
    // Not finding the entry is normal: when several bindings share a name, only one of them is
    // listed.
    ObjectList::Link *link = m_sortTable->Find(entry);
    if (!link)
        return;
    m_sortTable->DeleteAt(link);
    for (ObjectList::Link *l = m_blockTable[NameBucket(entry->name)].GetHead(); l; l = l->next)
        if (l->element != entry && std::strcmp(l->element->name, entry->name) == 0) {
            InsertSorted(l->element);
            return;
        }
}

// A linear walk over the ascending list. With "a", "a.b" and "c" listed, looking for "b" gives the
// position of "c", so callers that need an exact match must compare the name themselves.
tech_Position ovu_Ldl::Find(char *name)
{
    if (!m_sortTable || !name)
        return nullptr;
    for (ObjectList::Link *l = m_sortTable->GetHead(); l; l = l->next)
        if (std::strcmp(l->element->name, name) >= 0)
            return l;
    return nullptr;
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
    // The name link may already be gone through the removal by name, so it is searched for rather
    // than assumed.
    if (ObjectList::Link *nameLink = names.Find(entry))
        names.DeleteAt(nameLink);
    // Must come before the entry is deleted, because it reads the entry's name to find a
    // replacement.
    RemoveSorted(entry);
    DeleteLdlObject(entry);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Ldl::Remove(char *name)
{
    if (!m_blockTable)
        return OVU_ERRCODE_BADARGUMENT;
    if (!name)
        return OVU_ERRCODE_REFUSED;
    ObjectList::Link *l = FindNameLink(name);
    if (!l)
        return OVU_ERRCODE_REFUSED;
    // The entry isn't freed here: the object table and possibly the sorted list still hold it, and
    // GetBlock still answers for its object. Removing the object or freeing the tables deletes it
    // later.
    m_blockTable[NameBucket(name)].DeleteAt(l);
    return OVU_ERRCODE_SUCCESS;
}

// The returned text is the binding's own copy and lasts only as long as the binding.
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

// Asks the layout reader and not the binding tables, so a block can be valid with no object bound
// to it.
int ovu_Ldl::IsValid(char *name)
{
    return m_ldl && name && m_ldl->FindDataBlock(name, nullptr) != nullptr;
}

OVU_ERRCODE ovu_Ldl::MakeSureBlockExists(char *name)
{
    if (!name)
        return OVU_ERRCODE_BADARGUMENT;
    return IsValid(name) ? OVU_ERRCODE_SUCCESS : OVU_ERRCODE_NOBLOCK;
}

OVU_ERRCODE ovu_Ldl::MakeSureDefaultTemplateExists()
{
    char name[] = "default";
    return MakeSureBlockExists(name);
}

int ovu_Ldl::Hash(void *bytes, int n)
{
    if (!bytes || n < 0)
        return 0;
    // A count of 0 means terminated text, so raw bytes need their real length.
    if (n == 0)
        n = static_cast<int>(std::strlen(static_cast<const char *>(bytes)));
    return HashBytes(bytes, n);
}

OVU_ERRCODE ovu_Ldl::SetupHeirarchyFromRoot(char *root)
{
    if (!m_sortTable || !root)
        return OVU_ERRCODE_BADARGUMENT;
    size_t rootLength = std::strlen(root);
    ObjectList::Link *l = static_cast<ObjectList::Link *>(Find(root));
    // The root itself is skipped, since only what lies below it gets a parent here.
    if (l && std::strcmp(l->element->name, root) == 0)
        l = l->next;
    for (; l; l = l->next) {
        const char *name = l->element->name;
        const char *lastDot = std::strrchr(name, '.');
        // The list is sorted, so the walk ends at the first name outside the prefix or without a
        // dot. For root "win" and the names "win", "win.a", "win.a.b", "win2", it adds "win.a" to
        // "win" and "win.a.b" to "win.a", then stops at "win2".
        if (strncasecmp(name, root, rootLength) != 0 || !lastDot)
            break;
        std::string parentName(name, size_t(lastDot - name));
        void *parent = GetObject(&parentName[0]);
        // An unregistered parent only skips this one name. The casts from void* require that
        // objects bound under these names were registered as ovu_Region pointers.
        if (parent)
            static_cast<ovu_Region *>(parent)->AddChild(static_cast<ovu_Region *>(l->element->object));
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Ldl::SetupHeirarchyFromLeaf(char *name, ovu_Region *region)
{
    if (!m_sortTable || !name || !region)
        return OVU_ERRCODE_BADARGUMENT;
    const char *lastDot = std::strrchr(name, '.');
    // A region that already has a parent ends the climb; its links further up are left as they
    // are.
    if (!lastDot || region->GetParent())
        return OVU_ERRCODE_SUCCESS;
    std::string parentName(name, size_t(lastDot - name));
    ovu_Region *parent = static_cast<ovu_Region *>(GetObject(&parentName[0]));
    if (!parent)
        return OVU_ERRCODE_REFUSED;
    parent->AddChild(region);
    // Climbs one level per call: "a.b.c" is added to "a.b", then "a.b" to "a", and "a" has no dot
    // and ends it. If a higher ancestor is missing, the links made below it stay.
    return SetupHeirarchyFromLeaf(&parentName[0], parent);
}

namespace {

// Digits at *p into *value; false when there are none.
bool TakeNumber(const char *&p, long *value)
{
    // strtol alone would accept leading spaces and signs. The cast matters because isdigit is
    // undefined for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    char *end = nullptr;
    *value = std::strtol(p, &end, 10);
    p = end;
    return true;
}

}  // namespace

long ovu_Ldl::GetIntDependent(char *text)
{
    if (!text)
        return OVU_ERRCODE_BADARGUMENT;
    if (!g_ui)
        return 0;
    const char *p = text;
    for (;;) {
        long width = 0, height = 0, value = 0;
        if (!TakeNumber(p, &width) || (*p != 'x' && *p != 'X'))
            return 0;
        ++p;
        if (!TakeNumber(p, &height) || *p != '?')
            return 0;
        ++p;
        if (!TakeNumber(p, &value))
            return 0;
        // For a 1024x768 root, "800x600?5:1024x768?9" passes over the first entry and returns 9. A
        // malformed entry gives 0 only when it is reached; a match before it returns first.
        if (width == g_ui->Width() && height == g_ui->Height())
            return value;
        if (*p != ':')
            return 0;
        ++p;
    }
}

namespace {

// SetValue is used for a key the block already has and AddAttribute for a new one, so writing the
// same dimension again doesn't add the key twice.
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
    // Each flag picks the key for its own value: with only HPOS_PERCENT set, the keys written are
    // xpct, ypix, widthpix and heightpix.
    WriteKey(block, flags & ovu_Dimension::HPOS_PERCENT ? "xpct" : "xpix", dimension->HorizontalPosition());
    WriteKey(block, flags & ovu_Dimension::VPOS_PERCENT ? "ypct" : "ypix", dimension->VerticalPosition());
    WriteKey(block, flags & ovu_Dimension::WIDTH_PERCENT ? "widthpct" : "widthpix", dimension->HorizontalSize());
    return WriteKey(block, flags & ovu_Dimension::HEIGHT_PERCENT ? "heightpct" : "heightpix",
                    dimension->VerticalSize());
}
