// ovu_ListBox: the scrolling list of rows and columns. Items (ovu_Item) are
// children of the list's pane: an item's face is column 0, its children the
// cells of columns 1, 2, ... A header of headings stands above, a vertical
// ranger right of it and a horizontal ranger below. The list owns its pane,
// header, rangers and selection lists, never its items. Selection: a
// committed (selected) list, a working list the mouse edits and that is
// drawn highlighted, and the list reported last time. Items of a list with
// drag and drop enabled are carried in one floating window shared by every
// list box and join the list they are dropped on. Main thread only.
#pragma once

#include "common/core/ovu_statecontrol.h"
#include "common/core/tech_wllist.h"
#include "common/widgets/ovu_header.h"
#include "common/widgets/ovu_ranger.h"
#include "common/widgets/ovu_static.h"

enum OVU_LISTBOX_ACTION : unsigned long {
    OVU_LISTBOX_ACTION_MOUSEOVER = 0,
    OVU_LISTBOX_ACTION_SELECT = 1,
    OVU_LISTBOX_ACTION_DOUBLECLICK = 2,
};

typedef tech_WLList<long> ovu_RowList;

class ovu_Image;
class ovu_DragDropWindow;

class ovu_ListBox : public ovu_StateControl, public ovu_ColumnSorter {
public:
    static const long kDefaultRangerSize = 10;
    static const uint32_t kListBlock = 20;

    ovu_ListBox(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                void *cookie);
    ovu_ListBox(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                ovu_ControlCallback callback, void *cookie);
    ~ovu_ListBox() override;

    // -1 for no such block, 55 when the reader has none.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);
    // Pane, geometry header and the four lists; 3 when one cannot be built.
    OVU_ERRCODE InitCommon();
    OVU_ERRCODE CreateRangersAndHeader(char *ldlBlock);

    // ---- items ----
    virtual OVU_ERRCODE AddItem(ovu_Item *item);
    virtual OVU_ERRCODE InsertItem(ovu_Item *item, long index);
    // Takes the item out (not destroyed); 0 even for an unknown id.
    virtual OVU_ERRCODE RemoveItem(unsigned long id);
    OVU_ERRCODE RemoveItemByIndex(long index);
    OVU_ERRCODE RemoveItems(int destroy);
    ovu_Item *GetItem(unsigned long id) const;
    ovu_Item *GetItemByIndex(long index) const;
    int IsItem(ovu_Region *region) const;
    OVU_ERRCODE SwitchItems(long i, long j);
    long NumItems() const { return m_rows; }

    // ---- columns ----
    OVU_ERRCODE AddHeaderSwitch(ovu_Switch *heading);
    OVU_ERRCODE RemoveHeaderSwitch(unsigned long id);
    ovu_Switch *GetHeaderSwitch(unsigned long id) const;
    long ColumnWidth(long column) const;
    long ItemsPerWidth(long firstColumn) const;
    long HorizontalRangerPositionCount() const;
    // A hook for sorting lists; this one does nothing.
    OVU_ERRCODE SortByColumn(long column, int ascending) override;

    // ---- layout and scrolling ----
    OVU_ERRCODE CalculateDimensions();
    virtual OVU_ERRCODE RepositionItems();
    virtual OVU_ERRCODE RepositionHeaderSwitches();
    virtual OVU_ERRCODE RepositionRangers();
    OVU_ERRCODE RangerMoved();
    static void ListBoxRangerActionCallback(ovu_Control *ranger, unsigned long action,
                                            unsigned long data, void *listBox);
    ovu_Image *GetSelectImage() const { return m_selectImage; }
    ovu_Static *GetPane() const { return m_pane; }
    ovu_Header *GetHeader() const { return m_header; }
    ovu_Ranger *GetVerticalRanger() const { return m_rangerY; }
    ovu_Ranger *GetHorizontalRanger() const { return m_rangerX; }
    long GetRangerSize() const { return m_rangerSize; }
    OVU_ERRCODE SetRangerSize(long size);
    void SetAlwaysRanger(int always) { m_alwaysRanger = always; }
    long Columns() const { return m_columns; }
    long MaxItemWidth() const { return m_maxItemWidth; }
    long MaxItemHeight() const { return m_maxItemHeight; }
    long ItemsPerHeight() const { return m_itemsPerHeight; }
    const ovu_RowList &ColumnWidths() const { return *m_columnWidths; }

