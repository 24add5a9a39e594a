// ovu_TextBase: the text every control carries (a virtual base of
// ovu_Control). It owns a buffer of a fixed maximum length that is set up
// once and never grows: longer texts are cut. The glyphs are drawn by the
// widget library's bitmap fonts; until those are part of the library
// DrawThisText keeps the text but draws nothing. Main thread only.
#pragma once

#include "common/ovu_errcode.h"
#include "host/win32_rect.h"

class ovu_Surface;

class ovu_TextBase {
public:
    static const unsigned long kDefaultMaxLength = 256;

    // An empty text of the default maximum length.
    ovu_TextBase();
    // The text under textKey (null: "text") and "maxlength" of the layout block.
    ovu_TextBase(char *ldlBlock, const char *textKey);
    ovu_TextBase(const char *text, unsigned long maxLength);
    virtual ~ovu_TextBase();
    ovu_TextBase(const ovu_TextBase &) = delete;
    ovu_TextBase &operator=(const ovu_TextBase &) = delete;

    // A maximum length of 0 means 256; 3 when no buffer can be had.
    OVU_ERRCODE InitCommon(const char *text, unsigned long maxLength);
    // -1 when the layout data has no block of that name.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock, const char *textKey);

    // At most min(maxLength, count) characters; 4 for a null text.
    virtual OVU_ERRCODE SetText(const char *text, unsigned long count);
    // Appends what still fits; 4 for a null text.
    virtual OVU_ERRCODE AppendText(char *text);

    OVU_ERRCODE DrawThisText(ovu_Surface *surface, tagRECT *rect);

    const char *GetText() const { return m_text ? m_text : ""; }
    unsigned long GetTextLength() const { return m_length; }
    unsigned long GetMaxLength() const { return m_maxLength; }
    OVU_ERRCODE TextInitError() const { return m_textInitError; }

private:
    char *m_text;
    unsigned long m_maxLength;
    unsigned long m_length;
    OVU_ERRCODE m_textInitError;
};
