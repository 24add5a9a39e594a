// The layout reader: text layout files of named blocks of typed attributes,
// addressed by dotted full names ("escape.bkgnd.sound") through a 101-bucket
// hash table. One `ldl` reads a root file and everything it imports, lets
// widgets read typed keys, takes edits, and writes the files back. The reader
// owns its blocks, file records and (when it made it) its file provider; each
// block owns its attributes and children. Its parse buffers are shared by all
// readers: UI thread only, one file interpreted at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/core/tech_wllist.h"
#include "host/win32_rect.h"

class ldl;
class tech_MemMap;

enum LDL_ATTRIBUTE_TYPE : int32_t {
    LDL_ATTRIBUTE_NONE = 0,
    LDL_ATTRIBUTE_INT = 1,
    LDL_ATTRIBUTE_DOUBLE = 2,
    LDL_ATTRIBUTE_STRING = 3,
    LDL_ATTRIBUTE_BOOL = 4,
    LDL_ATTRIBUTE_RECT = 5,
};

// One typed attribute of a block; a string value is the attribute's own copy.
// The type code decides how the value is read, compared and written.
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
    void SetValue(const tagRECT &value);
    bool SetValue(const char *value);
    // Takes the other attribute's value (a string copied); false on no memory.
    bool CopyValue(const ldl_attribute &other);

    // 1 when the values are equal by this attribute's type: int and bool by
    // value, doubles exactly, strings without regard to case; rects never.
    int CompareValues(const ldl_attribute *other) const;
    // The attribute's line, with the given indentation.
    void WriteSelf(FILE *file, const char *indent) const;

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

// One layout file known to the reader: its name and the directory it is
// written back to, with the records of the files it imported.
struct ldl_filelist {
    static const int kPathSize = 260;
    char name[kPathSize];
    char path[kPathSize];
    ldl_filelist *imports;
    ldl_filelist *next;
    ldl_filelist *prev;
};

class ldl_datablock {
public:
    static const int kShortNameSize = 64;
    static const int kFullNameSize = 256;
    typedef tech_WLList<char *> NameList;
    typedef tech_WLList<ldl_datablock *> BlockList;

    // A block named `name` (dots name enclosing blocks, created when missing)
    // inside `enclosing` (null at top level), entered in the owner's table.
    // `templates`, when given, is a ":"-separated list of template full names
    // whose contents are copied in, the first named winning.
    ldl_datablock(ldl *owner, const char *name, const char *templates, ldl_datablock *enclosing);
    // A child of `parent` made as a copy of the template's child `source`.
    ldl_datablock(ldl *owner, ldl_datablock *parent, ldl_datablock *source);
    ~ldl_datablock();
    ldl_datablock(const ldl_datablock &) = delete;
    ldl_datablock &operator=(const ldl_datablock &) = delete;

    int32_t GetAttributeType(const char *key) const;
    int32_t GetInt(const char *key) const;
    double GetDouble(const char *key) const;
    bool GetBool(const char *key) const;
    char *GetString(const char *key) const;
    // The four named int attributes (0 each when missing), or the four
    // values of a rect attribute named by `left`.
    tagRECT GetRect(const char *left, const char *top, const char *right, const char *bottom) const;
    tagPOINT GetPoint(const char *x, const char *y) const;
    ldl_attribute *GetAttribute(const char *key) const;
    ldl_attribute *GetLastAttribute() const;
    int AttributeNameTaken(const char *key) const;

    // Add or overwrite: 1 on success, 0 on a type mismatch (reported) or no
    // memory.
    int AddAttribute(const char *key, int32_t value);
    int AddAttribute(const char *key, bool value);
    int AddAttribute(const char *key, double value);
    int AddAttribute(const char *key, const char *value);
    int AddAttribute(const char *key, const tagRECT &value);
    // Overwrite an existing attribute: 1, or 0 (reported) when there is none.
    int SetValue(const char *key, int32_t value);
    int SetValue(const char *key, bool value);
    int SetValue(const char *key, double value);
    int SetValue(const char *key, const char *value);
    int SetValue(const char *key, const tagRECT &value);

