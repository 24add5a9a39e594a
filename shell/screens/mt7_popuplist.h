// mt7_PopUpList: a list of mt7_Items in a pane, with up and down arrow
// buttons ("<block>.uparrow", ".downarrow") shown when the items do not fit
// the display height; a click selects a row (action 1 with its index), a
// click on the selected row clears the selection unless force select is on.
// The list sizes itself (and its window) to its items. UI thread only.
#pragma once

#include "common/core/ovu_control.h"

class mt7_Item;
class ovu_Button;
class ovu_Static;

enum MT7_POPUPLIST_ACTION : unsigned long {
    MT7_POPUPLIST_ACTION_OVER = 0,
    MT7_POPUPLIST_ACTION_SELECT = 1,
};

class mt7_PopUpList : public ovu_Control {
public:
    mt7_PopUpList(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                  void *cookie);
    mt7_PopUpList(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                  ovu_ControlCallback callback, void *cookie);
    ~mt7_PopUpList() override;

    OVU_ERRCODE Resize(long width, long height) override;
    OVU_ERRCODE Show() override;
    OVU_ERRCODE Draw(ovu_Surface *surface, long x, long y) override;
    OVU_ERRCODE PreChildrenCallback(ovu_MouseEvent *) override { return OVU_ERRCODE_SUCCESS; }
    // A wheel turn over the list moves its rows a step, as its arrows do.
    OVU_ERRCODE PostChildrenCallback(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseMoveOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseMoveInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *event) override;

    virtual OVU_ERRCODE AddItem(mt7_Item *item);
    virtual OVU_ERRCODE InsertItem(mt7_Item *item, long index);
    virtual OVU_ERRCODE RemoveItem(unsigned long id);
    virtual long SendSelectCallback(MT7_POPUPLIST_ACTION action, unsigned long data);
    virtual OVU_ERRCODE RepositionArrows();
    virtual OVU_ERRCODE RepositionItems();

    OVU_ERRCODE RemoveItems(int destroy);
    OVU_ERRCODE RemoveItemByIndex(long index);
    mt7_Item *GetItemByIndex(long index) const;
    mt7_Item *GetItem(unsigned long id) const;
    long NumItems() const;
    int IsItem(ovu_Region *region) const;
    ovu_Static *GetPane() const { return m_pane; }
    ovu_Button *GetUpArrow() const { return m_up; }
    ovu_Button *GetDownArrow() const { return m_down; }

    OVU_ERRCODE SelectItem(long index);
    OVU_ERRCODE SelectItem(mt7_Item *item);
    OVU_ERRCODE DeselectItem(long index);
    OVU_ERRCODE DeselectItem(mt7_Item *item);
    mt7_Item *GetSelectedItem() const;
    long GetSelectedItemIndex() const { return m_selection; }
    int SetForceSelect(int force);
    int IsForceSelect() const { return m_forceSelect; }
    long GetDispMinY() const { return m_dispMinY; }
    long GetDispMaxY() const { return m_dispMaxY; }
    long GetDispMaxHeight() const { return m_dispMaxHeight; }
    long VisibleCount() const { return m_visibleCount; }
    long PaneHeight() const { return m_paneHeight; }
    long FirstVisible() const { return m_firstVisible; }
    int ArrowsShown() const { return m_arrowsShown; }

private:
    OVU_ERRCODE CreateParts(char *ldlBlock);
    // The arrow of the sub-block `word`, added as a child, or none without
    // that block; 3 when the block is there and the arrow cannot be built.
    OVU_ERRCODE MakeArrow(char *ldlBlock, const char *word, ovu_Button **arrow);
    void ReadLayout(char *ldlBlock);
    OVU_ERRCODE CalculateDimensions();
    void Recalculate();
    OVU_ERRCODE Adopt(mt7_Item *item, OVU_ERRCODE added);
    long IndexOf(const ovu_Region *region) const;
    long UpHeight() const;
    long DownHeight() const;
    static void ArrowCallback(ovu_Control *arrow, unsigned long action, unsigned long data,
                              void *list);

    ovu_Static *m_pane = nullptr;
    ovu_Button *m_up = nullptr;
    ovu_Button *m_down = nullptr;
    int m_forceSelect = 0;
    long m_itemWidth = 0;
    long m_itemHeight = 0;
    long m_visibleCount = 0;
    long m_paneHeight = 0;
    long m_totalHeight = 0;
    long m_firstVisible = 0;
    long m_previousSelection = -1;
    long m_selection = -1;
    int m_arrowsShown = 0;
    int m_selecting = 0;
    long m_inflateX = 0;
    long m_inflateY = 0;
    long m_dispMaxHeight = -1;
    long m_dispMinY = -1;
    long m_dispMaxY = -1;
};
