// ovu_Ranger: the value control (slider, scroll bar or spinner): a track
// holding a two-dimensional integer value, each axis between a minimum and
// a maximum, stepped by its arrow buttons (increment) or by clicks on the
// track (page), with a thumb the user drags. ovu_Thumb is that knob, a child
// control of the ranger. The ranger owns its thumb and buttons. Main thread
// only.
#pragma once

#include "common/core/ovu_statecontrol.h"

// Declared only, as the header holds nothing but pointers to buttons.
class ovu_Button;

// Decides which parts exist: a slider has a thumb and no buttons, a spinner buttons and no thumb,
// a scroller both.
enum OVU_RANGER_TYPE : int32_t {
    OVU_RANGER_TYPE_SLIDER = 0,
    OVU_RANGER_TYPE_SCROLLER = 1,
    OVU_RANGER_TYPE_SPINNER = 2,
};

// Selects the axes that get arrow buttons and a minimum thumb length. Both values exist and can be
// set whatever the orientation.
enum OVU_RANGER_ORIENTATION : int32_t {
    OVU_RANGER_ORIENTATION_VERTICAL = 0,
    OVU_RANGER_ORIENTATION_HORIZONTAL = 1,
    OVU_RANGER_ORIENTATION_BOTH = 2,
};

// Knows nothing of values: it moves within its parent and reports each grab, drag and release to
// its callback, which turns pixels into values.
class ovu_Thumb : public ovu_StateControl {
public:
    ovu_Thumb(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
              void *cookie);
    ovu_Thumb(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
              ovu_ControlCallback callback, void *cookie);

    // 5 when larger than the parent; else moves, held inside the parent.
    OVU_ERRCODE Reposition(long x, long y);
    // Pointer position relative to the thumb at the moment of the grab; back to 0 once an owned
    // press is released.
    long GrabOffsetX() const { return m_grabOffsetX; }
    long GrabOffsetY() const { return m_grabOffsetY; }

    // The four drag handlers act alike, so the thumb follows the pointer even when it leaves the
    // thumb or the track.
    OVU_ERRCODE MouseLDragOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragAway(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRGrabInside(ovu_MouseEvent *event) override;

private:
    int32_t m_grabOffsetX;
    int32_t m_grabOffsetY;
};

// The values are the state that counts; the thumb's place is derived from them, except during a
// drag, when the values follow the thumb. Both axes are always kept, and a ranger without a thumb
// still steps its values through its buttons and setters.
class ovu_Ranger : public ovu_StateControl {
public:
    static const long kDefaultMinThumbSize = 10;
    static const long kDefaultButtonSize = 10;

    // With no usable block the ranger keeps its defaults, has no parts and reports the failure
    // through err, if err is given and still holds success.
    ovu_Ranger(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
               void *cookie);
    // With a resizable thumb, range 0 to 100, increment 1, page 10.
    ovu_Ranger(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
               OVU_RANGER_TYPE type, OVU_RANGER_ORIENTATION orientation,
               ovu_ControlCallback callback, void *cookie);
    // Deletes the thumb and buttons, so pointers from the getters below do not outlive the ranger.
    ~ovu_Ranger() override;

    // Reads the settings only; CreateButtonsAndThumb must follow to build the parts they call for.
    OVU_ERRCODE InitCommonLdl(char *ldlBlock);
    OVU_ERRCODE InitCommon(OVU_RANGER_TYPE type, OVU_RANGER_ORIENTATION orientation, long minX,
                           long maxX, long minY, long maxY, long incX, long incY, long pageX,
                           long pageY, long valueX, long valueY, int rigid, int quantized,
                           int resizable);
    // 3 when a part cannot be built.
    OVU_ERRCODE CreateButtonsAndThumb(char *ldlBlock);

    // Null for a spinner, and the button getters give null for a slider or for an axis outside the
    // orientation.
    ovu_Thumb *GetThumb() const { return m_thumb; }
    ovu_Button *GetIncrementXButton() const { return m_incX; }
    ovu_Button *GetIncrementYButton() const { return m_incY; }
    ovu_Button *GetDecrementXButton() const { return m_decX; }
    ovu_Button *GetDecrementYButton() const { return m_decY; }
    long GetValueX() const { return m_valueX; }
    long GetValueY() const { return m_valueY; }
    long GetMinimumX() const { return m_minX; }
    long GetMinimumY() const { return m_minY; }
    long GetMaximumX() const { return m_maxX; }
    long GetMaximumY() const { return m_maxY; }
    long GetIncrementX() const { return m_incrementX; }
    long GetIncrementY() const { return m_incrementY; }
    long GetPageX() const { return m_pageX; }
    long GetPageY() const { return m_pageY; }
    long GetMinThumbSize() const { return m_minThumbSize; }
    long GetButtonSize() const { return m_buttonSize; }
    OVU_RANGER_TYPE GetType() const { return m_type; }
    OVU_RANGER_ORIENTATION GetOrientation() const { return m_orientation; }
    int UsingRigidThumb() const { return m_rigidThumb; }
    int UsingQuantizedDragging() const { return m_quantized; }
    int UsingResizableThumb() const { return m_resizableThumb; }
    // Nonzero while a press on the track is repeating; 0 while the pointer has been dragged off
    // it.
    int IsPaging() const { return m_paging; }

