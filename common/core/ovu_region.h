// ovu_Region: the node of the front end's UI tree. A rectangle with an id, a
// parent and an ordered list of children (first = front); it works out its
// geometry from its layout rule, carries visibility, enabling and redraw
// flags, draws itself and its children, and turns mouse states into calls of
// its 25 mouse handlers (in layout edit mode into picking, moving and
// resizing regions, with undo). A region does not own its children or its
// parent; a handler may destroy its own region, and the dispatch then stops
// touching it. Main thread only.
#pragma once

#include <cstdint>

#include "common/core/ovu_base.h"
#include "common/core/ovu_mouseevent.h"
#include "common/core/tech_wllist.h"
#include "host/win32_rect.h"

class ovu_Dimension;
class ovu_Surface;
class ovu_Control;
class ovu_DragDropWindow;
class ovu_RegionGuard;
class ovu_Undo;

class ovu_Region : public ovu_Base {
public:
    // Bits of m_attributes; controls and windows add their own above these.
    enum : uint32_t {
        OVU_REGION_HIDDEN = 0x1,
        OVU_REGION_DISABLED = 0x2,
        OVU_REGION_DRAGDROP = 0x4,
    };
    // Bit of m_draw: redraw this region.
    enum : uint32_t { OVU_DRAW_THIS = 0x1 };
    static const uint32_t kDefaultDoubleClickTimeOut = 200;  // ms
    static const uint32_t kChildListBlockSize = 20;
    // Bits of m_editDragMode: what a left drag in layout edit mode changes.
    enum : uint32_t {
        OVU_EDITDRAG_MOVE = 0x1,
        OVU_EDITDRAG_LEFT = 0x2,
        OVU_EDITDRAG_TOP = 0x4,
        OVU_EDITDRAG_RIGHT = 0x8,
        OVU_EDITDRAG_BOTTOM = 0x10,
    };
    // m_editModeStatus: idle, stepping up to a parent, selecting, selected.
    enum : int32_t {
        OVU_EDITSTATUS_IDLE = 0,
        OVU_EDITSTATUS_STEPPING = 1,
        OVU_EDITSTATUS_SELECTING = 2,
        OVU_EDITSTATUS_SELECTED = 3,
    };
    typedef OVU_ERRCODE (ovu_Region::*MouseHandler)(ovu_MouseEvent *);

    ovu_Region(OVU_ERRCODE *err, unsigned long id, char *ldlBlock);
    ovu_Region(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height);
    ~ovu_Region() override;

    OVU_ERRCODE InitCommon(unsigned long id, long x, long y, long width, long height);
    OVU_ERRCODE InitCommonLdl(unsigned long id, char *ldlBlock);

