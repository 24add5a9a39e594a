// Host font handles of the Win32-style layer. A handle records the creation
// parameters it was asked for; there is no host text drawing behind it (the
// front end draws its text with bitmap fonts), so a handle only has to be
// made, kept and deleted. Any thread; each handle has one owner.
#pragma once

#include "host/win32.h"

struct HFONT__;
typedef HFONT__ *HFONT;
typedef void *HGDIOBJ;

// The parameters as given, the face name cut to 31 characters; null when no
// memory is left.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outputPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, const char *faceName);
// Frees a font handle; FALSE for null.
BOOL DeleteObject(HGDIOBJ object);
// The face name and height a handle was made with (tests and diagnostics);
// FALSE for null.
BOOL mt7_GetFontFace(HFONT font, char *faceName, int size, int *height);
