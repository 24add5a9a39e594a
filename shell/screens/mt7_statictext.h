// mt7_StaticText: a static text whose background is either copied from the
// same rectangle of a background window or filled with a colour ("usetextbg"
// with "textbgred", "textbggreen", "textbgblue"); it draws no state picture.
// It does not own the background window. UI thread only.
#pragma once

#include "common/widgets/ovu_static.h"

class ovu_Window;

class mt7_StaticText : public ovu_Static {
public:
    mt7_StaticText(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_Window **background);
    mt7_StaticText(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                   char *text, ovu_Window **background, int useTextBackground, unsigned char red,
                   unsigned char green, unsigned char blue);

    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;

    unsigned int GetTextBackgroundColor() const { return m_textBackground; }
    int UsesTextBackground() const { return m_useTextBackground; }

private:
    OVU_ERRCODE DrawSteps(ovu_Surface *surface, long x, long y, tagRECT *rect, bool back,
                          bool text);

    unsigned int m_textBackground = 0;
    ovu_Window **m_backgroundWindow = nullptr;
    int m_useTextBackground = 0;
};
