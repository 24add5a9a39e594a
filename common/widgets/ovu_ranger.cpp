/*
 * Keeps a pair of integer values and the pixel position of a thumb in step, in both directions. A
 * drag starts in ovu_Thumb, which moves itself and then notifies RangerThumbActionCallback, where
 * ovu_Ranger reads the position back as values. Arrow buttons, track presses and setters go the
 * other way: they change the fields first and then call RepositionThumb, which sizes and places
 * the thumb and tells the ranger's own callback. InitCommon has to run before the parts are made,
 * since it nulls their pointers. The mouse handlers of both classes share m_whichOwnsMouse to tell
 * whose press is under way.
 */
#include "common/widgets/ovu_ranger.h"

#include <cstdio>
#include <strings.h>

#include "common/core/ovu_drawflags.h"
#include "common/core/ovu_uniqueid.h"
#include "common/core/ovu_window.h"
#include "common/widgets/ovu_button.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {

// Counts the terminating null, so a composed block name keeps at most 1023 characters.
const int kRangerBlockNameSize = 1024;
const char kThumbWord[] = "thumb";
const uint32_t kDrawRGrabInside = 0x20000;

// Actions the ranger passes to its own callback. The thumb's actions below go to the callback the
// thumb was built with, here RangerThumbActionCallback, so the two sets may share numbers.
enum : unsigned long { kRangerMovedOver = 0, kRangerChanged = 1 };
enum : unsigned long { kThumbGrabbed = 1, kThumbDragged = 2, kThumbReleased = 3 };

// The cast cuts toward zero, so adding a half turns 2.4 into 2 and 2.5 into 3. Below -0.5 the
// result leans toward zero instead: -5.7 gives -5.
long RangerRoundHalfUp(double v)
{
    return static_cast<long>(v + 0.5);
}

// The thumb's length along one axis: the page's share of the range plus the
// page. A range and page that add up to nothing (set from a layout or by
// code) give no share to divide by: the thumb then fills the track.
long ThumbSpan(long page, long lo, long hi, long track)
{
    // With page 10, range 0 to 100 and a track of 222 pixels, whole is 111 and the thumb gets 11 *
    // 222 / 111 = 22 pixels. With lo equal to hi the share is the full track.
    const long whole = hi - lo + page + 1;
    if (whole <= 0)
        return track;
    // The product is narrowed to 32 bits before the division, here and in the conversions below,
    // so range times pixels has to stay under 2^31 for the result to hold.
    return RangerRoundHalfUp(double(int32_t((page + 1) * track)) / whole);
}

long Clamp(long v, long lo, long hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Integer layout keys count only when the attribute is an int.
long IntOr(ldl_datablock *block, const char *key, long fallback)
{
    return block->GetAttributeType(key) == LDL_ATTRIBUTE_INT ? block->GetInt(key) : fallback;
}

// A true attribute becomes exactly 1, which matters to RepositionThumb: it compares
// m_resizableThumb with 1. An attribute of another type counts as 0.
int BoolOr(ldl_datablock *block, const char *key)
{
    return block->GetAttributeType(key) == LDL_ATTRIBUTE_BOOL && block->GetBool(key) ? 1 : 0;
}

// The sub-block "<block>.<word>" when it exists, else null.
bool RangerSubBlock(char *out, char *ldlBlock, const char *word)
{
    // The ranger built from coordinates passes no block; its parts then take the constructors with
    // explicit geometry.
    if (!ldlBlock)
        return false;
    // A name too long for the buffer is cut, and the lookup then uses the cut name.
    std::snprintf(out, kRangerBlockNameSize, "%s.%s", ldlBlock, word);
    return ovu_Ldl::IsValid(out) != 0;
}

// One axis of PositionToValue: 5 outside [0, track - thumb].
bool AxisToValue(long *v, long track, long thumb, long lo, long hi)
{
    // A thumb longer than its track makes the upper bound negative, so every position is refused
    // and *v stays as it was.
    if (*v < 0 || *v > track - thumb)
        return false;
    // A thumb that fills the track leaves only position 0 and no travel to divide by, so the low
    // end is the answer. Otherwise, with track 222, thumb 22 and range 0 to 100, position 50 gives
    // 100 * 50 / 200 = 25.
    if (track == thumb)
        *v = lo;
    else
        *v = lo + RangerRoundHalfUp(double(int32_t((hi - lo) * *v)) / (track - thumb));
    return true;
}

}  // namespace

// ---- ovu_Thumb -------------------------------------------------------------------------------

