#include "ldl/ldl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "host/win32.h"

namespace {

const int kWarningSize = 1024;
const UINT kWarningStyle = 0x1C0;
const int kCancel = 2;

void CopyBounded(char *dst, const char *src, size_t size)
{
    std::snprintf(dst, size, "%s", src ? src : "");
}

}  // namespace

// ---- ldl_attribute ----------------------------------------------------------

ldl_attribute::ldl_attribute(const char *name, LDL_ATTRIBUTE_TYPE type)
    : m_next(nullptr), m_name(), m_type(type), m_value()
{
    CopyBounded(m_name, name, sizeof m_name);
}

ldl_attribute::~ldl_attribute()
{
    if (m_type == LDL_ATTRIBUTE_STRING)
        std::free(m_value.s);
}

void ldl_attribute::SetValue(int32_t value)
{
    m_value.i = value;
}

void ldl_attribute::SetValue(double value)
{
    m_value.d = value;
}

void ldl_attribute::SetValue(bool value)
{
    m_value.b = value;
}

bool ldl_attribute::SetValue(const char *value)
{
    char *copy = strdup(value ? value : "");
    if (!copy)
        return false;
    std::free(m_value.s);
    m_value.s = copy;
    return true;
}

// ---- ldl_datablock ----------------------------------------------------------

ldl_datablock::ldl_datablock(ldl *owner, const char *name, const char *, ldl_datablock *enclosing)
    : m_shortName(), m_fullName(), m_owner(owner), m_nextSibling(nullptr), m_prevSibling(nullptr),
      m_firstChild(nullptr), m_parent(nullptr), m_firstAttribute(nullptr)
{
    if (enclosing) {
        char joined[2 * kFullNameSize];
        std::snprintf(joined, sizeof joined, "%s.%s", enclosing->m_fullName, name);
        CopyBounded(m_fullName, joined, sizeof m_fullName);
    } else {
        CopyBounded(m_fullName, name, sizeof m_fullName);
    }

    // Leading parts of a dotted name are enclosing blocks: found or created.
    ldl_datablock *parent = enclosing;
    const char *part = name;
    for (const char *dot = std::strchr(part, '.'); dot; dot = std::strchr(part, '.')) {
        char leading[kFullNameSize];
        CopyBounded(leading, part, std::min<size_t>(sizeof leading, size_t(dot - part) + 1));
        ldl_datablock *found = owner->FindDataBlock(leading, parent);
        if (!found)
            found = new ldl_datablock(owner, leading, nullptr, parent);
        parent = found;
        part = dot + 1;
    }
    CopyBounded(m_shortName, part, sizeof m_shortName);
    LinkIntoParent(parent);
    owner->AddDataToHashTable(this);
}

ldl_datablock::~ldl_datablock()
{
    while (m_firstAttribute) {
        ldl_attribute *next = m_firstAttribute->m_next;
        delete m_firstAttribute;
        m_firstAttribute = next;
    }
    while (m_firstChild)
        delete m_firstChild;  // unlinks itself
    UnlinkFromParent();
    m_owner->RemoveFromHash(this);
}

void ldl_datablock::LinkIntoParent(ldl_datablock *parent)
{
    m_parent = parent;
    if (parent)
        parent->AddChild(this);
}

int ldl_datablock::AddChild(ldl_datablock *child)
{
    child->m_parent = this;
    child->m_nextSibling = nullptr;
    child->m_prevSibling = nullptr;
    if (!m_firstChild) {
        m_firstChild = child;
        return 1;
    }
    ldl_datablock *last = m_firstChild;
    while (last->m_nextSibling)
        last = last->m_nextSibling;
    last->m_nextSibling = child;
    child->m_prevSibling = last;
    return 1;
}

void ldl_datablock::UnlinkFromParent()
{
    if (m_prevSibling)
        m_prevSibling->m_nextSibling = m_nextSibling;
    else if (m_parent && m_parent->m_firstChild == this)
        m_parent->m_firstChild = m_nextSibling;
    if (m_nextSibling)
        m_nextSibling->m_prevSibling = m_prevSibling;
    m_parent = nullptr;
    m_nextSibling = m_prevSibling = nullptr;
}

ldl_attribute *ldl_datablock::GetAttribute(const char *key) const
{
    if (!key)
        return nullptr;
    for (ldl_attribute *a = m_firstAttribute; a; a = a->m_next)
        if (strcasecmp(a->m_name, key) == 0)
            return a;
    return nullptr;
}

int32_t ldl_datablock::GetAttributeType(const char *key) const
{
    ldl_attribute *a = GetAttribute(key);
    return a ? a->m_type : LDL_ATTRIBUTE_NONE;
}

int32_t ldl_datablock::GetInt(const char *key) const
{
    ldl_attribute *a = GetAttribute(key);
    if (!a)
        return 0;
    if (a->m_type == LDL_ATTRIBUTE_INT)
        return a->m_value.i;
    if (a->m_type == LDL_ATTRIBUTE_DOUBLE)
        return static_cast<int32_t>(std::floor(a->m_value.d + 0.5));
    return 0;
}

double ldl_datablock::GetDouble(const char *key) const
{
    ldl_attribute *a = GetAttribute(key);
    return a && a->m_type == LDL_ATTRIBUTE_DOUBLE ? a->m_value.d : 0.0;
}

