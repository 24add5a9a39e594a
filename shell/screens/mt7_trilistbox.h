// mt7_triListBox: a list box whose mt7_Item rows show their own selection
// (it draws no highlight), that reports a right press (7) and release (9) on
// a row with the row's index, and a held button (action 1, data 5).
// mt7_DropDown: the UI library's drop-down built from the shell's own list
// window (mt7_Window) and list box (mt7_triListBox). UI thread only.
#pragma once

#include "common/widgets/ovu_dropdown.h"
#include "common/widgets/ovu_listbox.h"

enum : unsigned long {
    MT7_TRILISTBOX_RIGHTDOWN = 7,
    MT7_TRILISTBOX_RIGHTCLICK = 9,
    MT7_TRILISTBOX_HELD = 5,   // data of action 1 while a button is held
};

class mt7_triListBox : public ovu_ListBox {
public:
    mt7_triListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                   ovu_ControlCallback callback, void *cookie);
    mt7_triListBox(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                   ovu_ControlCallback callback, void *cookie);

    OVU_ERRCODE Draw(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE MouseRGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRDropOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseNoChange(ovu_MouseEvent *event) override;
    OVU_ERRCODE SendSelectCallback(OVU_LISTBOX_ACTION action, unsigned long data) override;

private:
    // The row under a press at y (screen-relative to the list), -1 for none.
    long RowAt(ovu_MouseEvent *event) const;
    void MarkRows(ovu_RowList *rows, int selected);
};

class mt7_DropDown : public ovu_DropDown {
public:
    mt7_DropDown(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                 void *cookie);
    mt7_DropDown(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                 long buttonSize, long windowSize, ovu_ControlCallback callback, void *cookie);

protected:
    ovu_Window *NewListWindow(char *ldlBlock) override;
    ovu_ListBox *NewListBox(char *ldlBlock) override;
};