ovu_Thumb::ovu_Thumb(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                     ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_StateControl(1, err, id, ldlBlock, callback, cookie), m_grabOffsetX(0), m_grabOffsetY(0)
{
}

// The image and text bases are virtual, so the most derived class has to construct them itself;
// without a layout block they get plain copy settings and an empty text.
ovu_Thumb::ovu_Thumb(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                     ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_StateControl(1, err, id, x, y, width, height, callback, cookie),
      m_grabOffsetX(0), m_grabOffsetY(0)
{
}

// Both sizes are checked before anything moves, so a refusal leaves the thumb in place. In a
// parent 222 wide, a thumb 22 wide is held to x from 0 to 200, which is the span PositionToValue
// accepts.
OVU_ERRCODE ovu_Thumb::Reposition(long x, long y)
{
    if (!m_parent || m_width > m_parent->Width() || m_height > m_parent->Height())
        return OVU_ERRCODE_OUTOFRANGE;
    Move(Clamp(x, 0, m_parent->Width() - m_width), Clamp(y, 0, m_parent->Height() - m_height));
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Thumb::MouseLGrabInside(ovu_MouseEvent *event)
{
    // Without the capture the press is treated as one that fell outside.
    if (!TakeCapture())
        return MouseLGrabOutside(event);
    BeginPress();
    // Remembers where on the thumb the pointer took hold, so that the thumb does not jump to the
    // pointer on the first drag. Grabbed at 57 with the thumb at 50, the offset is 7, and a drag
    // to 80 puts the thumb at 73.
    m_grabOffsetX = event ? event->x - m_x : 0;
    m_grabOffsetY = event ? event->y - m_y : 0;
    Notify(kThumbGrabbed, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Thumb::MouseLDragOver(ovu_MouseEvent *event) { return MouseLDragAway(event); }
OVU_ERRCODE ovu_Thumb::MouseLDragInside(ovu_MouseEvent *event) { return MouseLDragAway(event); }
OVU_ERRCODE ovu_Thumb::MouseLDragOutside(ovu_MouseEvent *event) { return MouseLDragAway(event); }

// Every movement of the held mouse drags the thumb, wherever the pointer is.
OVU_ERRCODE ovu_Thumb::MouseLDragAway(ovu_MouseEvent *event)
{
    // Only a press that began on this thumb drags it; movement during another control's press is
    // ignored.
    if (m_whichOwnsMouse != this || !event)
        return OVU_ERRCODE_SUCCESS;
    // The move comes before the notification because the ranger's callback reads the thumb's X and
    // Y to work out the values. A refused move leaves the thumb still, but the notification goes
    // out all the same.
    Reposition(event->x - m_grabOffsetX, event->y - m_grabOffsetY);
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    ShouldDraw(OVU_DRAWFLAG_LDRAGAWAY);
    Notify(kThumbDragged, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Thumb::MouseLDropInside(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseLDropOutside(event);
    // Owning the mouse means the press began here, and the release completes it. Otherwise the
    // press began elsewhere and the thumb is merely made active under the pointer.
    if (m_whichOwnsMouse == this) {
        PlaySound(OVU_SOUNDBASE_EXECUTE);
        ReleaseMouseOwnership();
        m_grabOffsetX = m_grabOffsetY = 0;
    } else {
        PlaySound(OVU_SOUNDBASE_ACTIVATE);
        SetFlags(OVU_CONTROL_ACTIVE, true);
        ShouldDraw(OVU_DRAWFLAG_LDROPINSIDE);
    }
    MarkHandled();
    // Sent in both cases, so the ranger settles the thumb again even when no drag took place.
    Notify(kThumbReleased, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Thumb::MouseLDropOutside(ovu_MouseEvent *)
{
    // A release outside concerns the thumb only while it holds the mouse; this keeps a stray
    // release from sending kThumbReleased.
    if (m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    ReleaseMouseOwnership();
    m_grabOffsetX = m_grabOffsetY = 0;
    MarkHandled();
    SetFlags(OVU_CONTROL_ACTIVE, false);
    ShouldDraw(OVU_DRAWFLAG_LDROPOUTSIDE);
    // Hands the mouse on to the control that contains the thumb, unless the thumb sits directly in
    // the window. The cast to ovu_Region gives both pointers the same type for the comparison, and
    // a parent that is not a control is passed over.
    if (m_parent && m_parent != static_cast<ovu_Region *>(m_parentWindow))
        if (ovu_Control *parent = dynamic_cast<ovu_Control *>(m_parent))
            parent->SetMouseOwnership();
    Notify(kThumbReleased, 0);
    return OVU_ERRCODE_SUCCESS;
}

// Does nothing and leaves m_mouseReaction alone, so a right press on the thumb neither drags it
// nor is marked as taken here.
OVU_ERRCODE ovu_Thumb::MouseRGrabInside(ovu_MouseEvent *)
{
    return OVU_ERRCODE_SUCCESS;
}

// ---- ovu_Ranger: construction ------------------------------------------------------------------

ovu_Ranger::ovu_Ranger(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                       ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_StateControl(1, err, id, ldlBlock, callback, cookie)
{
    // Defaults go in first because InitCommonLdl can return before it sets a field, and the
    // destructor would then pass indeterminate pointers to DestroyParts.
    InitCommon(OVU_RANGER_TYPE_SCROLLER, OVU_RANGER_ORIENTATION_BOTH, 0, 100, 0, 100, 1, 1, 10, 10,
               0, 0, 0, 0, 0);
    OVU_ERRCODE result = InitCommonLdl(ldlBlock);
    if (result == OVU_ERRCODE_SUCCESS)
        result = CreateButtonsAndThumb(ldlBlock);
    // An error already reported by a base constructor is kept; the ranger's own result is stored
    // only over a success.
    if (err && *err == OVU_ERRCODE_SUCCESS)
        *err = result;
}

ovu_Ranger::ovu_Ranger(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                       OVU_RANGER_TYPE type, OVU_RANGER_ORIENTATION orientation,
                       ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_StateControl(1, err, id, x, y, width, height, callback, cookie)
{
    // The last argument turns the resizable thumb on here, while the layout constructor leaves it
    // off unless the block asks for it.
    InitCommon(type, orientation, 0, 100, 0, 100, 1, 1, 10, 10, 0, 0, 0, 0, 1);
    OVU_ERRCODE result = CreateButtonsAndThumb(nullptr);
    if (err && *err == OVU_ERRCODE_SUCCESS)
        *err = result;
}

ovu_Ranger::~ovu_Ranger()
{
    DestroyParts();
}

// Each part is taken out of the child list before it is deleted, so the list never holds a dead
// pointer. Nulling the pointers afterwards makes a second call harmless, and null entries are
// normal: a slider has no buttons and a spinner no thumb.
void ovu_Ranger::DestroyParts()
{
    ovu_Control *parts[] = {m_thumb, m_incX, m_incY, m_decX, m_decY};
    for (ovu_Control *part : parts) {
        if (!part)
            continue;
        ovu_Control::RemoveChild(part->Id());
        delete part;
    }
    m_thumb = nullptr;
    m_incX = m_incY = m_decX = m_decY = nullptr;
}

// On either early return no field has been touched, and the constructor then skips making the
// parts.
OVU_ERRCODE ovu_Ranger::InitCommonLdl(char *ldlBlock)
{
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    ldl_datablock *b = ovu_Ldl::GetLdl()->FindDataBlock(ldlBlock, nullptr);
    if (!b)
        return OVU_ERRCODE_NOBLOCK;
    const char *word = b->GetString("type");
    // A missing or unknown word leaves a scroller, and likewise both axes for the orientation
    // below. Letter case does not count.
    OVU_RANGER_TYPE type = OVU_RANGER_TYPE_SCROLLER;
    if (word && strcasecmp(word, "slider") == 0)
        type = OVU_RANGER_TYPE_SLIDER;
    else if (word && strcasecmp(word, "spinner") == 0)
        type = OVU_RANGER_TYPE_SPINNER;
    word = b->GetString("orientation");
    OVU_RANGER_ORIENTATION orientation = OVU_RANGER_ORIENTATION_BOTH;
    if (word && strcasecmp(word, "vertical") == 0)
        orientation = OVU_RANGER_ORIENTATION_VERTICAL;
    else if (word && strcasecmp(word, "horizontal") == 0)
        orientation = OVU_RANGER_ORIENTATION_HORIZONTAL;
    // The numbers are stored as the layout gives them, without the order checks of the setters, so
    // readers of these fields cannot count on minimum <= maximum.
    return InitCommon(type, orientation, IntOr(b, "minxval", 0), IntOr(b, "maxxval", 100),
                      IntOr(b, "minyval", 0), IntOr(b, "maxyval", 100), IntOr(b, "incxval", 1),
                      IntOr(b, "incyval", 1), IntOr(b, "pagexval", 10), IntOr(b, "pageyval", 10),
                      IntOr(b, "xval", 0), IntOr(b, "yval", 0), BoolOr(b, "rigidthumb"),
                      BoolOr(b, "quantizedrag"), BoolOr(b, "resizablethumb"));
}

// Fills the fields and nothing else: no part is made, moved or notified.
OVU_ERRCODE ovu_Ranger::InitCommon(OVU_RANGER_TYPE type, OVU_RANGER_ORIENTATION orientation,
                                   long minX, long maxX, long minY, long maxY, long incX, long incY,
                                   long pageX, long pageY, long valueX, long valueY, int rigid,
                                   int quantized, int resizable)
{
    m_type = type;
    m_orientation = orientation;
    m_minX = int32_t(minX), m_maxX = int32_t(maxX), m_minY = int32_t(minY), m_maxY = int32_t(maxY);
    m_incrementX = int32_t(incX), m_incrementY = int32_t(incY);
    m_pageX = int32_t(pageX), m_pageY = int32_t(pageY);
    m_valueX = int32_t(valueX), m_valueY = int32_t(valueY);
    m_rigidThumb = rigid;
    m_quantized = quantized;
    m_resizableThumb = resizable;
    m_minThumbSize = kDefaultMinThumbSize;
    m_buttonSize = kDefaultButtonSize;
    // The pointers are dropped without deleting what they point to, so this must run before
    // CreateButtonsAndThumb, or after DestroyParts.
    m_incX = m_incY = m_decX = m_decY = nullptr;
    m_thumb = nullptr;
    m_paging = 0;
    m_pageStepX = m_pageStepY = 0;
    return OVU_ERRCODE_SUCCESS;
}

// Builds one arrow button, from its own sub-block if the layout has one, else with zero size for
// RepositionButtons to set. On failure the button is deleted, *code is set and null returned; on
// success *code is left alone, so the caller has to start it at success.
ovu_Button *ovu_Ranger::MakeButton(char *ldlBlock, const char *word, OVU_ERRCODE *code)
{
    char name[kRangerBlockNameSize];
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    // Passing this as the cookie is what lets the static callback find its ranger.
    ovu_Button *button = RangerSubBlock(name, ldlBlock, word)
                             ? new ovu_Button(&err, ovu_UniqueId(), name, &RangerButtonActionCallback, this)
                             : new ovu_Button(&err, ovu_UniqueId(), 0, 0, 0, 0, &RangerButtonActionCallback, this);
    if (err != OVU_ERRCODE_SUCCESS) {
        delete button;
        *code = OVU_ERRCODE_NOMEMORY;
        return nullptr;
    }
    ovu_Control::AddChild(button);
    return button;
}

// Builds the parts that the type calls for, so m_type and m_orientation have to be set already. If
// a later part fails, those already made stay in their fields, and the destructor frees them.
OVU_ERRCODE ovu_Ranger::CreateButtonsAndThumb(char *ldlBlock)
{
    if (m_type != OVU_RANGER_TYPE_SPINNER) {
        char name[kRangerBlockNameSize];
        OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
        ovu_Thumb *thumb = RangerSubBlock(name, ldlBlock, kThumbWord)
                               ? new ovu_Thumb(&err, ovu_UniqueId(), name, &RangerThumbActionCallback, this)
                               : new ovu_Thumb(&err, ovu_UniqueId(), 0, 0, 0, 0, &RangerThumbActionCallback, this);
        if (err != OVU_ERRCODE_SUCCESS) {
            delete thumb;
            return OVU_ERRCODE_NOMEMORY;
        }
        // Stored before the reposition, which works through m_thumb. The 0 keeps the owner's
        // callback from running on a ranger still under construction.
        m_thumb = thumb;
        ovu_Control::AddChild(thumb);
        RepositionThumb(0);
    }
    if (m_type == OVU_RANGER_TYPE_SLIDER)
        return RepositionButtons();
    OVU_ERRCODE code = OVU_ERRCODE_SUCCESS;
    long candidate = 0;
    if (m_orientation != OVU_RANGER_ORIENTATION_VERTICAL) {
        m_incX = MakeButton(ldlBlock, "incx", &code);
        // Once the first button has failed the second is not tried, and the return below comes
        // before either pointer is read.
        m_decX = code ? nullptr : MakeButton(ldlBlock, "decx", &code);
        if (code)
            return code;
        candidate = m_incX->Width() > m_decX->Width() ? m_incX->Width() : m_decX->Width();
    }
    if (m_orientation != OVU_RANGER_ORIENTATION_HORIZONTAL) {
        m_incY = MakeButton(ldlBlock, "incy", &code);
        m_decY = code ? nullptr : MakeButton(ldlBlock, "decy", &code);
        if (code)
            return code;
        // One size serves all arrows: the greatest width of the X pair and height of the Y pair.
        // Widths of 12 and 16 with heights of 14 give 16.
        candidate = m_incY->Height() > candidate ? m_incY->Height() : candidate;
        candidate = m_decY->Height() > candidate ? m_decY->Height() : candidate;
    }
    // Buttons without a layout size measure 0, and the default size then stays.
    if (candidate > 0)
        m_buttonSize = int32_t(candidate);
    return RepositionButtons();
}

// ---- placing the parts --------------------------------------------------------------------------

OVU_ERRCODE ovu_Ranger::RepositionButtons()
{
    if (m_incX) {
        m_incX->Resize(m_buttonSize, m_height);
        m_incX->Move(m_width, 0);
    }
    if (m_incY) {
        m_incY->Resize(m_width, m_buttonSize);
        m_incY->Move(0, m_height);
    }
    if (m_decX) {
        m_decX->Resize(m_buttonSize, m_height);
        m_decX->Move(-m_buttonSize, 0);
    }
    if (m_decY) {
        m_decY->Resize(m_width, m_buttonSize);
        m_decY->Move(0, -m_buttonSize);
    }
    return OVU_ERRCODE_SUCCESS;
}

// Brings the thumb into line with the values, range and page. With notify set, the callback runs
// even if the value is the same as before, as with a step at the end of the range.
OVU_ERRCODE ovu_Ranger::RepositionThumb(int notify)
{
    if (m_thumb && m_resizableThumb == 1) {
        long w = ThumbSpan(m_pageX, m_minX, m_maxX, m_width);
        long h = ThumbSpan(m_pageY, m_minY, m_maxY, m_height);
        // A rigid thumb keeps the minimum size whatever the page is. An axis whose minimum equals
        // its maximum is exempt: there the thumb goes on filling the track, as the unused axis of
        // a one-way ranger can.
        if (m_rigidThumb && m_maxX != m_minX)
            w = m_minThumbSize;
        if (m_rigidThumb && m_maxY != m_minY)
            h = m_minThumbSize;
        // The minimum is enforced just on axes the orientation uses, and a track shorter than the
        // minimum caps it: minimum 10 on a track of 6 gives 6.
        if (m_orientation != OVU_RANGER_ORIENTATION_VERTICAL && w < m_minThumbSize)
            w = m_minThumbSize < m_width ? m_minThumbSize : m_width;
        if (m_orientation != OVU_RANGER_ORIENTATION_HORIZONTAL && h < m_minThumbSize)
            h = m_minThumbSize < m_height ? m_minThumbSize : m_height;
        m_thumb->Resize(w, h);
    }
    // Placing follows sizing because ValueToPosition reads the thumb's size to find how far it can
    // travel.
    if (m_thumb) {
        long x = m_valueX, y = m_valueY;
        ValueToPosition(&x, &y);
        m_thumb->Move(x, y);
    }
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
    if (notify)
        Notify(kRangerChanged, 0);
    return OVU_ERRCODE_SUCCESS;
}

// ---- conversions ----------------------------------------------------------------------------------

OVU_ERRCODE ovu_Ranger::ValueToPosition(long *x, long *y) const
{
    if (!m_thumb)
        return OVU_ERRCODE_NOTAPPLICABLE;
    if (*x < m_minX || *x > m_maxX || *y < m_minY || *y > m_maxY)
        return OVU_ERRCODE_OUTOFRANGE;
    // The thumb travels over the track less its own length. With track 222, thumb 22 and range 0
    // to 100, value 25 lands at 200 * 25 / 100 = 50. A single-value range has no width to divide
    // by and gives 0.
    long trackX = m_width - m_thumb->Width(), trackY = m_height - m_thumb->Height();
    *x = m_maxX == m_minX ? 0 : RangerRoundHalfUp(double(int32_t(trackX * (*x - m_minX))) / (m_maxX - m_minX));
    *y = m_maxY == m_minY ? 0 : RangerRoundHalfUp(double(int32_t(trackY * (*y - m_minY))) / (m_maxY - m_minY));
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Ranger::PositionToValue(long *x, long *y) const
{
    if (!m_thumb)
        return OVU_ERRCODE_NOTAPPLICABLE;
    // Works on copies so that a refusal on the Y axis does not leave *x already converted.
    long vx = *x, vy = *y;
    if (!AxisToValue(&vx, m_width, m_thumb->Width(), m_minX, m_maxX) ||
        !AxisToValue(&vy, m_height, m_thumb->Height(), m_minY, m_maxY))
        return OVU_ERRCODE_OUTOFRANGE;
    *x = vx;
    *y = vy;
    return OVU_ERRCODE_SUCCESS;
}

// Takes the point as the wanted centre of the thumb, so half the thumb comes off first: with track
// 222, thumb 22 and range 0 to 100, point 111 gives 50. Near the ends the result passes the range,
// point 0 giving -5, so the caller has to clamp it, as MouseRGrabInside does.
OVU_ERRCODE ovu_Ranger::CenterPositionToValue(long *x, long *y)
{
    if (!m_thumb)
        return OVU_ERRCODE_NOTAPPLICABLE;
    if (*x < 0 || *x >= m_width || *y < 0 || *y >= m_height)
        return OVU_ERRCODE_OUTOFRANGE;
    long tw = m_thumb->Width(), th = m_thumb->Height();
    *x = tw == m_width
             ? m_minX
             : m_minX + RangerRoundHalfUp(double(int32_t((m_maxX - m_minX) * (*x - tw / 2))) / (m_width - tw));
    *y = th == m_height
             ? m_minY
             : m_minY + RangerRoundHalfUp(double(int32_t((m_maxY - m_minY) * (*y - th / 2))) / (m_height - th));
    // Holds the stored values, not the results, in range; because of this the method cannot be
    // const.
    m_valueX = int32_t(Clamp(m_valueX, m_minX, m_maxX));
    m_valueY = int32_t(Clamp(m_valueY, m_minY, m_maxY));
    return OVU_ERRCODE_SUCCESS;
}

// ---- setters and steps ------------------------------------------------------------------------------

OVU_ERRCODE ovu_Ranger::SetMinThumbSize(long size)
{
    m_minThumbSize = int32_t(size);
    return RepositionThumb(1);
}

OVU_ERRCODE ovu_Ranger::UseRigidThumb(int use)
{
    m_rigidThumb = use;
    return RepositionThumb(1);
}

OVU_ERRCODE ovu_Ranger::UseResizableThumb(int use)
{
    m_resizableThumb = use;
    return RepositionThumb(1);
}

// Nothing is moved here; the setting counts from the next drag, when ThumbMoved reads it.
OVU_ERRCODE ovu_Ranger::UseQuantizedDragging(int use)
{
    m_quantized = use;
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Ranger::SetButtonSize(long size)
{
    m_buttonSize = int32_t(size);
    return RepositionButtons();
}

// Both axes are checked before either is stored, so a refusal changes nothing. The other paired
// setters do the same.
OVU_ERRCODE ovu_Ranger::SetValue(long x, long y)
{
    if (x < m_minX || x > m_maxX || y < m_minY || y > m_maxY)
        return OVU_ERRCODE_OUTOFRANGE;
    m_valueX = int32_t(x), m_valueY = int32_t(y);
    return RepositionThumb(1);
}

// A value below the new minimum is pulled up to it. To shift a range from 0..100 to 200..300, set
// the maximum first: a minimum of 200 is refused while the maximum is 100.
OVU_ERRCODE ovu_Ranger::SetMinimum(long x, long y)
{
    if (x > m_maxX || y > m_maxY)
        return OVU_ERRCODE_OUTOFRANGE;
    m_minX = int32_t(x), m_minY = int32_t(y);
    m_valueX = m_valueX < m_minX ? m_minX : m_valueX;
    m_valueY = m_valueY < m_minY ? m_minY : m_valueY;
    return RepositionThumb(1);
}

// The mirror of SetMinimum: to shift a range downward, set the minimum first.
OVU_ERRCODE ovu_Ranger::SetMaximum(long x, long y)
{
    if (x < m_minX || y < m_minY)
        return OVU_ERRCODE_OUTOFRANGE;
    m_maxX = int32_t(x), m_maxY = int32_t(y);
    m_valueX = m_valueX > m_maxX ? m_maxX : m_valueX;
    m_valueY = m_valueY > m_maxY ? m_maxY : m_valueY;
    return RepositionThumb(1);
}

// The increment may be 0 but not above the page. To go from 1 and 10 to 20 and 50, set the page
// first.
OVU_ERRCODE ovu_Ranger::SetIncrement(long x, long y)
{
    if (x < 0 || x > m_pageX || y < 0 || y > m_pageY)
        return OVU_ERRCODE_OUTOFRANGE;
    m_incrementX = int32_t(x), m_incrementY = int32_t(y);
    return RepositionThumb(1);
}

// The page also sets the thumb's length, so this can resize it as well as change the step.
OVU_ERRCODE ovu_Ranger::SetPage(long x, long y)
{
    if (x < m_incrementX || y < m_incrementY)
        return OVU_ERRCODE_OUTOFRANGE;
    m_pageX = int32_t(x), m_pageY = int32_t(y);
    return RepositionThumb(1);
}

OVU_ERRCODE ovu_Ranger::IncrementUpX() { return StepX(+long(m_incrementX)); }

OVU_ERRCODE ovu_Ranger::IncrementUpY() { return StepY(+long(m_incrementY)); }

OVU_ERRCODE ovu_Ranger::IncrementDownX() { return StepX(-long(m_incrementX)); }

OVU_ERRCODE ovu_Ranger::IncrementDownY() { return StepY(-long(m_incrementY)); }

OVU_ERRCODE ovu_Ranger::PageUpX() { return StepX(+long(m_pageX)); }

OVU_ERRCODE ovu_Ranger::PageUpY() { return StepY(+long(m_pageY)); }

OVU_ERRCODE ovu_Ranger::PageDownX() { return StepX(-long(m_pageX)); }

OVU_ERRCODE ovu_Ranger::PageDownY() { return StepY(-long(m_pageY)); }

// The sum is made in long and then clamped, so a step near the end lands on it: 95 plus 10 in a
// range up to 100 gives 100.
OVU_ERRCODE ovu_Ranger::StepX(long delta)
{
    m_valueX = int32_t(Clamp(long(m_valueX) + delta, m_minX, m_maxX));
    return RepositionThumb(1);
}

OVU_ERRCODE ovu_Ranger::StepY(long delta)
{
    m_valueY = int32_t(Clamp(long(m_valueY) + delta, m_minY, m_maxY));
    return RepositionThumb(1);
}

// Reads the thumb's position back into the values; callers have to make sure that m_thumb exists.
void ovu_Ranger::ThumbToValues()
{
    long x = m_thumb->X(), y = m_thumb->Y();
    // A refused conversion (a thumb that does not fit its track) keeps the
    // values: taken as they were, the pixel position would pass for a value
    // far outside the range, and every reader would run with it.
    if (PositionToValue(&x, &y) == OVU_ERRCODE_SUCCESS)
        m_valueX = int32_t(x), m_valueY = int32_t(y);
    ShouldDraw(OVU_DRAWFLAG_UPDATE);
}

OVU_ERRCODE ovu_Ranger::ThumbMoved(int notify)
{
    if (!m_thumb)
        return OVU_ERRCODE_SUCCESS;
    ThumbToValues();
    // Repositioning snaps the thumb to the exact pixel of its value. With 200 pixels of travel and
    // range 0 to 10, a drag to 47 gives value 2 and the thumb goes back to 40. Otherwise it stays
    // under the pointer and just the owner hears of it.
    if (m_quantized || notify)
        return RepositionThumb(1);
    Notify(kRangerChanged, 0);
    return OVU_ERRCODE_SUCCESS;
}

// An axis with a step of 0 keeps its value, so a press beside the thumb moves one axis and a press
// off its corner moves both.
void ovu_Ranger::PagingStep()
{
    m_valueX = int32_t(Clamp(long(m_valueX) + m_pageStepX, m_minX, m_maxX));
    m_valueY = int32_t(Clamp(long(m_valueY) + m_pageStepY, m_minY, m_maxY));
}

OVU_ERRCODE ovu_Ranger::SlideThumb()
{
    PagingStep();
    return RepositionThumb(1);
}

OVU_ERRCODE ovu_Ranger::Resize(long width, long height)
{
    // The base goes first because the parts are laid out from m_width and m_height.
    ovu_StateControl::Resize(width, height);
    RepositionThumb(1);
    RepositionButtons();
    return OVU_ERRCODE_SUCCESS;
}

// ---- callbacks of the parts -----------------------------------------------------------------------

void ovu_Ranger::RangerThumbActionCallback(ovu_Control *, unsigned long action, unsigned long,
                                           void *cookie)
{
    ovu_Ranger *ranger = static_cast<ovu_Ranger *>(cookie);
    // Ignores calls that come while the thumb is being built, before its pointer is stored.
    if (!ranger || !ranger->m_thumb)
        return;
    if (action == kThumbDragged) {
        ranger->ThumbMoved(0);
    } else if (action == kThumbReleased) {
        // Settles the thumb on the pixel of its value even after a drag that was not quantized.
        ranger->ThumbToValues();
        ranger->RepositionThumb(1);
    }
}

void ovu_Ranger::RangerButtonActionCallback(ovu_Control *control, unsigned long action,
                                            unsigned long, void *cookie)
{
    ovu_Ranger *ranger = static_cast<ovu_Ranger *>(cookie);
    if (!ranger || action != OVU_BUTTON_ACTION_DOWN)
        return;
    // The last branch takes whatever is not one of the first three, which among the buttons made
    // by MakeButton leaves the Y decrement. A further button would need its own test.
    if (control == ranger->m_incX)
        ranger->IncrementUpX();
    else if (control == ranger->m_incY)
        ranger->IncrementUpY();
    else if (control == ranger->m_decX)
        ranger->IncrementDownX();
    else
        ranger->IncrementDownY();
}

// ---- the mouse on the track -------------------------------------------------------------------------

bool ovu_Ranger::OwnPart(const ovu_Region *region) const
{
    // The arrow buttons do not count: while one of them sees the mouse, the ranger treats the
    // pointer as elsewhere.
    return region == this || (m_thumb && region == m_thumb);
}

OVU_ERRCODE ovu_Ranger::MouseLGrabInside(ovu_MouseEvent *event)
{
    if (!m_thumb || !event)
        return OVU_ERRCODE_SUCCESS;
    if (!TakeCapture())
        return MouseLGrabOutside(event);
    HideTipWindow();
    // Checked before BeginPress, so that a press on a child does not also page the track.
    if (m_mouseReaction != OVU_ERRCODE_UNHANDLED)
        return OVU_ERRCODE_SUCCESS;  // the thumb or a button took it
    BeginPress();
    // Event and ranger share one coordinate frame, while the thumb's position is relative to the
    // ranger.
    long mx = event->x - m_x, my = event->y - m_y;
    long tx = m_thumb->X(), ty = m_thumb->Y();
    // Widened before the sign turns: a layout may give the most negative page.
    m_pageStepX = mx < tx ? -long(m_pageX) : (mx >= tx + m_thumb->Width() ? long(m_pageX) : 0);
    // Before the thumb steps down, past it up, on it not at all. With the thumb at 50 and 22 long,
    // 49 gives minus a page, 50 to 71 give 0, and 72 gives plus a page.
    m_pageStepY = my < ty ? -long(m_pageY) : (my >= ty + m_thumb->Height() ? long(m_pageY) : 0);
    // The first page is taken at once; PostChildrenCallback does the repeats, using steps that are
    // not worked out again while the button is held.
    SlideThumb();
    m_paging = 1;
    m_startWaitTime = event->time;
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    ShouldDraw(OVU_DRAWFLAG_LGRABINSIDE);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Ranger::PostChildrenCallback(ovu_MouseEvent *event)
{
    if (!m_paging || !event)
        return OVU_ERRCODE_SUCCESS;
    uint32_t now = event->time;
    // Two waits must both be over: the one since the press and the one since the last repeat. With
    // m_timeOut 500 and m_repeatTime 100, a press at 1000 repeats no sooner than 1501, and then no
    // sooner than 1602.
    if (now - m_startWaitTime <= m_timeOut || now - m_lastRepeatTime <= m_repeatTime)
        return OVU_ERRCODE_SUCCESS;
    m_lastRepeatTime = now;
    SlideThumb();
    MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Ranger::MouseLDragAway(ovu_MouseEvent *)
{
    // Leaving the track only pauses the repeat. Ownership and steps are kept, so MouseLDragOver
    // can take it up again.
    if (m_thumb && m_whichOwnsMouse == this)
        m_paging = 0;
    MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Ranger::MouseLDragOver(ovu_MouseEvent *event)
{
    if (!TakeCapture())
        return MouseLDragOutside(event);
    // The start time is not renewed, so the first wait is not served a second time.
    if (m_thumb && m_whichOwnsMouse == this)
        m_paging = 1;
    MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Ranger::MouseLDropInside(ovu_MouseEvent *event)
{
    if (!m_thumb)
        return OVU_ERRCODE_SUCCESS;
    // The thumb deals with its own release, so the ranger just stops paging and leaves the event
    // unmarked.
    if (m_whichSeesMouse == m_thumb) {
        m_paging = 0;
        return OVU_ERRCODE_SUCCESS;
    }
    if (!TakeCapture())
        return MouseLDropOutside(event);
    // A press that began on the track ends here. A release from elsewhere only makes the ranger
    // active. Neither notifies, since each page step already did.
    if (m_whichOwnsMouse == this) {
        PlaySound(OVU_SOUNDBASE_EXECUTE);
        ReleaseMouseOwnership();
        m_paging = 0;
    } else {
        PlaySound(OVU_SOUNDBASE_ACTIVATE);
        SetFlags(OVU_CONTROL_ACTIVE, true);
        ShouldDraw(OVU_DRAWFLAG_LDROPINSIDE);
    }
    MarkHandled();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Ranger::MouseLDropOutside(ovu_MouseEvent *)
{
    if (!m_thumb || m_whichOwnsMouse != this)
        return OVU_ERRCODE_SUCCESS;
    ReleaseMouseOwnership();
    m_paging = 0;
    MarkHandled();
    SetFlags(OVU_CONTROL_ACTIVE, false);
    ShouldDraw(OVU_DRAWFLAG_LDROPOUTSIDE);
    return OVU_ERRCODE_SUCCESS;
}

// Jumps both values to the point pressed. If the conversion refuses the point the values stay, yet
// the press still counts as taken and the callback still runs.
OVU_ERRCODE ovu_Ranger::MouseRGrabInside(ovu_MouseEvent *event)
{
    if (!m_thumb || !event)
        return OVU_ERRCODE_SUCCESS;
    if (!TakeCapture())
        return MouseRGrabOutside(event);
    PlaySound(OVU_SOUNDBASE_ENGAGE);
    long x = event->x - m_x, y = event->y - m_y;
    if (CenterPositionToValue(&x, &y) == OVU_ERRCODE_SUCCESS) {
        m_valueX = int32_t(Clamp(x, m_minX, m_maxX));
        m_valueY = int32_t(Clamp(y, m_minY, m_maxY));
    }
    m_mouseReaction = OVU_ERRCODE_TAKEN;
    ShouldDraw(kDrawRGrabInside);
    RepositionThumb(1);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Ranger::MouseMoveOver(ovu_MouseEvent *event)
{
    // Claims the pointer when no region has it; if a region other than the ranger or its thumb has
    // it, this is no move over the ranger.
    if (!m_whichSeesMouse)
        SetWhichSeesMouse(this, 0);
    else if (!OwnPart(m_whichSeesMouse))
        return MouseMoveOutside(event);
    PlaySound(OVU_SOUNDBASE_ACTIVATE);
    MarkHandled();
    SetFlags(OVU_CONTROL_ACTIVE, true);
    ShouldDraw(OVU_DRAWFLAG_MOVEOVER);
    Notify(kRangerMovedOver, 0);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_Ranger::MouseMoveInside(ovu_MouseEvent *event)
{
    if (m_whichSeesMouse && !OwnPart(m_whichSeesMouse))
        return MouseMoveAway(event);
    // An active ranger has already answered this entry, so the sound and the notification are not
    // repeated with each movement.
    if (IsActive())
        return OVU_ERRCODE_SUCCESS;
    return MouseMoveOver(event);
}
