// ovu_Ldl: the UI library's registry between UI objects and layout blocks.
// It owns the one layout reader of the front end (m_ldl) and binds each UI
// object built from a layout block to the block's full name, so that regions
// find their reference region by name and edit mode can write geometry back.
// All state is class-wide; the UI root makes the instance. UI thread only.
#pragma once

#include <cstdint>

#include "common/core/ovu_base.h"
#include "common/core/tech_wllist.h"

class ldl;
class ovu_Dimension;
class ovu_Region;

// One binding of an object to a full block name (the name is an owned copy).
struct ovu_LdlObject {
    void *object;
    char *name;
    int32_t hash;
};

class ovu_Ldl : public ovu_Base {
public:
    static const int kTableSize = 571;

    // Builds the tables when missing and a new, empty reader rooted at the
    // data directory; *err 0, or 3 when memory runs out.
    ovu_Ldl(OVU_ERRCODE *err, char *ldlFile);
    ~ovu_Ldl() override;

    static ldl *GetLdl() { return m_ldl; }

    // Binds an object to a full block name: 0, 3 no memory, 4 bad argument or
    // no tables. A second binding of a bound object to a bound name adds
    // nothing.
    static OVU_ERRCODE Associate(void *object, char *name);
    // Unbinds an object: 0, -1 not bound, 4 no tables.
    static OVU_ERRCODE Remove(void *object);
    // Takes the name's first binding out of the name table only: 0, -1 none,
    // 4 no tables.
    static OVU_ERRCODE Remove(char *name);
    static char *GetBlock(void *object);
    static void *GetObject(char *name);
    // The position in the sorted list of the first name not less than this
    // one (null at the end).
    static tech_Position Find(char *name);
    static int IsValid(char *name);
    // 0 when the reader holds the block, 55 when not, 4 for a null name.
    static OVU_ERRCODE MakeSureBlockExists(char *name);
    static OVU_ERRCODE MakeSureDefaultTemplateExists();

    // Adds every registered region below `root` to its enclosing registered
    // region, at any depth: 0, or 4 without tables or name.
    static OVU_ERRCODE SetupHeirarchyFromRoot(char *root);
    // Links a region to its registered ancestors: 0, -1 when an ancestor
    // name has no object, 4 without tables or argument.
    static OVU_ERRCODE SetupHeirarchyFromLeaf(char *name, ovu_Region *region);
    // The value of the first "WxH?V" entry of a ":"-separated list whose size
    // is the UI root's; 0 when none matches, 4 for a null text.
    static long GetIntDependent(char *text);
    // The byte sum of the first n bytes (all when 0) modulo the table size.
    static int Hash(void *bytes, int n);
    // Writes the dimension's four values into the named block under the keys
    // of its modes; 0 when there is no such block, else the last key's result.
    static OVU_ERRCODE ModifyAttributes(char *name, ovu_Dimension *dimension);

    static ldl *m_ldl;
    static int32_t m_ldlRefCount;

private:
    typedef tech_WLList<ovu_LdlObject *> ObjectList;

    static int HashBytes(const void *bytes, int count);
    static int ObjectBucket(void *object);
    static int NameBucket(const char *name);
    static bool MakeTables();
    static void FreeTables();
    static ObjectList::Link *FindObjectLink(void *object);
    static ObjectList::Link *FindNameLink(const char *name);
    static void DeleteLdlObject(ovu_LdlObject *entry);

    static void InsertSorted(ovu_LdlObject *entry);
    static void RemoveSorted(ovu_LdlObject *entry);

    static ObjectList *m_objectTable;
    static ObjectList *m_blockTable;
    // One entry per name, ascending by bytes, so a window's descendants form
    // one run after the window.
    static ObjectList *m_sortTable;
};
