/*
 * Draws a still progress bar by reporting which fraction of the length is filled; Idle does no
 * work, so the fill changes only when the value or maximum does.
 */
#include "shell/screens/mt7_progressbar.h"

mt7_ProgressBar::mt7_ProgressBar(OVU_ERRCODE *err, unsigned long id, char *ldlBlock)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr), ovu_ProgressBar(err, id, ldlBlock)
{
}

mt7_ProgressBar::mt7_ProgressBar(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                                 long height)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_ProgressBar(err, id, x, y, width, height)
{
}

OVU_ERRCODE mt7_ProgressBar::Idle()
{
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_ProgressBar::CalculateIntervals(double *start, double *end)
{
    *start = 0.0;
    // Value 25 of maximum 100 gives 0.0 to 0.25. A negative maximum takes the zero branch too.
    long maximum = GetMaxValue();
    *end = maximum > 0 ? static_cast<double>(GetCurValue()) / maximum : 0.0;
    return OVU_ERRCODE_SUCCESS;
}
