// mt7_ProgressBar: a plain progress bar filled from its start to value /
// maximum of its length; it never animates. UI thread only (the load screen
// derived from it may draw from its own thread while the UI loop is held).
#pragma once

#include "common/widgets/ovu_progressbar.h"

class mt7_ProgressBar : public ovu_ProgressBar {
public:
    mt7_ProgressBar(OVU_ERRCODE *err, unsigned long id, char *ldlBlock);
    mt7_ProgressBar(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height);

    OVU_ERRCODE Idle() override;
    // A maximum of 0 gives an empty bar.
    OVU_ERRCODE CalculateIntervals(double *start, double *end) override;
};
