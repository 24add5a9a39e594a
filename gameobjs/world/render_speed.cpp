/*
 * Keeps the fastest drawing time; the first measurement always replaces the initial zero.
 */
#include "gameobjs/world/render_speed.h"

void Render_Speed::Add(double microseconds)
{
    if (drawings == 0 || microseconds < best)
        best = microseconds;
    ++drawings;
}