    // Appends more template names and copies every named template again,
    // from the last to the first.
    void AddFormat(const char *templates);
    // Copies a template (by full name, or the block) into this block: 1, or
    // 0 when it is missing or cannot be copied.
    int CopyDataBlock(const char *templateName);
    int CopyDataBlock(ldl_datablock *source);

    // CompareValues of the attribute with the same-named one of `block`
    // (this block when null); 0 when there is none.
    int AttributeInDataBlock(const ldl_attribute *attribute, const ldl_datablock *block) const;
    // True when the block has attributes, no children, and each attribute
    // equals one of the same name in the listed templates.
    bool DataBlockIsTemplate(const BlockList *templates) const;

    // Writing: a top-level block; a child and its following siblings; the
    // attribute lines that differ from the templates.
    void WriteSelf(FILE *file) const;
    void WriteChild(FILE *file, const char *indent) const;
    void WriteAttributes(FILE *file, const char *indent) const;

    int AddChild(ldl_datablock *child);

    const char *ShortName() const { return m_shortName; }
    const char *FullName() const { return m_fullName; }
    ldl_datablock *Parent() const { return m_parent; }
    ldl_datablock *FirstChild() const { return m_firstChild; }
    ldl_datablock *NextSibling() const { return m_nextSibling; }
    ldl_attribute *FirstAttribute() const { return m_firstAttribute; }
    const NameList *TemplateNames() const { return m_templateNames; }
    const BlockList *TemplateBlocks() const { return m_templateBlocks; }
    ldl_filelist *File() const { return m_file; }
    bool IsTemplate() const { return m_isTemplate != 0; }

private:
    friend class ldl;
    ldl_attribute *AddTyped(const char *key, LDL_ATTRIBUTE_TYPE type);
    ldl_attribute *FindForSet(const char *key);
    int CopyAttribute(const ldl_attribute *source);
    int CopyChildren(ldl_datablock *source);
    bool EnsureTemplateLists();
    void AppendTemplateNames(const char *templates);
    bool HasTemplateName(const char *name, size_t length) const;
    void CopyAllTemplates();
    bool IsWithin(const ldl_datablock *block) const;
    bool AttributeWanted(const ldl_attribute *attribute) const;
    void TemplateSuffix(char *out, size_t size) const;
    void LinkIntoParent(ldl_datablock *parent);
    void UnlinkFromParent();

    char m_shortName[kShortNameSize];
    char m_fullName[kFullNameSize];
    NameList *m_templateNames;
    ldl_filelist *m_file;
    int32_t m_isTemplate;
    BlockList *m_templateBlocks;
    ldl *m_owner;
    ldl_datablock *m_nextSibling;
    ldl_datablock *m_prevSibling;
    ldl_datablock *m_firstChild;
    ldl_datablock *m_parent;
    ldl_attribute *m_firstAttribute;
    // Creation order within the reader: files are written in it, so that a
    // template is always written before the blocks that name it.
    uint32_t m_serial;
};

class ldl {
public:
    static const int kHashBuckets = 101;
    static const int kLineSize = 4096;
    static const int kPathSize = ldl_filelist::kPathSize;
    // The deepest block a file may open: one of 1-letter names has a full
    // name of 255 characters there, the most a full name holds.
    static const int kMaxDepth = 128;

    // How a report that ends the program ends it; tests replace it.
    typedef void (*EndHook)(int status);

    // A reader. With `file`, its final component and directory become the
    // current file and directory; `rootPath`, when given, is where every file
    // is written back; with `defaultProvider` the reader makes and owns a
    // provider reading from disk, and then reads `file` at once.
    ldl(const char *file, const char *rootPath, int defaultProvider);
    ~ldl();
    ldl(const ldl &) = delete;
    ldl &operator=(const ldl &) = delete;