    OVU_ERRCODE SetMinThumbSize(long size);
    OVU_ERRCODE UseRigidThumb(int use);
    OVU_ERRCODE UseResizableThumb(int use);
    OVU_ERRCODE UseQuantizedDragging(int use);
    // Moves and resizes the buttons without notifying, unlike the setters that go through
    // RepositionThumb.
    OVU_ERRCODE SetButtonSize(long size);
    // Each 5 for values that break min <= value <= max or increment <= page.
    OVU_ERRCODE SetValue(long x, long y);
    OVU_ERRCODE SetMinimum(long x, long y);
    OVU_ERRCODE SetMaximum(long x, long y);
    OVU_ERRCODE SetIncrement(long x, long y);
    OVU_ERRCODE SetPage(long x, long y);
    // These eight stop at the ends of the range, still returning success and still notifying.
    OVU_ERRCODE IncrementUpX();
    OVU_ERRCODE IncrementUpY();
    OVU_ERRCODE IncrementDownX();
    OVU_ERRCODE IncrementDownY();
    OVU_ERRCODE PageUpX();
    OVU_ERRCODE PageUpY();
    OVU_ERRCODE PageDownX();
    OVU_ERRCODE PageDownY();
    // Takes the values from the thumb's present position. A nonzero notify also snaps the thumb to
    // its value; the callback runs either way, provided there is a thumb.
    OVU_ERRCODE ThumbMoved(int notify);
    // Repeats the page step chosen by the last press on the track; before any press the steps are
    // 0.
    OVU_ERRCODE SlideThumb();

    // In place; 41 without a thumb, 5 out of range (unchanged).
    OVU_ERRCODE ValueToPosition(long *x, long *y) const;
    // Expects the thumb's left and top edge, whereas CenterPositionToValue expects the point its
    // middle should reach.
    OVU_ERRCODE PositionToValue(long *x, long *y) const;
    OVU_ERRCODE CenterPositionToValue(long *x, long *y);

    // Has to be called after a change to the values, range, page or size, or the thumb shows the
    // old state.
    OVU_ERRCODE RepositionThumb(int notify);
    OVU_ERRCODE RepositionButtons();

    OVU_ERRCODE Resize(long width, long height) override;
    // Drives the repeat of a held track press; the time comes from the event, not from a clock.
    OVU_ERRCODE PostChildrenCallback(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseMoveOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseMoveInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragOver(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDragAway(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLGrabInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropInside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseLDropOutside(ovu_MouseEvent *event) override;
    OVU_ERRCODE MouseRGrabInside(ovu_MouseEvent *event) override;

    // Both callbacks get the ranger as their last argument and do nothing when it is null.
    static void RangerThumbActionCallback(ovu_Control *control, unsigned long action,
                                          unsigned long data, void *ranger);
    static void RangerButtonActionCallback(ovu_Control *control, unsigned long action,
                                           unsigned long data, void *ranger);

private:
    // Changes the values without moving the thumb; SlideThumb adds the repositioning.
    void PagingStep();
    // The value moved by delta, held in its range, and the thumb re-placed.
    OVU_ERRCODE StepX(long delta);
    OVU_ERRCODE StepY(long delta);
    bool OwnPart(const ovu_Region *region) const;
    ovu_Button *MakeButton(char *ldlBlock, const char *word, OVU_ERRCODE *code);
    void ThumbToValues();
    void DestroyParts();

    OVU_RANGER_TYPE m_type;
    OVU_RANGER_ORIENTATION m_orientation;
    // Nonzero makes the thumb jump from value to value during a drag instead of gliding.
    int32_t m_quantized;
    int32_t m_rigidThumb;
    // The least length of a resizable thumb, and its fixed length when the thumb is rigid.
    int32_t m_minThumbSize;
    // Sizing is on only when this is exactly 1; otherwise the thumb keeps the size it was built
    // with.
    int32_t m_resizableThumb;
    // Length of each arrow button along its own axis.
    int32_t m_buttonSize;
    ovu_Button *m_incX;
    ovu_Button *m_incY;
    ovu_Button *m_decX;
    ovu_Button *m_decY;
    // Owned, like the buttons above; the child list refers to the same objects, so removal and
    // deletion go together in DestroyParts.
    ovu_Thumb *m_thumb;
    // The setters and steps keep each value between its minimum and maximum.
    int32_t m_valueX, m_valueY;
    int32_t m_minX, m_minY;
    int32_t m_maxX, m_maxY;
    int32_t m_incrementX, m_incrementY;
    int32_t m_pageX, m_pageY;
    int32_t m_paging;
    // Signed page steps per axis, set by a press on the track and kept until the next one.
    long m_pageStepX, m_pageStepY;
};
