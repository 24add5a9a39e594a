// ovu_Resource<T>: the cache through which images, cursors, bitmap fonts,
// sounds and movies are loaded once and shared. Load of a name already
// cached returns the same object with one more user; Unload counts one less
// and destroys the object with its last user. Each kind T has one list of
// search paths, shared by all caches of that kind, that turns a bare file
// name into a path on disk. The caches' owners (UI root, audio and movie
// managers) use them from the main thread only.
//
// A kind T must offer GetFilename() (the path it was loaded from) and an
// OVU_ERRCODE Load(); it is built by ovu_ResourceTraits<T>::Build, which a
// kind specialises when it is not built as T(OVU_ERRCODE *, char *path).
#pragma once

#include <cstring>
#include <new>
#include <unistd.h>

#include "common/core/ovu_base.h"
#include "common/core/tech_wllist.h"

template <class T>
struct ovu_ResourceTraits {
    // A new unloaded object for the path; its code is stored in *code.
    static T *Build(OVU_ERRCODE *code, char *path) { return new T(code, path); }
};

template <class T>
class ovu_ResourceElement {
public:
    ovu_ResourceElement(T *object, char *name, int32_t pathHash)
        : object(object), name(name), nameHash(ovu_Base::CalculateHash(name)), pathHash(pathHash) {}
    virtual ~ovu_ResourceElement()
    {
        delete object;
        delete[] name;
    }
    ovu_ResourceElement(const ovu_ResourceElement &) = delete;
    ovu_ResourceElement &operator=(const ovu_ResourceElement &) = delete;

    T *object;
    char *name;
    int32_t nameHash;
    int32_t pathHash;
    int32_t referenceCount = 1;
};

template <class T>
class ovu_Resource {
public:
    // Longest path the cache resolves, in characters.
    static constexpr std::size_t kMaxPath = 260;
    static constexpr uint32_t kPoolBlockSize = 20;

    ovu_Resource();
    virtual ~ovu_Resource();
    ovu_Resource(const ovu_Resource &) = delete;
    ovu_Resource &operator=(const ovu_Resource &) = delete;

    // 4 for a null, empty or over-long path (or while no cache of the kind
    // exists), 3 without memory, else 0.
    static OVU_ERRCODE AddSearchPath(const char *path);
    // Removes the first equal path; always 0.
    static OVU_ERRCODE RemoveSearchPath(const char *path);

    // The cached or newly loaded object; null when it cannot be had.
    T *Load(const char *name);
    // One user less; 0 in every case.
    OVU_ERRCODE Unload(T *object);
    OVU_ERRCODE Unload(const char *name);
    // Resolves a bare name through the search paths into out (kMaxPath + 1
    // bytes); false for a name with '/' (out untouched) or when no path is
    // readable (out holds the name).
    static bool FindFile(char *out, const char *name);

    const tech_WLList<ovu_ResourceElement<T> *> &Elements() const { return *m_elements; }
    static int CacheCount() { return s_cacheCount; }
    static const tech_WLList<char *> *SearchPaths() { return s_searchPaths; }

private:
    using Link = typename tech_WLList<ovu_ResourceElement<T> *>::Link;
    Link *Find(const char *name) const;
    static bool Candidate(char *out, const char *dir, const char *name);
    static bool Resolve(char *out, const char *name);
    static char *Copy(const char *text);

    tech_WLList<ovu_ResourceElement<T> *> *m_elements;

    static inline int s_cacheCount = 0;
    static inline tech_WLList<char *> *s_searchPaths = nullptr;
};

template <class T>
ovu_Resource<T>::ovu_Resource() : m_elements(new tech_WLList<ovu_ResourceElement<T> *>(kPoolBlockSize))
{
    if (s_cacheCount++ == 0)
        s_searchPaths = new tech_WLList<char *>(kPoolBlockSize);
}

template <class T>
ovu_Resource<T>::~ovu_Resource()
{
    // The list owns no element; the cache destroys what is still cached.
    for (Link *link = m_elements->GetHead(); link; link = link->next)
        delete link->element;
    delete m_elements;
    if (--s_cacheCount == 0) {
        for (auto *link = s_searchPaths->GetHead(); link; link = link->next)
            delete[] link->element;
        delete s_searchPaths;
        s_searchPaths = nullptr;
    }
}

template <class T>
char *ovu_Resource<T>::Copy(const char *text)
{
    char *copy = new (std::nothrow) char[std::strlen(text) + 1];
    if (copy)
        std::strcpy(copy, text);
    return copy;
}