    // ---- virtual operations, in slot order ----
    virtual OVU_ERRCODE Move(long x, long y);
    virtual OVU_ERRCODE Offset(long dx, long dy);
    virtual OVU_ERRCODE Resize(long width, long height);
    virtual OVU_ERRCODE Adjust();
    virtual OVU_ERRCODE SetParent(ovu_Region *parent);
    virtual OVU_ERRCODE Show();
    virtual OVU_ERRCODE Hide();
    virtual OVU_ERRCODE ShowThis();
    virtual OVU_ERRCODE HideThis();
    virtual OVU_ERRCODE ResetThis();
    virtual OVU_ERRCODE Draw(ovu_Surface *surface, long x, long y);
    virtual OVU_ERRCODE DrawNotText(ovu_Surface *surface, long x, long y);
    virtual OVU_ERRCODE DrawOnlyText(ovu_Surface *surface, long x, long y);
    virtual OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect);
    virtual OVU_ERRCODE DrawThisNotText(ovu_Surface *surface, long x, long y, tagRECT *rect);
    virtual OVU_ERRCODE DrawThisOnlyText(ovu_Surface *surface, long x, long y);
    virtual OVU_ERRCODE Idle();
    virtual OVU_ERRCODE AddChild(ovu_Region *child);
    virtual OVU_ERRCODE InsertChild(ovu_Region *child, long index);
    virtual OVU_ERRCODE RemoveChild(unsigned long id);
    virtual ovu_DragDropWindow *CreateDragDropWindow(ovu_Control *item);
    virtual void DestroyDragDropWindow(ovu_DragDropWindow *window);
    virtual OVU_ERRCODE PreChildrenCallback(ovu_MouseEvent *event);
    virtual OVU_ERRCODE PostChildrenCallback(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseMoveOver(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseMoveAway(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseMoveInside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseMoveOutside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseLDragOver(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseLDragAway(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseLDragInside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseLDragOutside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseRDragOver(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseRDragAway(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseRDragInside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseRDragOutside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseLGrabOutside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseRGrabInside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseRGrabOutside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseRDropInside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseRDropOutside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseLDoubleClickInside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseLDoubleClickOutside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseRDoubleClickInside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseRDoubleClickOutside(ovu_MouseEvent *event);
    virtual OVU_ERRCODE MouseNoChange(ovu_MouseEvent *event);

    // ---- geometry ----
    int IsInside(int x, int y) const;
    int IsInside(const tagPOINT *point) const;
    int IsInside(unsigned int packed) const;  // x low 16 bits, y high 16 bits
    long X() const { return m_x; }
    long Y() const { return m_y; }
    long Width() const { return m_width; }
    long Height() const { return m_height; }
    ovu_Dimension *GetDim() const { return m_dim; }
    uint32_t Attributes() const { return m_attributes; }
    unsigned long Id() const { return m_id; }

    // ---- tree ----
    ovu_Region *GetChild(unsigned long id) const;
    ovu_Region *GetChildByIndex(long index) const;
    long NumChildren() const;
    tech_WLList<ovu_Region *> *ChildList() const { return m_childList; }
    ovu_Region *GetParent() const { return m_parent; }
    int IsDescendent(ovu_Region *region) const;
    int HasHeirarchyChanged() const;
    void ResetHeirarchyChanged();

    // ---- state ----
    int IsHidden() const { return (m_attributes & OVU_REGION_HIDDEN) != 0; }
    OVU_ERRCODE Enable(int enable, int recurse);
    int IsDisabled() const { return (m_attributes & OVU_REGION_DISABLED) != 0; }
    OVU_ERRCODE Reset();
    void EnableDragDrop(int enable);
    int IsDragDrop() const { return (m_attributes & OVU_REGION_DRAGDROP) != 0; }
    int IgnoreEvents(int ignore);
    int IgnoringEvents() const { return m_ignoringEvents; }
    int SetBlindness(int blind);
    int IsBlind() const { return m_blind; }
    void SetDoubleClickTimeOut(unsigned long ms) { m_doubleClickTimeOut = static_cast<uint32_t>(ms); }
    unsigned long GetDoubleClickTimeOut() const { return m_doubleClickTimeOut; }
    void SetRegionIsText(int isText) { m_isText = isText; }
    int RegionIsText() const { return m_isText; }

    // ---- drawing ----
    uint32_t ShouldDraw(unsigned long flags);
    uint32_t SetDrawMask(unsigned long mask);
    uint32_t GetDrawMask() const { return m_drawMask; }
    uint32_t DrawFlags() const { return m_draw; }
    OVU_ERRCODE DrawChildren(ovu_Surface *surface, long x, long y);
    // Draws every shown region of this tree that a change left waiting (its
    // draw flags set), each once with what lies inside it.
    void DrawPending();

    // ---- mouse dispatch ----
    OVU_ERRCODE HandleMouseEvent(ovu_MouseEvent *event, int isTarget);
    OVU_ERRCODE MouseDispatch(ovu_MouseEvent *event, int isTarget);
    static ovu_Region *SetWhichSeesMouse(ovu_Region *region, int force);
    static ovu_Region *GetWhichSeesMouse() { return m_whichSeesMouse; }
    OVU_ERRCODE MouseReaction() const { return m_mouseReaction; }
    int MouseInside() const { return m_mouseInside; }
    uint32_t RestTime() const { return m_restTime; }
    const ovu_MouseEvent &LastMouseEvent() const { return m_lastMouseEvent; }
    // The wheel's notch in this state: -1 up, 1 down, 0 none. A notch
    // counts in the state where the wheel's flag comes on only: the mouse
    // hands a state on again while nothing changes, and one notch must
    // scroll one step however long its flag stays on.
    int WheelNotch(const ovu_MouseEvent &event) const
    {
        if (event.wheelUp && !m_lastMouseEvent.wheelUp)
            return -1;
        return event.wheelDown && !m_lastMouseEvent.wheelDown ? 1 : 0;
    }

    // ---- layout edit mode (the UI root switches it on and off) ----
    // The comparison of MouseDispatch, calling the edit handlers below.
    OVU_ERRCODE MouseDispatchEdit(ovu_MouseEvent *event, int isTarget);
    static void EditModeClear();
    // Records the region's screen rectangle for UndoEdit; 3 without memory.
    OVU_ERRCODE AddUndo();
    static OVU_ERRCODE UndoEdit();
    static OVU_ERRCODE PurgeUndoList();
    // Widens the rectangle (screen coordinates) over every descendant.
    OVU_ERRCODE ExpandRect(tagRECT *rect) const;
    // Changes the edit region by deltas of its left, top, right and bottom.
    static OVU_ERRCODE EditModeModifyRegion(tagRECT delta);
    // The region's rectangle, and a point of its parent's space, on the screen.
    tagRECT EditScreenRect() const;
    tagPOINT EditScreenPoint(long x, long y) const;
    static ovu_Region *EditChild() { return m_editChild; }
    static int32_t EditModeStatus() { return m_editModeStatus; }
    static int32_t EditSelectionCount() { return m_editSelectionCount; }
    static int32_t EditSelectionCurrent() { return m_editSelectionCurrent; }
    static tech_WLList<ovu_Undo *> *UndoList() { return m_undoList; }
    uint32_t EditDragMode() const { return m_editDragMode; }
    tagPOINT EditGrabPoint() const { return {m_editGrabX, m_editGrabY}; }

    OVU_ERRCODE MouseMoveOverEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseMoveAwayEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseMoveInsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseMoveOutsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseLDragOverEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseLDragAwayEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseLDragInsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseLDragOutsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseRDragOverEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseRDragAwayEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseRDragInsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseRDragOutsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseLGrabInsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseLGrabOutsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseLDropInsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseLDropOutsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseRGrabInsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseRGrabOutsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseRDropInsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseRDropOutsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseLDoubleClickInsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseLDoubleClickOutsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseRDoubleClickInsideEdit(ovu_MouseEvent *event);
    OVU_ERRCODE MouseRDoubleClickOutsideEdit(ovu_MouseEvent *event);

protected:
    uint32_t m_id;
    int32_t m_x;
    int32_t m_y;
    int32_t m_width;
    int32_t m_height;
    ovu_Dimension *m_dim;
    uint32_t m_attributes;
    ovu_Region *m_parent;
    tech_WLList<ovu_Region *> *m_childList;
    int32_t m_childListChanged;
    int32_t m_blind;
    OVU_ERRCODE m_mouseReaction;
    uint32_t m_draw;
    uint32_t m_drawMask;
    int32_t m_ignoringEvents;
    int32_t m_mouseInside;
    ovu_MouseEvent m_lastMouseEvent;
    int32_t m_lastX;
    int32_t m_lastY;
    int32_t m_noChange;
    uint32_t m_restTime;
    uint32_t m_lastLGrabTime;
    uint32_t m_lastRGrabTime;
    int32_t m_lastGrabInside;
    uint32_t m_doubleClickTimeOut;
    int32_t m_isText;
    int32_t m_editGrabX;
    int32_t m_editGrabY;
    uint32_t m_editDragMode;

    static ovu_Region *m_whichSeesMouse;
    static ovu_Region *m_editChild;
    static int32_t m_editModeStatus;
    static int32_t m_editSelectionCount;
    static int32_t m_editSelectionCurrent;
    static tech_WLList<ovu_Undo *> *m_undoList;

private:
    // The handlers one dispatch mode calls; a null entry calls nothing.
    // Moves and drags are indexed by kind (Over, Inside, Away, Outside),
    // presses, double clicks and releases by side (inside, outside).
    struct DispatchTable {
        MouseHandler move[4];
        MouseHandler lDrag[4];
        MouseHandler rDrag[4];
        MouseHandler lGrab[2];
        MouseHandler rGrab[2];
        MouseHandler lDouble[2];
        MouseHandler rDouble[2];
        MouseHandler lDrop[2];
        MouseHandler rDrop[2];
    };
    static const DispatchTable kNormalTable;
    static const DispatchTable kEditTable;
    enum WalkResult { kWalkDone, kWalkStopped, kWalkGone };

    typedef tech_WLList<ovu_Region *>::Link ChildLink;
    typedef OVU_ERRCODE (ovu_Region::*DrawOperation)(ovu_Surface *, long, long);

    void InitFields(unsigned long id, long x, long y, long width, long height);
    OVU_ERRCODE CreateParts();
    void ReadLayoutRule(char *ldlBlock);
    ovu_Region *FindReferenceRegion(char *ldlBlock) const;
    ChildLink *FindChildLink(unsigned long id) const;
    int IsInHiddenBranch() const;
    void MarkParentForRedraw();
    void ApplyLayoutSize();
    void DrawChildrenWith(DrawOperation draw, ovu_Surface *surface, long x, long y);

    // Mouse dispatch steps. Those taking a guard answer false once a handler
    // has destroyed this region; nothing of it may be touched then.
    WalkResult PassToChildren(ovu_MouseEvent *event, int isTarget, const ovu_RegionGuard &guard);
    void Compare(ovu_MouseEvent *event, int isTarget, const DispatchTable &table);
    bool Call(MouseHandler handler, ovu_MouseEvent *event, const ovu_RegionGuard &guard);
    bool DispatchMotion(ovu_MouseEvent *event, const ovu_MouseEvent &last, int wasInside,
                        const DispatchTable &table, const ovu_RegionGuard &guard);
    bool DispatchPresses(ovu_MouseEvent *event, const ovu_MouseEvent &last,
                         const DispatchTable &table, const ovu_RegionGuard &guard);
    bool DispatchReleases(ovu_MouseEvent *event, const ovu_MouseEvent &last,
                          const DispatchTable &table, const ovu_RegionGuard &guard);
    // Double-click bookkeeping of one press: true for a double click,
    // otherwise the press is recorded.
    bool IsDoubleClick(uint32_t time, uint32_t *lastGrabTime);
    void ClaimMouse();

    // Layout edit mode steps.
    void ForgetInEditMode();
    void StartEditSelection();
    void SelectForEdit();
    void MarkEditFrameForRedraw();
    OVU_ERRCODE MouseLGrabEditMode(ovu_MouseEvent *event);
    OVU_ERRCODE MouseLDragEditMode(ovu_MouseEvent *event);
    OVU_ERRCODE MouseLDropEditMode(ovu_MouseEvent *event);
    bool DragEdges(long dx, long dy);
    void WriteBackLayout(uint32_t dragMode);
};

// Largest of two mouse reactions: 50 nothing done < 51 handled < 52 taken.
inline OVU_ERRCODE ovu_MaxReaction(OVU_ERRCODE a, OVU_ERRCODE b)
{
    return a > b ? a : b;
}