bool ldl_datablock::GetBool(const char *key) const
{
    ldl_attribute *a = GetAttribute(key);
    return a && a->m_type == LDL_ATTRIBUTE_BOOL ? a->m_value.b : false;
}

char *ldl_datablock::GetString(const char *key) const
{
    ldl_attribute *a = GetAttribute(key);
    return a && a->m_type == LDL_ATTRIBUTE_STRING ? a->m_value.s : nullptr;
}

// The attribute of that name when its type matches (null and a report when
// it does not), else a new one appended at the end of the list.
ldl_attribute *ldl_datablock::AddTyped(const char *key, LDL_ATTRIBUTE_TYPE type)
{
    ldl_attribute *a = GetAttribute(key);
    if (a) {
        if (a->m_type == type)
            return a;
        ldl::DebugWarning("Error line #%d\n\nAttribute type doesn't match template data.", 0);
        return nullptr;
    }
    a = new (std::nothrow) ldl_attribute(key, type);
    if (!a) {
        ldl::DebugWarning("Couldn't new attribute '%s'!", key);
        return nullptr;
    }
    ldl_attribute **tail = &m_firstAttribute;
    while (*tail)
        tail = &(*tail)->m_next;
    *tail = a;
    return a;
}

int ldl_datablock::AddAttribute(const char *key, int32_t value)
{
    ldl_attribute *a = AddTyped(key, LDL_ATTRIBUTE_INT);
    if (!a)
        return 0;
    a->SetValue(value);
    return 1;
}

int ldl_datablock::AddAttribute(const char *key, bool value)
{
    ldl_attribute *a = AddTyped(key, LDL_ATTRIBUTE_BOOL);
    if (!a)
        return 0;
    a->SetValue(value);
    return 1;
}

int ldl_datablock::AddAttribute(const char *key, double value)
{
    ldl_attribute *a = AddTyped(key, LDL_ATTRIBUTE_DOUBLE);
    if (!a)
        return 0;
    a->SetValue(value);
    return 1;
}

int ldl_datablock::AddAttribute(const char *key, const char *value)
{
    ldl_attribute *a = AddTyped(key, LDL_ATTRIBUTE_STRING);
    return a && a->SetValue(value) ? 1 : 0;
}

int ldl_datablock::SetValue(const char *key, int32_t value)
{
    ldl_attribute *a = GetAttribute(key);
    if (!a) {
        ldl::DebugWarning("Error -\n\nCannot set attribute value '%s' .. attribute not found", key);
        return 0;
    }
    a->SetValue(value);
    return 1;
}

// ---- ldl ------------------------------------------------------------------

ldl::ldl(const char *, const char *rootPath, int)
    : m_rootPath(), m_hashTable()
{
    if (rootPath && *rootPath) {
        size_t n = std::strlen(rootPath);
        std::snprintf(m_rootPath, sizeof m_rootPath, "%s%s", rootPath, rootPath[n - 1] == '/' ? "" : "/");
    }
}

ldl::~ldl()
{
    PurgeAll();
}

int ldl::HashBucket(const char *fullName)
{
    unsigned sum = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(fullName); *p; ++p)
        sum += static_cast<unsigned char>(std::tolower(*p));
    return static_cast<int>(sum % kHashBuckets);
}

void ldl::AddDataToHashTable(ldl_datablock *block)
{
    HashNode *node = new HashNode{block, nullptr, nullptr};
    HashNode *&head = m_hashTable[HashBucket(block->m_fullName)];
    node->next = head;
    if (head)
        head->prev = node;
    head = node;
}

void ldl::RemoveFromHash(ldl_datablock *block)
{
    HashNode *&head = m_hashTable[HashBucket(block->m_fullName)];
    for (HashNode *node = head; node; node = node->next) {
        if (node->block != block)
            continue;
        if (node->prev)
            node->prev->next = node->next;
        else
            head = node->next;
        if (node->next)
            node->next->prev = node->prev;
        delete node;
        return;
    }
}

ldl_datablock *ldl::FindDataBlock(const char *name, ldl_datablock *parent) const
{
    if (!name)
        return nullptr;
    if (parent) {
        for (ldl_datablock *c = parent->m_firstChild; c; c = c->m_nextSibling)
            if (strcasecmp(c->m_shortName, name) == 0)
                return c;
        return nullptr;
    }
    for (HashNode *node = m_hashTable[HashBucket(name)]; node; node = node->next)
        if (strcasecmp(node->block->m_fullName, name) == 0)
            return node->block;
    return nullptr;
}

int ldl::PurgeAll()
{
    for (int bucket = 0; bucket < kHashBuckets; ++bucket) {
        HashNode *node = m_hashTable[bucket];
        while (node) {
            if (node->block->m_parent) {
                node = node->next;
                continue;
            }
            delete node->block;  // takes its subtree out of the table
            node = m_hashTable[bucket];
        }
    }
    return 1;
}

void ldl::DebugWarning(const char *format, ...)
{
    char text[kWarningSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (MessageBox(GetFocus(), text, "Error", kWarningStyle) == kCancel)
        std::exit(1);
}
