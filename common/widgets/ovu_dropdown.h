// ovu_DropDown: a control showing the chosen entry, a button at its right,
// and a list box in a floating top-level window that opens below it.
// Choosing an entry closes the window, shows the entry on the control and
// reports action 1. The drop-down owns its button, list box, list window and
// placeholder pane; the entries belong to whoever added them. Main thread
// only.
#pragma once

#include "common/widgets/ovu_listbox.h"

class ovu_Button;
class ovu_Window;

class ovu_DropDown : public ovu_StateControl {
public:
    static const long kDefaultButtonSize = 10;

    ovu_DropDown(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                 void *cookie, int createComponents);
    ovu_DropDown(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                 long buttonSize, long windowSize, ovu_ControlCallback callback, void *cookie,
                 int createComponents);
    ~ovu_DropDown() override;

    // -1 for no such block, 55 when the reader has none.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);
    OVU_ERRCODE InitCommon(long buttonSize, long windowSize);
    // 3 when a part cannot be built.
    OVU_ERRCODE CreateComponents(char *ldlBlock);

    OVU_ERRCODE AddItem(ovu_Item *item);
    OVU_ERRCODE RemoveItem(unsigned long id);
    ovu_Item *GetItem(unsigned long id) const;
    // Returns the previous row; the list's selection is not touched.
    long SetSelectedItem(long row);
    OVU_ERRCODE UpdateSelectedItem(int takeFromList);

    OVU_ERRCODE ShowListBoxWindow(int show);
    OVU_ERRCODE ToggleListBoxWindow();
    OVU_ERRCODE RepositionListBoxWindow();
    virtual OVU_ERRCODE RepositionButton();
    OVU_ERRCODE DrawSelectedItem(ovu_Surface *surface, long x, long y);
    int IsListShown() const;

    ovu_Button *GetButton() const { return m_button; }
    ovu_ListBox *GetListBox() const { return m_listBox; }
    ovu_Window *GetListBoxWindow() const { return m_listWindow; }
    ovu_Static *GetStaticPane() const { return m_staticPane; }
    long GetButtonSize() const { return m_buttonSize; }
    long GetWindowSize() const { return m_windowSize; }
    long GetSelectedItem() const { return m_selectedItem; }
    OVU_ERRCODE SetButtonSize(long size);
    void SetAlwaysPopup(int on) { m_alwaysPopup = on; }

    OVU_ERRCODE Resize(long width, long height) override;
    OVU_ERRCODE Hide() override;
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *event) override;

    static void DropDownButtonActionCallback(ovu_Control *, unsigned long action,
                                             unsigned long data, void *dropDown);
    static void DropDownListBoxActionCallback(ovu_Control *, unsigned long action,
                                              unsigned long data, void *dropDown);

protected:
    // The list window and list box made from their layout blocks; a derived
    // drop-down that builds its components itself (after the constructor)
    // gives its own kinds. Null when they cannot be made.
    virtual ovu_Window *NewListWindow(char *ldlBlock);
    virtual ovu_ListBox *NewListBox(char *ldlBlock);

private:
    void ShowPlaceholder();
    bool CanOpen() const;
    bool InButton(long x, long y) const;
    OVU_ERRCODE CloseIfOpen();
    OVU_ERRCODE CloseFromOutside(ovu_MouseEvent *event, bool press);
    // Sizes the list box and counts its rows a page from that size.
    void FitListBox(long width, long height);
    // Moves the placed list window inside the screen (the control's top at `top`).
    void KeepListOnScreen(long top);

    ovu_Button *m_button;
    ovu_ListBox *m_listBox;
    ovu_Window *m_listWindow;
    ovu_Static *m_staticPane;
    long m_buttonSize;
    long m_windowSize;
    int m_alwaysPopup;
    long m_selectedItem;
};
