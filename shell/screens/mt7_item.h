// mt7_Item: a list row that shows its own selection (state image group 1
// when selected, 0 otherwise) and ignores presses, so they reach the list
// that holds it. UI thread only.
#pragma once

#include "common/core/ovu_control.h"

class mt7_Item : public ovu_Item {
public:
    mt7_Item(OVU_ERRCODE *err, unsigned long id, char *ldlBlock);
    mt7_Item(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height);

    // The previous value.
    int SetSelected(int selected);
    int IsSelected() const { return m_selected; }

    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *) override { return OVU_ERRCODE_SUCCESS; }
    OVU_ERRCODE MouseLGrabOutside(ovu_MouseEvent *) override { return OVU_ERRCODE_SUCCESS; }
    OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *) override { return OVU_ERRCODE_SUCCESS; }
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *) override { return OVU_ERRCODE_SUCCESS; }
    OVU_ERRCODE MouseRGrabInside(ovu_MouseEvent *) override { return OVU_ERRCODE_SUCCESS; }
    OVU_ERRCODE MouseRGrabOutside(ovu_MouseEvent *) override { return OVU_ERRCODE_SUCCESS; }
    OVU_ERRCODE MouseRDropInside(ovu_MouseEvent *) override { return OVU_ERRCODE_SUCCESS; }
    OVU_ERRCODE MouseRDropOutside(ovu_MouseEvent *) override { return OVU_ERRCODE_SUCCESS; }

protected:
    long StateImageGroup() const override { return m_selected ? 1 : 0; }

private:
    int m_selected = 0;
};
