// ovu_HyperTextBase: a text with its current text attributes and the
// statics (owned, in text order) into which it is cut, one per run of equal
// attributes. This base makes one static of a whole text without reading
// mark-up; boxes that lay text out read the tags. UI thread only.
#pragma once

#include "common/core/ovu_errcode.h"
#include "common/core/tech_wllist.h"
#include "common/widgets/ovu_textbase.h"
#include "host/win32_rect.h"

class ovu_Static;
class ovu_Surface;

class ovu_HyperTextBase {
public:
    static const unsigned long kDefaultMaxLength = 1024;
    static const int kListBlockSize = 20;

    ovu_HyperTextBase(OVU_ERRCODE *err, char *ldlBlock);
    ovu_HyperTextBase(OVU_ERRCODE *err, char *text, unsigned long maxLength);
    virtual ~ovu_HyperTextBase();
    ovu_HyperTextBase(const ovu_HyperTextBase &) = delete;
    ovu_HyperTextBase &operator=(const ovu_HyperTextBase &) = delete;

    // -1 when the layout data has no block of that name.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);
    // A maximum length of 0 means 1024; 3 without memory. Makes no statics.
    OVU_ERRCODE InitCommon(char *text, unsigned long maxLength);

    const char *GetHyperText() const { return m_hypertext ? m_hypertext : ""; }
    unsigned long GetHyperTextLength() const { return m_length; }
    // 4 for null; the statics are rebuilt from the stored text.
    virtual OVU_ERRCODE SetHyperText(const char *text, unsigned long count);
    // 4 for null; statics are added for the new text only.
    virtual OVU_ERRCODE AppendHyperText(const char *text);
    // Null: rebuild from the stored text; empty: nothing; else one static
    // of the whole text (3 when it cannot be made).
    virtual OVU_ERRCODE AddHyperStatics(const char *text);
    void RemoveHyperStatics();

    // A static of the text's first length characters with those attributes,
    // as wide as its text and as high as its font's line skip; null on failure.
    static ovu_Static *CreateHyperStatic(const char *text, unsigned long length, char *fontName, long size,
                                         long bold, long italic, unsigned int color, long underline,
                                         int shadow, unsigned int shadowColor, unsigned long flags);
    static void DestroyHyperStatic(ovu_Static *s);

    // Every static at its place moved by (rect.left + dx, rect.top + dy),
    // clipped to rect; shadows first.
    OVU_ERRCODE DrawThisHyperText(ovu_Surface *surface, tagRECT *rect, long dx, long dy);

    const tech_WLList<ovu_Static *> *Statics() const { return m_statics; }

protected:
    OVU_ERRCODE AddStatic(const char *text, unsigned long length, ovu_Static **made);

    char *m_hypertext = nullptr;
    unsigned long m_maxLength = 0;
    unsigned long m_length = 0;
    tech_WLList<ovu_Static *> *m_statics = nullptr;
    char m_fontName[ovu_TextBase::kFontNameLength + 1] = {};
    long m_fontSize = 0;
    long m_bold = 0;
    long m_italic = 0;
    unsigned int m_color = 0;
    long m_underline = 0;
    int m_shadow = 0;
    unsigned int m_shadowColor = 0;
    unsigned long m_flags = 0;
};