    // ---- selection ----
    // 4 for a row that is not in the list.
    OVU_ERRCODE SelectItem(long row);
    OVU_ERRCODE SelectItem(ovu_Item *item);
    OVU_ERRCODE DeselectItem(long row);
    OVU_ERRCODE DeselectItem(ovu_Item *item);
    ovu_RowList *GetSelectedList() const { return m_selected; }
    ovu_RowList *GetSelectedListLastTime() const { return m_lastTime; }
    ovu_RowList *GetWorkingList() const { return m_working; }
    long GetSelectedItemIndex() const;
    ovu_Item *GetSelectedItem() const;
    int SetMultiSelect(int on);
    int SetForceSelect(int on);
    int SetAbsorbancy(int on);
    int IsMultiSelect() const { return m_multiSelect; }
    int IsForceSelect() const { return m_forceSelect; }
    int IsAbsorbant() const { return m_absorbancy; }
    int SelectMode() const { return m_selectMode; }
    static ovu_RowList *ExtractSelectedList(unsigned long data);
    static long ExtractDoubleClickedItem(unsigned long data) { return long(data); }
    // Commits the working list, reports, and remembers what it reported.
    virtual OVU_ERRCODE SendSelectCallback(OVU_LISTBOX_ACTION action, unsigned long data);
    // Rows newly selected and newly deselected since the last report.
    void WhatsChanged(ovu_RowList &added, ovu_RowList &removed) const;
    OVU_ERRCODE StartSelecting();
    OVU_ERRCODE DragSelect(long y);
    OVU_ERRCODE CalculateScroll(long x, long y);
    OVU_ERRCODE ScrollList();
    // The row under y (relative to the list's top); -1 in an empty list.
    long RowAt(long y) const;

    // ---- region slots ----
    OVU_ERRCODE Resize(long width, long height) override;
    OVU_ERRCODE Show() override;
    OVU_ERRCODE Draw(ovu_Surface *surface, long x, long y) override;
    // The state picture and text over the list area widened left and up by
    // the item offsets.
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect) override;
    // Null unless drag and drop is enabled on the list: the floating window
    // carrying the item, at its place on the screen, added to the UI.
    ovu_DragDropWindow *CreateDragDropWindow(ovu_Control *item) override;
    // The window carrying an item out of a list; null while none is dragged.
    static ovu_DragDropWindow *GetDragDropWindow() { return m_dragDropWindow; }
    OVU_ERRCODE PreChildrenCallback(ovu_MouseEvent *event) override;
    OVU_ERRCODE PostChildrenCallback(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseMoveOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseMoveInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragAway(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDoubleClickInside(ovu_MouseEvent *event) override;

protected:
    long FirstRow() const;
    long EndRow() const;
    // The region holding the mouse view is the list, one of its items or a cell.
    bool SeesMouseHere() const;
    // Has the window draw the ground beneath a list without a picture of
    // its own again (the clip, else the list's background rectangle) when
    // its rows moved since it last drew.
    void RenewGroundBeneath(ovu_Surface *surface, long x, long y, tagRECT *rect);
    // A wheel turn over the list scrolls its rows a step.
    void ScrollByWheel(const ovu_MouseEvent *event);
    // Whether a wheel turn scrolls the list (a list that reads the wheel as
    // input of its own says no).
    virtual bool TakesWheel() const { return true; }
    void StepRangers();
    void ApplyItemSize(ovu_Item *item);
    void ForceSelection(long removedRow);
    OVU_ERRCODE AfterItemsChanged();
    void DrawHighlights(ovu_Surface *surface, const tagRECT &list);
    // The list area and the item offsets' margin, in window coordinates.
    tagRECT BackgroundRect(long x, long y) const;
    // Ends a drag: the carrying window is destroyed; with returnHome an item
    // that left its list goes back to its row there (the drag ended on no list).
    static void DisposeDragDropWindow(bool returnHome);
    // Starts carrying the item of the pressed row.
    void StartItemDrag(long row, const ovu_MouseEvent *event);
    // The list's own selection ends when its dragged item lands elsewhere.
    void EndSelecting();

    static ovu_DragDropWindow *m_dragDropWindow;
    static long m_dragRow;  // the carried item's row in the list it left

    ovu_Image *m_selectImage;
    ovu_Static *m_pane;
    ovu_Header *m_header;
    ovu_Ranger *m_rangerY;
    ovu_Ranger *m_rangerX;
    long m_headerOffsetX, m_headerOffsetY;
    long m_rangerYOffsetX, m_rangerYOffsetY;
    long m_rangerXOffsetX, m_rangerXOffsetY;
    long m_itemWidth, m_itemHeight;
    long m_itemOffsetX, m_itemOffsetY;
    ovu_RowList *m_columnWidths;
    long m_rangerSize;
    int m_multiSelect;
    int m_forceSelect;
    int m_absorbancy;
    int m_absorbing;
    int m_selectMode;
    long m_lastIndex;
    ovu_RowList *m_selected;
    ovu_RowList *m_lastTime;
    ovu_RowList *m_working;
    int m_autoscroll;
    int m_scrollX, m_scrollY;
    long m_rows;
    long m_columns;
    long m_maxItemWidth, m_maxItemHeight;
    long m_itemsPerWidth, m_itemsPerHeight;
    int m_alwaysRanger;
    long m_sortColumn;
    int m_sortAscending;
    // Where the rows stood when the list last drew (its first row and
    // column), and whether rows left or changed places since: a list
    // without a picture of its own then renews the ground beneath it.
    long m_drawnFirstRow = 0, m_drawnFirstColumn = 0;
    int m_rowsMovedAway = 0;
};