    // Installs the file provider; returns the previous one when the caller
    // now owns it, else null (a provider the reader made is destroyed).
    tech_MemMap *RegisterMemMap(tech_MemMap *provider);
    // Reads a file (null: the current one) at top level: 1, or 0 without a
    // provider or name. A file the provider cannot give reads as empty.
    int ReadData(const char *file);
    // Writes every file record's blocks back: 1, or 0 at the first file that
    // cannot be written (the rest are not written).
    int WriteData(const char *unused);

    // With a parent: its child of that short name; without: the block of that
    // full name. Names compare without regard to case; null when none.
    ldl_datablock *FindDataBlock(const char *name, ldl_datablock *parent) const;

    // Destroys every top-level block with its children; 1.
    int PurgeAll();

    // Shows a report in a message box titled "Error" (one made while a file
    // is read names the file and line) and ends the program with status 1
    // only when the box answers cancel; otherwise the caller goes on.
    static void DebugWarning(const char *format, ...);
    // How many reports were made so far: our tools refuse layouts that
    // give any.
    static int ReportCount();
    // Replaces the end step; null restores exit(). Returns the previous hook.
    static EndHook SetEndHook(EndHook hook);

    ldl_filelist *GetCurrentFilePointer() const;
    ldl_filelist *GetFilePointer(const char *name) const;
    ldl_filelist *FirstFile() const { return m_firstFile; }

    // Directory part of a path becomes the current directory; 0 without "/".
    int SetRootPath(const char *path);
    // Opens for reading ("r") or, made writable first, for writing ("w").
    FILE *OpenFile(const char *path, int read);
    // Whether a top-level block of the named file is (or, flag 0, is not) a
    // template.
    int IsDataInFile(const char *fileName, int isTemplate) const;
    // 1 when every folder of the path exists, made when `create` is set.
    static int FileFolderExists(const char *path, int create);
    // The text with control characters, quote and backslash escaped, in
    // shared storage valid until the next call.
    static const char *AddControlCharacters(const char *text);

    const char *RootPath() const { return m_rootPath; }
    const char *CurrentFile() const { return m_currentFile; }
    int LineNumber() const { return m_lineNumber; }

private:
    friend class ldl_datablock;
    struct HashNode {
        ldl_datablock *block;
        HashNode *next;
        HashNode *prev;
    };
    struct Cursor;
    struct Interpreter;

    static int HashBucket(const char *fullName);
    void AddDataToHashTable(ldl_datablock *block);
    void RemoveFromHash(ldl_datablock *block);

    void Interpret(const unsigned char *data, unsigned long size);
    bool ReadLine(Cursor &cursor);
    void InterpretLine(Interpreter &state);
    void ProcessHeader(Interpreter &state);
    void ProcessAttribute(Interpreter &state);
    void ReadRect(ldl_datablock *block, const char *name, const char *value);
    void ReadString(ldl_datablock *block, const char *name, const char *value);
    void ProcessIncludeFile(const char *rest);
    void ReadImported(const char *name, const char *pathTried);
    ldl_filelist *AddFile(const char *directory, const char *name);
    ldl_filelist *AddInclude(const char *name);
    ldl_filelist *AppendRecord(ldl_filelist **head, const char *name, const char *path);
    static void FreeRecords(ldl_filelist *head);
    int WriteFile(const ldl_filelist *record);
    void WriteSection(FILE *file, const ldl_filelist *record, bool templates) const;

    char m_line[kLineSize];
    char m_currentFile[kPathSize];
    char m_currentDir[kPathSize];
    char m_rootPath[kPathSize];
    int32_t m_lineNumber;
    HashNode *m_hashTable[kHashBuckets];
    tech_MemMap *m_provider;
    ldl_filelist *m_firstFile;
    int32_t m_ownsProvider;
    uint32_t m_nextSerial;
};
