/*
 * Keeps a control's text in one zero-filled heap buffer with a fixed limit. The constructors lead
 * to InitCommon, directly or through the layout lookup, and store its result for TextInitError.
 * After that SetText and AppendText change the content within the limit and measure the length
 * anew.
 */
#include "common/ovu_textbase.h"

#include <cstdlib>
#include <cstring>

#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {
const char kDefaultTextKey[] = "text";
const char kMaxLengthKey[] = "maxlength";
}  // namespace

ovu_TextBase::ovu_TextBase() : m_text(nullptr), m_maxLength(0), m_length(0), m_textInitError(0)
{
    m_textInitError = InitCommon("", 0);
}

ovu_TextBase::ovu_TextBase(char *ldlBlock, const char *textKey)
    : m_text(nullptr), m_maxLength(0), m_length(0), m_textInitError(0)
{
    m_textInitError = InitCommonLdl(ldlBlock, textKey);
}

ovu_TextBase::ovu_TextBase(const char *text, unsigned long maxLength)
    : m_text(nullptr), m_maxLength(0), m_length(0), m_textInitError(0)
{
    m_textInitError = InitCommon(text, maxLength);
}

ovu_TextBase::~ovu_TextBase()
{
    std::free(m_text);
}

OVU_ERRCODE ovu_TextBase::InitCommon(const char *text, unsigned long maxLength)
{
    // Frees the earlier buffer, so a second set-up is possible. The extra byte allocated below
    // holds the terminator of a text of full length.
    std::free(m_text);
    m_length = 0;
    m_maxLength = maxLength ? maxLength : kDefaultMaxLength;
    m_text = static_cast<char *>(std::calloc(m_maxLength + 1, 1));
    if (!m_text) {
        m_maxLength = 0;
        return OVU_ERRCODE_NOMEMORY;
    }
    // During construction this runs the class's own SetText, not an override in a derived class.
    if (text)
        SetText(text, m_maxLength);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TextBase::InitCommonLdl(char *ldlBlock, const char *textKey)
{
    if (!ovu_Ldl::IsValid(ldlBlock)) {
        // An unknown block still leaves an empty text with a working buffer, though the result is
        // a refusal.
        InitCommon("", 0);
        return OVU_ERRCODE_REFUSED;
    }
    ldl_datablock *block = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    long maxLength = block->GetInt(kMaxLengthKey);
    const char *text = block->GetString(textKey ? textKey : kDefaultTextKey);
    return InitCommon(text ? text : "", maxLength > 0 ? static_cast<unsigned long>(maxLength) : 0);
}

OVU_ERRCODE ovu_TextBase::SetText(const char *text, unsigned long count)
{
    if (!text)
        return OVU_ERRCODE_BADARGUMENT;
    if (!m_text)
        return OVU_ERRCODE_NOMEMORY;
    unsigned long limit = count < m_maxLength ? count : m_maxLength;
    // The whole buffer is cleared first, and at most m_maxLength bytes are copied, so the last
    // byte remains 0. The text must not point into m_text, which is wiped before the copy.
    std::memset(m_text, 0, m_maxLength + 1);
    std::strncpy(m_text, text, limit);
    m_length = std::strlen(m_text);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TextBase::AppendText(char *text)
{
    if (!text)
        return OVU_ERRCODE_BADARGUMENT;
    if (!m_text)
        return OVU_ERRCODE_NOMEMORY;
    // With a limit of 256 and 250 characters stored, at most 6 more are taken; strncat adds the
    // terminator.
    std::strncat(m_text, text, m_maxLength - m_length);
    m_length = std::strlen(m_text);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TextBase::DrawThisText(ovu_Surface *, tagRECT *)
{
    return OVU_ERRCODE_SUCCESS;
}
