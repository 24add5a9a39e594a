// Blocks and attributes of the layout reader: typed reads, edits and the
// copying of templates. File reading is in ldl_reader.cpp, writing in
// ldl_writer.cpp.
#include "ldl/ldl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "ldl/ldl_local.h"

// ---- ldl_attribute ----------------------------------------------------------

ldl_attribute::ldl_attribute(const char *name, LDL_ATTRIBUTE_TYPE type)
    : m_next(nullptr), m_name(), m_type(type), m_value()
{
    ldl_local::CopyBounded(m_name, name, sizeof m_name);
}

ldl_attribute::~ldl_attribute()
{
    // Only a string value owns heap memory. The other kinds share the same union storage, so
    // freeing under their type codes would treat a number as a pointer.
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

void ldl_attribute::SetValue(const tagRECT &value)
{
    m_value.r = value;
}

bool ldl_attribute::SetValue(const char *value)
{
    // Null is stored as an empty string. The copy is made before the old value is freed, so a
    // failure keeps the old value and the argument may even be this attribute's own string. A new
    // attribute's union starts zeroed, which makes the first free harmless.
    char *copy = strdup(value ? value : "");
    if (!copy)
        return false;
    std::free(m_value.s);
    m_value.s = copy;
    return true;
}

bool ldl_attribute::CopyValue(const ldl_attribute &other)
{
    // This attribute's type picks the union member to read from the other one, so both must have
    // the same type; CopyAttribute checks that before it calls.
    switch (m_type) {
    case LDL_ATTRIBUTE_STRING:
        return SetValue(other.m_value.s);
    case LDL_ATTRIBUTE_DOUBLE:
        m_value.d = other.m_value.d;
        return true;
    case LDL_ATTRIBUTE_RECT:
        m_value.r = other.m_value.r;
        return true;
    case LDL_ATTRIBUTE_BOOL:
        m_value.b = other.m_value.b;
        return true;
    default:
        m_value.i = other.m_value.i;
        return true;
    }
}

int ldl_attribute::CompareValues(const ldl_attribute *other) const
{
    if (!other)
        return 0;
    switch (m_type) {
    case LDL_ATTRIBUTE_INT:
        return m_value.i == other->m_value.i;
    case LDL_ATTRIBUTE_BOOL:
        return m_value.b == other->m_value.b;
    case LDL_ATTRIBUTE_DOUBLE:
        return m_value.d == other->m_value.d;
    case LDL_ATTRIBUTE_STRING:
        // The other value is about to be followed as a pointer, so it must really be a string.
        if (other->m_type != LDL_ATTRIBUTE_STRING)
            return 0;
        return strcasecmp(m_value.s ? m_value.s : "", other->m_value.s ? other->m_value.s : "") == 0;
    default:
        return 0;  // rects are always written out
    }
}

// ---- ldl_datablock ----------------------------------------------------------

ldl_datablock::ldl_datablock(ldl *owner, const char *name, const char *templates, ldl_datablock *enclosing)
    : m_shortName(), m_fullName(), m_templateNames(nullptr), m_file(owner->GetCurrentFilePointer()),
      m_isTemplate(0), m_templateBlocks(nullptr), m_owner(owner), m_nextSibling(nullptr),
      m_prevSibling(nullptr), m_firstChild(nullptr), m_parent(nullptr), m_firstAttribute(nullptr),
      m_serial(owner->m_nextSerial++)
{
    if (!name)
        name = "";
    if (enclosing) {
        // Room for the longest case: a 255-character full name, the dot, a 255-character name and
        // the terminator make 512.
        char joined[2 * kFullNameSize];
        std::snprintf(joined, sizeof joined, "%s.%s", enclosing->m_fullName, name);
        ldl_local::CopyBounded(m_fullName, joined, sizeof m_fullName);
    } else {
        ldl_local::CopyBounded(m_fullName, name, sizeof m_fullName);
    }

    // Leading parts of a dotted name are enclosing blocks: found or created.
    ldl_datablock *parent = enclosing;
    const char *part = name;
    // For "escape.bkgnd.sound" at top level this finds or makes "escape", then "bkgnd" inside it,
    // and leaves "sound" as the short name. The blocks made here get names without dots, so the
    // nested constructor call does not enter this loop.
    for (const char *dot = std::strchr(part, '.'); dot; dot = std::strchr(part, '.')) {
        char leading[kFullNameSize];
        // The size counts the terminator: for "escape." the dot is 6 characters in, so 7 bytes are
        // allowed, within the limit of the buffer.
        ldl_local::CopyBounded(leading, part, std::min<size_t>(sizeof leading, size_t(dot - part) + 1));
        ldl_datablock *found = owner->FindDataBlock(leading, parent);
        if (!found)
            found = new ldl_datablock(owner, leading, nullptr, parent);
        parent = found;
        part = dot + 1;
    }
    ldl_local::CopyBounded(m_shortName, part, sizeof m_shortName);
    // The parent must be set before templates are copied, because IsWithin climbs the parent links
    // to refuse an enclosing block as a template.
    LinkIntoParent(parent);
    if (templates && EnsureTemplateLists()) {
        AppendTemplateNames(templates);
        CopyAllTemplates();
    }
    // Entered last, so children copied from templates are already in the table when their parent
    // gets there.
    owner->AddDataToHashTable(this);
}

ldl_datablock::ldl_datablock(ldl *owner, ldl_datablock *parent, ldl_datablock *source)
    : m_shortName(), m_fullName(), m_templateNames(nullptr), m_file(parent->m_file), m_isTemplate(0),
      m_templateBlocks(nullptr), m_owner(owner), m_nextSibling(nullptr), m_prevSibling(nullptr),
      m_firstChild(nullptr), m_parent(nullptr), m_firstAttribute(nullptr), m_serial(owner->m_nextSerial++)
{
    ldl_local::CopyBounded(m_shortName, source->m_shortName, sizeof m_shortName);
    char joined[2 * kFullNameSize];
    // The full name follows the new parent, not the template: the child "label" of a template
    // copied into "menu.ok" becomes "menu.ok.label".
    std::snprintf(joined, sizeof joined, "%s.%s", parent->m_fullName, source->m_shortName);
    ldl_local::CopyBounded(m_fullName, joined, sizeof m_fullName);
    LinkIntoParent(parent);
    if (EnsureTemplateLists()) {
        // Each block frees its own names, so they are duplicated rather than shared. They are not
        // looked up again here; the contents come from the source block itself, which the next
        // step copies along with its children.
        if (source->m_templateNames)
            for (NameList::Link *l = source->m_templateNames->GetHead(); l; l = l->next)
                if (char *copy = strdup(l->element))
                    m_templateNames->AddTail(copy);
        CopyDataBlock(source);
    }
    owner->AddDataToHashTable(this);
}

ldl_datablock::~ldl_datablock()
{
    while (m_firstAttribute) {
        ldl_attribute *next = m_firstAttribute->m_next;
        delete m_firstAttribute;
        m_firstAttribute = next;
    }
    // Each child's destructor calls UnlinkFromParent, which moves m_firstChild on to the next
    // sibling; that is what ends this loop.
    while (m_firstChild)
        delete m_firstChild;  // unlinks itself
    if (m_templateNames) {
        for (NameList::Link *l = m_templateNames->GetHead(); l; l = l->next)
            std::free(l->element);
        delete m_templateNames;
    }
    // Only the list goes; the blocks it points to are not owned by it.
    delete m_templateBlocks;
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
    // Overwrites the child's links without looking at them, so the child must not be in another
    // block's list. It goes to the end, which keeps children in the order they were added.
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
    // A block with a previous sibling is bypassed there; a first child hands its place to the next
    // sibling. A top-level block has neither parent nor siblings, so nothing but its own links is
    // touched.
    if (m_prevSibling)
        m_prevSibling->m_nextSibling = m_nextSibling;
    else if (m_parent && m_parent->m_firstChild == this)
        m_parent->m_firstChild = m_nextSibling;
    if (m_nextSibling)
        m_nextSibling->m_prevSibling = m_prevSibling;
    m_parent = nullptr;
    m_nextSibling = m_prevSibling = nullptr;
}

// ---- reading keys -----------------------------------------------------------

ldl_attribute *ldl_datablock::GetAttribute(const char *key) const
{
    if (!key)
        return nullptr;
    for (ldl_attribute *a = m_firstAttribute; a; a = a->m_next)
        if (strcasecmp(a->m_name, key) == 0)
            return a;
    return nullptr;
}

ldl_attribute *ldl_datablock::GetLastAttribute() const
{
    ldl_attribute *a = m_firstAttribute;
    while (a && a->m_next)
        a = a->m_next;
    return a;
}

int ldl_datablock::AttributeNameTaken(const char *key) const
{
    return GetAttribute(key) ? 1 : 0;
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
    if (a->m_type == LDL_ATTRIBUTE_DOUBLE) {
        // Rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
        double rounded = std::floor(a->m_value.d + 0.5);
        // Converting a double outside the int32_t range is undefined, so such values are clamped
        // to the nearer end. The test is written as a negated range check because NaN fails both
        // comparisons; it then ends up as INT32_MIN.
        if (!(rounded >= INT32_MIN && rounded <= INT32_MAX))  // also NaN
            return rounded > 0 ? INT32_MAX : INT32_MIN;
        return static_cast<int32_t>(rounded);
    }
    return 0;
}

double ldl_datablock::GetDouble(const char *key) const
{
    ldl_attribute *a = GetAttribute(key);
    // Nothing is converted here: an int attribute reads as 0.0, although GetInt does accept a
    // double.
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
    // The pointer is the attribute's own storage: the caller must not free it, and it goes stale
    // once the value is set again or the block is destroyed.
    return a && a->m_type == LDL_ATTRIBUTE_STRING ? a->m_value.s : nullptr;
}

tagRECT ldl_datablock::GetRect(const char *left, const char *top, const char *right, const char *bottom) const
{
    ldl_attribute *a = GetAttribute(left);
    if (a && a->m_type == LDL_ATTRIBUTE_RECT)
        return a->m_value.r;
    tagRECT r;
    // Each side goes through GetInt, so a double is rounded (10.6 gives 11) and a missing side
    // becomes 0.
    r.left = GetInt(left);
    r.top = GetInt(top);
    r.right = GetInt(right);
    r.bottom = GetInt(bottom);
    return r;
}

tagPOINT ldl_datablock::GetPoint(const char *x, const char *y) const
{
    tagPOINT p;
    p.x = GetInt(x);
    p.y = GetInt(y);
    return p;
}

// ---- adding and setting -----------------------------------------------------

// The attribute of that name when its type matches (null and a report when
// it does not), else a new one appended at the end of the list.
ldl_attribute *ldl_datablock::AddTyped(const char *key, LDL_ATTRIBUTE_TYPE type)
{
    if (!key)
        return nullptr;
    ldl_attribute *a = GetAttribute(key);
    if (a) {
        if (a->m_type == type)
            return a;
        ldl::DebugWarning("Error line #%d\n\nAttribute type doesn't match template data.", m_owner->m_lineNumber);
        return nullptr;
    }
    a = new (std::nothrow) ldl_attribute(key, type);
    if (!a) {
        ldl::DebugWarning("Couldn't new attribute '%s'!", key);
        return nullptr;
    }
    // Walking the address of each link lets an empty list and a filled one be handled alike: the
    // new attribute is stored in whichever link holds null.
    ldl_attribute **tail = &m_firstAttribute;
    while (*tail)
        tail = &(*tail)->m_next;
    *tail = a;
    return a;
}

int ldl_datablock::AddAttribute(const char *key, int32_t value)
{
    // The AddAttribute overloads differ in the type code they ask for. AddTyped also returns an
    // existing attribute of that type, so adding a name twice replaces its value and keeps its
    // place in the list.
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

int ldl_datablock::AddAttribute(const char *key, const tagRECT &value)
{
    ldl_attribute *a = AddTyped(key, LDL_ATTRIBUTE_RECT);
    if (!a)
        return 0;
    a->SetValue(value);
    return 1;
}

ldl_attribute *ldl_datablock::FindForSet(const char *key)
{
    ldl_attribute *a = GetAttribute(key);
    if (!a)
        ldl::DebugWarning("Error -\n\nCannot set attribute value '%s' .. attribute not found", key ? key : "");
    return a;
}

// A value of another kind than the attribute's is refused: storing it would
// leave the attribute's type code describing a value it does not hold.
int ldl_datablock::SetValue(const char *key, int32_t value)
{
    // A missing attribute is reported by FindForSet, while a value of the wrong kind is refused
    // without a report.
    ldl_attribute *a = FindForSet(key);
    if (!a || (a->m_type != LDL_ATTRIBUTE_INT && a->m_type != LDL_ATTRIBUTE_BOOL))
        return 0;
    // The attribute's type, not the argument's, selects the union member written: 5 set on a bool
    // attribute is stored as true.
    if (a->m_type == LDL_ATTRIBUTE_BOOL)
        a->SetValue(value != 0);
    else
        a->SetValue(value);
    return 1;
}

int ldl_datablock::SetValue(const char *key, bool value)
{
    ldl_attribute *a = FindForSet(key);
    if (!a || (a->m_type != LDL_ATTRIBUTE_INT && a->m_type != LDL_ATTRIBUTE_BOOL))
        return 0;
    // The reverse conversion: true set on an int attribute is stored as 1.
    if (a->m_type == LDL_ATTRIBUTE_BOOL)
        a->SetValue(value);
    else
        a->SetValue(int32_t(value ? 1 : 0));
    return 1;
}

int ldl_datablock::SetValue(const char *key, double value)
{
    ldl_attribute *a = FindForSet(key);
    // Only a double is accepted, so an integer argument, which selects the int32_t overload, does
    // not change a double attribute.
    if (!a || a->m_type != LDL_ATTRIBUTE_DOUBLE)
        return 0;
    a->SetValue(value);
    return 1;
}

int ldl_datablock::SetValue(const char *key, const char *value)
{
    ldl_attribute *a = FindForSet(key);
    if (!a || a->m_type != LDL_ATTRIBUTE_STRING)
        return 0;
    return a->SetValue(value) ? 1 : 0;
}

int ldl_datablock::SetValue(const char *key, const tagRECT &value)
{
    ldl_attribute *a = FindForSet(key);
    if (!a || a->m_type != LDL_ATTRIBUTE_RECT)
        return 0;
    a->SetValue(value);
    return 1;
}

// ---- templates --------------------------------------------------------------

bool ldl_datablock::EnsureTemplateLists()
{
    // Lists are made on first use and kept, so repeated calls are cheap. This has to succeed
    // before AppendTemplateNames or CopyAllTemplates runs, as both use m_templateNames without a
    // check.
    if (!m_templateNames)
        m_templateNames = new (std::nothrow) NameList;
    if (!m_templateBlocks)
        m_templateBlocks = new (std::nothrow) BlockList;
    if (m_templateNames && m_templateBlocks)
        return true;
    ldl::DebugWarning("Error -  Out of memory!");
    return false;
}

// A name already listed is not listed again: a block that is rewritten and
// read back repeats the names its copied children carry, and the list (and
// the header written from it) must not grow with every round.
bool ldl_datablock::HasTemplateName(const char *name, size_t length) const
{
    // The lengths are compared first because strncasecmp looks at only `length` characters;
    // otherwise "but" would count as listed once "button" is.
    for (NameList::Link *l = m_templateNames->GetHead(); l; l = l->next)
        if (std::strlen(l->element) == length && strncasecmp(l->element, name, length) == 0)
            return true;
    return false;
}

void ldl_datablock::AppendTemplateNames(const char *templates)
{
    const char *p = templates;
    while (*p) {
        // "base::Button:BASE" adds "base" and "Button": the empty part is skipped and the last one
        // repeats a listed name in another case.
        const char *end = std::strchr(p, ':');
        size_t n = end ? size_t(end - p) : std::strlen(p);
        if (n > 0 && !HasTemplateName(p, n)) {
            char *name = strndup(p, n);
            // The list holds the name only if AddTail succeeded; otherwise the duplicate has to be
            // freed here.
            if (name && !m_templateNames->AddTail(name))
                std::free(name);
        }
        p += n;
        if (*p == ':')
            ++p;
    }
}

// From the last name to the first, so the first template named wins.
void ldl_datablock::CopyAllTemplates()
{
    // Each copy overwrites what the one before left. With "A:B", B is copied first and A second,
    // so an attribute both hold with the same type ends with A's value.
    for (NameList::Link *l = m_templateNames->GetTail(); l; l = l->prev)
        CopyDataBlock(l->element);
}

void ldl_datablock::AddFormat(const char *templates)
{
    if (!templates || !EnsureTemplateLists())
        return;
    // Every listed template is copied over the block's present contents, so an attribute edited
    // earlier takes the template's value again when the names and types match.
    AppendTemplateNames(templates);
    CopyAllTemplates();
}

int ldl_datablock::CopyDataBlock(const char *templateName)
{
    // Looked up by full name from the top level, whatever block is asking.
    ldl_datablock *source = m_owner->FindDataBlock(templateName, nullptr);
    if (!source) {
        ldl::DebugWarning("Error -\n\n'%s' template data block not found - line %d.", templateName,
                          m_owner->m_lineNumber);
        return 0;
    }
    if (source == this)
        return 0;  // a block never copies itself
    return CopyDataBlock(source);
}

// Whether this block lies inside `block` (or is it).
bool ldl_datablock::IsWithin(const ldl_datablock *block) const
{
    // Climbs from this block to the top level, so the cost grows with nesting depth only.
    for (const ldl_datablock *b = this; b; b = b->m_parent)
        if (b == block)
            return true;
    return false;
}

int ldl_datablock::CopyDataBlock(ldl_datablock *source)
{
    if (!source || source == this)
        return 0;
    // Copying an enclosing block into one of its own children would copy
    // the copy again without end.
    if (IsWithin(source)) {
        ldl::DebugWarning("Error line %d -\n\nBlock '%s' cannot take its enclosing block '%s' as a template.",
                          m_owner->m_lineNumber, m_fullName, source->m_fullName);
        return 0;
    }
    // A block whose template lists were never made, such as a plain child merged by CopyChildren,
    // still takes the contents but keeps no record of the source. AttributeWanted then treats all
    // its attributes as its own.
    if (m_templateBlocks)
        m_templateBlocks->AddTail(source);
    source->m_isTemplate = 1;
    // An attribute that cannot be copied is reported and passed over; the others still follow, and
    // the result returned depends on the children alone.
    for (ldl_attribute *a = source->m_firstAttribute; a; a = a->m_next)
        CopyAttribute(a);
    return CopyChildren(source);
}

int ldl_datablock::CopyAttribute(const ldl_attribute *source)
{
    ldl_attribute *mine = GetAttribute(source->m_name);
    if (mine) {
        // The existing type wins: the template's value is dropped rather than changing what kind
        // of value the block's readers find.
        if (mine->m_type != source->m_type) {
            ldl::DebugWarning("Error line #%d\n\nAttribute '%s' type doesn't match template attribute type.",
                              m_owner->m_lineNumber, source->m_name);
            return 0;
        }
        return mine->CopyValue(*source) ? 1 : 0;
    }
    ldl_attribute *copy = new (std::nothrow) ldl_attribute(source->m_name, LDL_ATTRIBUTE_TYPE(source->m_type));
    if (!copy || !copy->CopyValue(*source)) {
        // Covers both failures: deleting null does nothing, and an attribute whose string copy
        // failed still holds a null pointer.
        delete copy;
        ldl::DebugWarning("Error - \n\nCan't new a copy of attribute \"%s\"", source->m_name);
        return 0;
    }
    ldl_attribute **tail = &m_firstAttribute;
    while (*tail)
        tail = &(*tail)->m_next;
    *tail = copy;
    return 1;
}

int ldl_datablock::CopyChildren(ldl_datablock *source)
{
    for (ldl_datablock *child = source->m_firstChild; child; child = child->m_nextSibling) {
        // Children are matched by short name. One already present is merged recursively, keeping
        // attributes the template lacks; one that is missing is built by the copying constructor,
        // which comes back here for its own children.
        ldl_datablock *mine = m_owner->FindDataBlock(child->m_shortName, this);
        if (mine) {
            mine->CopyDataBlock(child);
            continue;
        }
        // Counts both names and the dot; 255 characters still leave room for the terminator in 256
        // bytes, and 256 are refused. Without this check the constructor would have to cut the
        // full name to fit. Stopping here leaves the remaining children uncopied.
        if (std::strlen(m_fullName) + 1 + std::strlen(child->m_shortName) >= sizeof m_fullName) {
            ldl::DebugWarning("Error line %d -\n\nThe full name of '%s.%s' is longer than %d characters.",
                              m_owner->m_lineNumber, m_fullName, child->m_shortName, kFullNameSize - 1);
            return 0;
        }
        // The pointer need not be kept: the constructor links the block into this one, whose
        // destructor deletes it.
        if (!new (std::nothrow) ldl_datablock(m_owner, this, child))
            return 0;
    }
    return 1;
}

// ---- comparison with templates ----------------------------------------------

int ldl_datablock::AttributeInDataBlock(const ldl_attribute *attribute, const ldl_datablock *block) const
{
    if (!attribute)
        return 0;
    // The comparison follows the type of `attribute`, not that of the one found.
    const ldl_attribute *other = (block ? block : this)->GetAttribute(attribute->m_name);
    return other ? attribute->CompareValues(other) : 0;
}

bool ldl_datablock::DataBlockIsTemplate(const BlockList *templates) const
{
    if (!m_firstAttribute || m_firstChild || !templates)
        return false;
    // Different attributes may be matched by different templates; one without any match settles
    // the answer. A rect attribute always does, since CompareValues never calls rects equal.
    for (const ldl_attribute *a = m_firstAttribute; a; a = a->m_next) {
        bool matched = false;
        for (BlockList::Link *l = templates->GetHead(); l && !matched; l = l->next)
            matched = AttributeInDataBlock(a, l->element) != 0;
        if (!matched)
            return false;
    }
    return true;
}

// Written unless the first template block holding the name has an equal value.
bool ldl_datablock::AttributeWanted(const ldl_attribute *attribute) const
{
    // With no templates recorded there is nothing a value could be taken from on reading back, so
    // it must be written.
    if (!m_templateBlocks)
        return true;
    for (BlockList::Link *l = m_templateBlocks->GetHead(); l; l = l->next) {
        const ldl_attribute *other = l->element->GetAttribute(attribute->m_name);
        if (other)
            return attribute->CompareValues(other) == 0;
    }
    return true;
}
