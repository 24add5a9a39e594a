// The layout reader's data: named blocks of typed attributes, addressed by
// dotted full names ("escape.bkgnd.sound") through a 101-bucket hash table.
// This is the part the UI library relies on: block lookup, typed reads, and
// the attribute edits that edit mode writes back. The reader owns its blocks,
// each block its attributes and children. Main (UI) thread only.
#pragma once

#include <cstdint>

#include "host/win32_rect.h"

class ldl;

enum LDL_ATTRIBUTE_TYPE : int32_t {
    LDL_ATTRIBUTE_NONE = 0,
    LDL_ATTRIBUTE_INT = 1,
    LDL_ATTRIBUTE_DOUBLE = 2,
    LDL_ATTRIBUTE_STRING = 3,
    LDL_ATTRIBUTE_BOOL = 4,
    LDL_ATTRIBUTE_RECT = 5,
};

// One typed attribute of a block; a string value is the attribute's own copy.
class ldl_attribute {
public:
    static const int kNameSize = 256;

    ldl_attribute(const char *name, LDL_ATTRIBUTE_TYPE type);
    ~ldl_attribute();
    ldl_attribute(const ldl_attribute &) = delete;
    ldl_attribute &operator=(const ldl_attribute &) = delete;

    // Stores a value of the attribute's own type; false when no copy of a
    // string can be made.
    void SetValue(int32_t value);
    void SetValue(double value);
    void SetValue(bool value);
    bool SetValue(const char *value);

    ldl_attribute *m_next;
    char m_name[kNameSize];
    int32_t m_type;
    union {
        int32_t i;
        double d;
        char *s;
        bool b;
        tagRECT r;
    } m_value;
};

class ldl_datablock {
public:
    static const int kShortNameSize = 64;
    static const int kFullNameSize = 256;

    // A block named `name` (dots name enclosing blocks, created when missing)
    // inside `enclosing` (null at top level), entered in the owner's table.
    // Template lists are taken by the reader's file interpretation; a block
    // made here copies none.
    ldl_datablock(ldl *owner, const char *name, const char *templates, ldl_datablock *enclosing);
    ~ldl_datablock();
    ldl_datablock(const ldl_datablock &) = delete;
    ldl_datablock &operator=(const ldl_datablock &) = delete;

    int32_t GetAttributeType(const char *key) const;
    int32_t GetInt(const char *key) const;
    double GetDouble(const char *key) const;
    bool GetBool(const char *key) const;
    char *GetString(const char *key) const;
    ldl_attribute *GetAttribute(const char *key) const;

    // Add or overwrite: 1 on success, 0 on a type mismatch or no memory.
    int AddAttribute(const char *key, int32_t value);
    int AddAttribute(const char *key, bool value);
    int AddAttribute(const char *key, double value);
    int AddAttribute(const char *key, const char *value);
    // Overwrite an existing int attribute: 1, or 0 when there is none.
    int SetValue(const char *key, int32_t value);

    int AddChild(ldl_datablock *child);

    const char *ShortName() const { return m_shortName; }
    const char *FullName() const { return m_fullName; }
    ldl_datablock *Parent() const { return m_parent; }
    ldl_datablock *FirstChild() const { return m_firstChild; }
    ldl_datablock *NextSibling() const { return m_nextSibling; }

private:
    friend class ldl;
    ldl_attribute *AddTyped(const char *key, LDL_ATTRIBUTE_TYPE type);
    void LinkIntoParent(ldl_datablock *parent);
    void UnlinkFromParent();

    char m_shortName[kShortNameSize];
    char m_fullName[kFullNameSize];
    ldl *m_owner;
    ldl_datablock *m_nextSibling;
    ldl_datablock *m_prevSibling;
    ldl_datablock *m_firstChild;
    ldl_datablock *m_parent;
    ldl_attribute *m_firstAttribute;
};

class ldl {
public:
    static const int kHashBuckets = 101;

    // An empty reader. The root path, when given, is where files are written
    // back; files are read into it by the layout-file reading.
    ldl(const char *file, const char *rootPath, int defaultProvider);
    ~ldl();
    ldl(const ldl &) = delete;
    ldl &operator=(const ldl &) = delete;

    // With a parent: its child of that short name; without: the block of that
    // full name. Names compare without regard to case; null when none.
    ldl_datablock *FindDataBlock(const char *name, ldl_datablock *parent) const;

    // Destroys every top-level block with its children; 1.
    int PurgeAll();

    // Reports a layout error in a message box titled "Error".
    static void DebugWarning(const char *format, ...);

    const char *RootPath() const { return m_rootPath; }

private:
    friend class ldl_datablock;
    struct HashNode {
        ldl_datablock *block;
        HashNode *next;
        HashNode *prev;
    };

    static int HashBucket(const char *fullName);
    void AddDataToHashTable(ldl_datablock *block);
    void RemoveFromHash(ldl_datablock *block);

    char m_rootPath[260];
    HashNode *m_hashTable[kHashBuckets];
};
