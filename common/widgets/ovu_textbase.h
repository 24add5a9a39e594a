// ovu_TextBase: the text every control carries (a virtual base of
// ovu_Control) with how it is drawn: font file, size and styles, colours,
// shadow, underline and placement flags. It owns a buffer of a fixed maximum
// length, set up once and never grown (longer texts are cut), and holds one
// reference on a bitmap font of the UI's font cache, fetched again lazily
// before the next draw after a change of name, size or style. UI thread only.
#pragma once

#include "common/core/ovu_errcode.h"
#include "host/win32_rect.h"

class ovu_BitmapFont;
class ovu_Surface;

class ovu_TextBase {
public:
    static const unsigned long kDefaultMaxLength = 256;
    // The most a layout's maximum length gives: the buffer is allocated,
    // and cleared at every change of text, per control.
    static const unsigned long kLayoutMaxLength = 65536;
    static const int kFontNameLength = 260;
    static const long kDefaultFontSize = 12;
    static const unsigned int kWhite = 0xFFFFFF;
    static const unsigned int kBlack = 0x000000;
    static const unsigned long kDefaultFlags = 0x24;  // centred, vertically centred
    static const unsigned long kFillFlags = 0x41;     // left, word wrap
    static const char kDefaultFontName[];

    // An empty text of the default maximum length.
    ovu_TextBase();
    // The keys of the layout block; the text under textKey (null: "text").
    ovu_TextBase(char *ldlBlock, const char *textKey);
    ovu_TextBase(const char *text, unsigned long maxLength);
    virtual ~ovu_TextBase();
    ovu_TextBase(const ovu_TextBase &) = delete;
    ovu_TextBase &operator=(const ovu_TextBase &) = delete;

    // A maximum length of 0 means 256; 3 when no buffer can be had.
    OVU_ERRCODE InitCommon(const char *text, unsigned long maxLength, const char *fontName, long fontSize,
                           unsigned int color, unsigned int shadowColor, long bold, long italic,
                           long underline, int shadow, unsigned long flags);
    // The same with the default font, colours and flags 0x24.
    OVU_ERRCODE InitCommon(const char *text, unsigned long maxLength);
    // -1 when the layout data has no block of that name.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock, const char *textKey);

    // At most min(maxLength, count) characters; 4 for a null text.
    virtual OVU_ERRCODE SetText(const char *text, unsigned long count);
    // Appends what still fits; 4 for a null text.
    virtual OVU_ERRCODE AppendText(char *text);
    // The text becomes count asterisks, at most the maximum length.
    virtual OVU_ERRCODE SetPasswordText(unsigned long count);
    // Null does nothing; the name is cut at 260 characters.
    virtual void SetTextFont(char *name);
    virtual void SetTextFontSize(long size);
    void SetTextBold(long bold);
    void SetTextItalic(long italic);
    // Exchanges the font reference when a change is pending; 0, or 3 when
    // the cache gives no font (its file is missing): the text then has none
    // and draws nothing, and the fetch is tried again at the next draw.
    OVU_ERRCODE TextReloadFont();

    // Shadow first (1 left, 1 down), then the text; -1 without a font (its
    // file missing).
    OVU_ERRCODE DrawThisText(ovu_Surface *surface, tagRECT *rect);
    // The same with only the first `count` characters of the text: a cell
    // of a list shows what fits its column.
    OVU_ERRCODE DrawThisText(ovu_Surface *surface, tagRECT *rect, unsigned long count);

    // How many characters from the start of the text fit on one line of
    // `width` pixels in its font: its length when it fits whole, 0 without
    // a font.
    unsigned long FittingLength(long width);

    // The n-th delimiter of text (or the last found when fewer), null for none.
    static char *FindNextToken(char *text, char *delimiters, long n);

    const char *GetText() const { return m_text ? m_text : ""; }
    unsigned long GetTextLength() const { return m_length; }
    unsigned long GetMaxLength() const { return m_maxLength; }
    OVU_ERRCODE TextInitError() const { return m_textInitError; }

    unsigned int GetTextColor() const { return m_color; }
    void SetTextColor(unsigned int color) { m_color = color; }
    unsigned int GetTextShadowColor() const { return m_shadowColor; }
    void SetTextShadowColor(unsigned int color) { m_shadowColor = color; }
    int GetTextShadow() const { return m_shadow; }
    void SetTextShadow(int shadow) { m_shadow = shadow; }
    long GetTextUnderline() const { return m_underline; }
    void SetTextUnderline(long underline) { m_underline = underline; }
    ovu_BitmapFont *GetTextFont() const { return m_font; }
    unsigned long *TextFlags() { return &m_flags; }
    const char *GetTextFontName() const { return m_fontName; }
    long GetTextFontSize() const { return m_fontSize; }
    long GetTextBold() const { return m_bold; }
    long GetTextItalic() const { return m_italic; }
    int TextReloadPending() const { return m_reload; }

private:
    void ClearFields();

    char *m_text;
    unsigned long m_maxLength;
    unsigned long m_length;
    ovu_BitmapFont *m_font;
    unsigned long m_flags;
    unsigned int m_shadowColor;
    int m_shadow;
    unsigned int m_color;
    long m_underline;
    int m_reload;
    char m_fontName[kFontNameLength + 1];
    long m_fontSize;
    long m_bold;
    long m_italic;
    OVU_ERRCODE m_textInitError;
};
