// ovu_Static: the simplest control, a line of text over its state picture
// that the mouse passes through (it is blind and redraws only on update).
// Tool tips and text boxes are built from statics. Main thread only.
#pragma once

#include "common/core/ovu_control.h"

class ovu_Static : public ovu_Control {
public:
    ovu_Static(int mostDerived, OVU_ERRCODE *err, unsigned long id, char *ldlBlock);
    ovu_Static(int mostDerived, OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
               long height, const char *text, unsigned long maxLength);
};