template <class T>
OVU_ERRCODE ovu_Resource<T>::AddSearchPath(const char *path)
{
    if (!path || !*path || std::strlen(path) > kMaxPath || !s_searchPaths)
        return OVU_ERRCODE_BADARGUMENT;
    char *copy = Copy(path);
    if (!copy)
        return OVU_ERRCODE_NOMEMORY;
    const std::size_t n = std::strlen(copy);
    if (copy[n - 1] == '/')
        copy[n - 1] = 0;
    if (!s_searchPaths->AddTail(copy)) {
        delete[] copy;
        return OVU_ERRCODE_NOMEMORY;
    }
    return OVU_ERRCODE_SUCCESS;
}

template <class T>
OVU_ERRCODE ovu_Resource<T>::RemoveSearchPath(const char *path)
{
    if (!path || !s_searchPaths)
        return OVU_ERRCODE_SUCCESS;
    for (auto *link = s_searchPaths->GetHead(); link; link = link->next) {
        if (std::strcmp(link->element, path) == 0) {
            delete[] link->element;
            s_searchPaths->DeleteAt(link);
            break;
        }
    }
    return OVU_ERRCODE_SUCCESS;
}

template <class T>
typename ovu_Resource<T>::Link *ovu_Resource<T>::Find(const char *name) const
{
    const int32_t hash = ovu_Base::CalculateHash(name);
    for (Link *link = m_elements->GetHead(); link; link = link->next) {
        const ovu_ResourceElement<T> *e = link->element;
        if (e->nameHash == hash && std::strcmp(e->name, name) == 0)
            return link;
        if (e->pathHash == hash && std::strcmp(e->object->GetFilename(), name) == 0)
            return link;
    }
    return nullptr;
}

template <class T>
bool ovu_Resource<T>::Candidate(char *out, const char *dir, const char *name)
{
    const std::size_t dirLength = std::strlen(dir), nameLength = std::strlen(name);
    if (dirLength + 1 + nameLength > kMaxPath)
        return false;
    std::memcpy(out, dir, dirLength);
    out[dirLength] = '/';
    for (std::size_t i = 0; i <= nameLength; ++i) {
        const char c = name[i];
        out[dirLength + 1 + i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return access(out, R_OK) == 0;
}

template <class T>
bool ovu_Resource<T>::Resolve(char *out, const char *name)
{
    if (std::strchr(name, '/') || !s_searchPaths)
        return false;
    for (auto *link = s_searchPaths->GetHead(); link; link = link->next) {
        if (Candidate(out, link->element, name))
            return true;
    }
    return false;
}

template <class T>
bool ovu_Resource<T>::FindFile(char *out, const char *name)
{
    if (!out || !name || std::strchr(name, '/'))
        return false;
    if (Resolve(out, name))
        return true;
    const std::size_t length = strnlen(name, kMaxPath);
    std::memcpy(out, name, length);
    out[length] = 0;
    return false;
}

template <class T>
T *ovu_Resource<T>::Load(const char *name)
{
    if (!name)
        return nullptr;
    if (Link *link = Find(name)) {
        ++link->element->referenceCount;
        return link->element->object;
    }
    // A name too long to be a path is not cut into another file's name.
    if (std::strlen(name) > kMaxPath)
        return nullptr;
    char path[kMaxPath + 1];
    if (!Resolve(path, name))
        std::strcpy(path, name);

    OVU_ERRCODE code = OVU_ERRCODE_SUCCESS;
    T *object = ovu_ResourceTraits<T>::Build(&code, path);
    if (object && (code != OVU_ERRCODE_SUCCESS || object->Load() != OVU_ERRCODE_SUCCESS)) {
        delete object;
        object = nullptr;
    }
    char *copy = object ? Copy(name) : nullptr;
    auto *element = copy ? new (std::nothrow) ovu_ResourceElement<T>(object, copy, ovu_Base::CalculateHash(path))
                         : nullptr;
    if (!element || !m_elements->AddTail(element)) {
        if (element)
            delete element;  // takes the object and the copy with it
        else {
            delete object;
            delete[] copy;
        }
        return nullptr;
    }
    return object;
}

template <class T>
OVU_ERRCODE ovu_Resource<T>::Unload(T *object)
{
    for (Link *link = m_elements->GetHead(); link; link = link->next) {
        if (link->element->object != object)
            continue;
        if (--link->element->referenceCount <= 0) {
            delete link->element;
            m_elements->DeleteAt(link);
        }
        break;
    }
    return OVU_ERRCODE_SUCCESS;
}

template <class T>
OVU_ERRCODE ovu_Resource<T>::Unload(const char *name)
{
    if (!name)
        return OVU_ERRCODE_SUCCESS;
    if (Link *link = Find(name))
        return Unload(link->element->object);
    return OVU_ERRCODE_SUCCESS;
}
