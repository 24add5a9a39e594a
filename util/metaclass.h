// CMetaClass: a reference-counted object with a name of its own and three
// persistence hooks; the base of scene objects, meshes, textures, curves,
// sound objects, tactics and scripts.
//
// The object owns its name (null for an unnamed object); readers such as
// the caches read Name directly. One thread at a time per object.
#pragma once

#include "host/ref_class.h"

class CMetaClass : public Ref_Class {
public:
    explicit CMetaClass(const char *name = nullptr);
    ~CMetaClass() override;
    CMetaClass(const CMetaClass &) = delete;
    CMetaClass &operator=(const CMetaClass &) = delete;

    // Subclasses that keep something to persist override these; the base
    // has nothing and answers 1 (success, one unit of memory).
    virtual int Save() { return 1; }
    virtual int Load() { return 1; }
    virtual int GetMemoryTaken() { return 1; }

    // Drops any name, then takes a copy of `name` when it is given.
    void Initialize(const char *name);
    // Copies `name` over the old text when the old buffer is long enough,
    // else into a new buffer; null keeps the present name.
    void Set_Name(const char *name);

    char *Name;
};
