/*
 * Animates two kinds of window in small steps driven by repeated Idle calls, so no method here
 * blocks or uses a timer. Show and Hide merely set direction bits in m_flags; the next Idle calls
 * read those bits, run one step each and clear kAnimating once a step reports that it is done.
 * Until then nothing is visibly changed, and a caller that needs the end state must poll
 * IsAnimating. Both classes call the ovu_Window versions of Show, Hide, Move and Resize by
 * qualified name, because their own Show and Hide only start an animation. kAdded records whether
 * the window is a child of g_ui, so a reversal halfway does not add it twice.
 */
#include "shell/screens/mt7_slidewindow.h"

#include <algorithm>
#include <cstdlib>

#include "common/core/ovu_ui.h"
#include "ldl/ldl.h"
#include "shell/screens/mt7_ldlattr.h"

namespace {
// Reads one integer from a layout block and gives 0 when the block itself cannot be found, so a
// window without a block gets zero targets and zero steps.
long IntOf(char *ldlBlock, const char *key)
{
    ldl_datablock *block = mt7_LdlBlock(ldlBlock);
    return block ? block->GetInt(key) : 0;
}
}  // namespace

// ---- slide ------------------------------------------------------------------------------

mt7_SlideWindow::mt7_SlideWindow(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, long bpp,
                                 OVU_WINDOW_TYPE type)
    : ovu_Window(err, id, ldlBlock, bpp, type)
{
    // The base constructor reports failure through err; the position and size below mean something
    // only after it has succeeded.
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    // The start is the place the base class took from the layout. It must be stored before
    // SetFinalPosition, which measures the travel from it.
    m_startX = X();
    m_startY = Y();
    SetFinalPosition(IntOf(ldlBlock, "finalxpix"), IntOf(ldlBlock, "finalypix"));
    // Has to follow SetFinalPosition, because the sign of the acceleration comes from comparing
    // the final position with the start.
    SetIncrement(IntOf(ldlBlock, "ddxpix"), IntOf(ldlBlock, "ddypix"));
}

// Stores the target and the signed distance to it, for example start 800 and final 500 give a
// travel of -300. The acceleration is not touched, so after moving the target to the other side of
// the start, call SetIncrement again to turn its sign.
void mt7_SlideWindow::SetFinalPosition(long x, long y)
{
    m_finalX = x;
    m_finalY = y;
    m_travelX = m_finalX - m_startX;
    m_travelY = m_finalY - m_startY;
}

// Takes magnitudes and gives them the direction of travel: with start 800 and final 500, a ddx of
// 4 is stored as -4. An axis that has a distance to cover needs a nonzero value, since its speed
// is built from this alone.
void mt7_SlideWindow::SetIncrement(long ddx, long ddy)
{
    m_accelX = m_finalX < m_startX ? -ddx : ddx;
    m_accelY = m_finalY < m_startY ? -ddy : ddy;
}

// Sets one direction bit and clears the other in a single assignment, so Idle never sees both. The
// speed is left alone: a reversal halfway keeps its old speed, and the opposite acceleration first
// slows the window and then turns it.
void mt7_SlideWindow::SlideIn()
{
    m_flags = static_cast<uint8_t>((m_flags | kAnimating | kSlidingIn) & ~kSlidingOut);
}

// Mirror of SlideIn. kAdded stays set, since the window has to remain a child of the UI until
// StepOut has brought it back to the start.
void mt7_SlideWindow::SlideOut()
{
    m_flags = static_cast<uint8_t>((m_flags | kAnimating | kSlidingOut) & ~kSlidingIn);
}

// Returns success at once; the window is added to the UI and really shown by the first StepIn.
OVU_ERRCODE mt7_SlideWindow::Show()
{
    SlideIn();
    return OVU_ERRCODE_SUCCESS;
}

// The window stays visible while it slides; StepOut calls the base Hide when it arrives.
OVU_ERRCODE mt7_SlideWindow::Hide()
{
    SlideOut();
    return OVU_ERRCODE_SUCCESS;
}

// One axis of a step: accelerates and moves toward `to`, snapping to it on
// the step that would pass it. True when the axis moved.
bool mt7_SlideWindow::StepAxis(long pos, long from, long to, long travel, long accel, long *speed,
                               bool x)
{
    // Distance is measured from the starting end and compared without sign, so one test serves
    // both directions. An axis with zero travel stops here at once, and an axis that has landed on
    // its target is reported as still on the following call.
    if (std::labs(pos - from) >= std::labs(travel))
        return false;
    *speed += accel;
    // Worked case: from 800 to 500 with acceleration -4, the speeds run -4, -8, -12 and so on, and
    // 11 steps reach 536. The 12th speed is -48, which would give 488, a distance of 312 against a
    // travel of 300, so the window is put on 500 instead.
    if (std::labs(pos + *speed - from) > std::labs(travel)) {
        // Move takes both coordinates, so the other axis is passed its current value and keeps its
        // place.
        if (x)
            ovu_Window::Move(to, Y());
        else
            ovu_Window::Move(X(), to);
    } else {
        // A step that lands exactly on the target also comes this way, as the test above is
        // strictly greater.
        ovu_Window::Offset(x ? *speed : 0, x ? 0 : *speed);
    }
    return true;
}

// Returns true once neither axis has moved, which is one Idle call after the later of the two has
// landed.
bool mt7_SlideWindow::StepIn()
{
    // Only the first step of a slide in gets here. If the window was called back during a slide
    // out, it is still a child and must not be added again.
    if (!(m_flags & kAdded)) {
        if (g_ui)
            g_ui->AddChild(this);
        // The qualified call is needed: a plain Show would come back to this class and just
        // restart the slide.
        ovu_Window::Show();
        m_flags |= kAdded;
    }
    // Both results are stored before they are tested. Joining the two calls with || would skip the
    // vertical step whenever the horizontal axis moved, and the axes would run one after the
    // other.
    bool movedX = StepAxis(X(), m_startX, m_finalX, m_travelX, m_accelX, &m_speedX, true);
    bool movedY = StepAxis(Y(), m_startY, m_finalY, m_travelY, m_accelY, &m_speedY, false);
    if (movedX || movedY)
        return false;
    m_flags &= ~kSlidingIn;
    return true;
}

// Runs the same stepping with the two ends swapped and the acceleration negated. The travel is
// passed unchanged because StepAxis uses only its absolute value.
bool mt7_SlideWindow::StepOut()
{
    bool movedX = StepAxis(X(), m_finalX, m_startX, m_travelX, -m_accelX, &m_speedX, true);
    bool movedY = StepAxis(Y(), m_finalY, m_startY, m_travelY, -m_accelY, &m_speedY, false);
    if (movedX || movedY)
        return false;
    // Dropping kAdded together with the direction makes the next slide in add the window to the UI
    // again.
    m_flags &= ~(kSlidingOut | kAdded);
    ovu_Window::Hide();
    // Idle still writes to members after this call, so removing the child must not destroy this
    // object.
    if (g_ui)
        g_ui->RemoveChild(Id());
    return true;
}

// While a slide runs, the base class idle work is not done; it resumes with the first call after
// the animation ends.
OVU_ERRCODE mt7_SlideWindow::Idle()
{
    if (!(m_flags & kAnimating))
        return ovu_Window::Idle();
    // Starts as true so that kAnimating without a direction bit ends the animation instead of
    // leaving it on.
    bool done = true;
    if (m_flags & kSlidingIn)
        done = StepIn();
    else if (m_flags & kSlidingOut)
        done = StepOut();
    if (done) {
        m_flags &= ~kAnimating;
        // The next slide must start from rest; a leftover speed would make its first step too
        // long.
        m_speedX = m_speedY = 0;
    }
    return OVU_ERRCODE_SUCCESS;
}

// ---- collapse ---------------------------------------------------------------------------

mt7_CollapseWindow::mt7_CollapseWindow(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                                       long bpp, OVU_WINDOW_TYPE type)
    : ovu_Window(err, id, ldlBlock, bpp, type)
{
    if (*err != OVU_ERRCODE_SUCCESS)
        return;
    // The layout rectangle is the fully open state. Every later step is computed from these stored
    // values, not from the current position, so rounding does not build up.
    m_homeX = X();
    m_homeY = Y();
    m_fullWidth = Width();
    m_fullHeight = Height();
    // The cast drops the fraction: home 101 and width 55 give 128.5, stored as 128. The min and
    // max calls in the step methods make up for that lost half pixel.
    m_centreX = static_cast<long>(m_homeX + m_fullWidth * 0.5);
    m_centreY = static_cast<long>(m_homeY + m_fullHeight * 0.5);
    // The current step starts at its maximum. Collapsing shrinks it and expanding lets it grow
    // back, never above this value.
    m_widthStep = m_maxWidthStep = IntOf(ldlBlock, "dwpix");
    m_heightStep = m_maxHeightStep = IntOf(ldlBlock, "dhpix");
    m_widthStepChange = IntOf(ldlBlock, "ddwpix");
    m_heightStepChange = IntOf(ldlBlock, "ddhpix");
}

// Begins with the width phase whatever the current size is. On a window whose width is already
// full, that phase ends after one step and the height phase takes over.
void mt7_CollapseWindow::Expand()
{
    m_flags = static_cast<uint8_t>((m_flags | kAnimating | kHorizontal | kExpanding) &
                                   ~(kVertical | kCollapsing));
}

// Begins with the height phase, the reverse of the order in Expand, so the window first closes to
// a line and then to nothing.
void mt7_CollapseWindow::Collapse()
{
    m_flags = static_cast<uint8_t>((m_flags | kAnimating | kVertical | kCollapsing) &
                                   ~(kHorizontal | kExpanding));
}

// Restores the open rectangle at once. The flags are not changed, so an animation that is running
// carries on from the full size.
void mt7_CollapseWindow::Reset()
{
    ovu_Window::Move(m_homeX, m_homeY);
    ovu_Window::Resize(m_fullWidth, m_fullHeight);
}

OVU_ERRCODE mt7_CollapseWindow::Show()
{
    Expand();
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE mt7_CollapseWindow::Hide()
{
    Collapse();
    return OVU_ERRCODE_SUCCESS;
}

// Does one step of one phase per call, with the bits kHorizontal and kVertical telling which.
// Returns true when the height phase has finished.
bool mt7_CollapseWindow::StepExpand()
{
    // kAdded is set from construction in this class, so this branch runs only after a completed
    // collapse has removed the window.
    if (!(m_flags & kAdded)) {
        if (g_ui)
            g_ui->AddChild(this);
        ovu_Window::Show();
        m_flags |= kAdded;
    }
    if (m_flags & kHorizontal) {
        // Step sizes grow back from where a collapse left them: with a maximum of 20 and a change
        // of 4, a step of 1 becomes 5, 9, 13, 17 and then stays at 20.
        m_widthStep = std::min(m_widthStep + m_widthStepChange, m_maxWidthStep);
        long w = std::min(Width() + m_widthStep, m_fullWidth);
        // The left edge follows from the centre and may not pass home. With home 101, width 55 and
        // centre 128 the formula gives 100, and without the limit the test for home below would
        // never hold.
        long x = std::max(m_homeX, static_cast<long>(m_centreX - w * 0.5));
        ovu_Window::Resize(w, Height());
        ovu_Window::Move(x, Y());
        if (x == m_homeX)
            m_flags = static_cast<uint8_t>((m_flags & ~kHorizontal) | kVertical);
        return false;
    }
    if (m_flags & kVertical) {
        m_heightStep = std::min(m_heightStep + m_heightStepChange, m_maxHeightStep);
        long h = std::min(Height() + m_heightStep, m_fullHeight);
        long y = std::max(m_homeY, static_cast<long>(m_centreY - h * 0.5));
        ovu_Window::Resize(Width(), h);
        ovu_Window::Move(X(), y);
        // Both the height and the top edge must be back before the expansion counts as finished.
        if (h == m_fullHeight && y == m_homeY) {
            m_flags &= ~kVertical;
            return true;
        }
        return false;
    }
    // Neither phase bit is set, so there is nothing left to expand.
    return true;
}

// Undoes StepExpand in reverse order: height down to one pixel, then width down to zero, then hide
// and leave the UI.
bool mt7_CollapseWindow::StepCollapse()
{
    if (m_flags & kVertical) {
        // Steps shrink but stay at least 1, so the window keeps closing: 20 with a change of 4
        // goes 16, 12, 8, 4, 1, 1.
        m_heightStep = std::max(m_heightStep - m_heightStepChange, 1L);
        long h = std::max(Height() - m_heightStep, 1L);
        // The limit lets the end test succeed for odd heights. With home 100, height 61 and centre
        // 130, a height of 1 gives 130, which is cut to 129; an even height of 60 gives 129 by
        // itself.
        long y = std::min(static_cast<long>(m_homeY + (m_fullHeight - h) * 0.5), m_centreY - 1);
        ovu_Window::Resize(Width(), h);
        ovu_Window::Move(X(), y);
        // One pixel row is kept so that there is still a line to see while the width closes.
        if (h == 1 && y == m_centreY - 1)
            m_flags = static_cast<uint8_t>((m_flags & ~kVertical) | kHorizontal);
        return false;
    }
    if (m_flags & kHorizontal) {
        m_widthStep = std::max(m_widthStep - m_widthStepChange, 1L);
        long w = std::max(Width() - m_widthStep, 0L);
        // At width 0 this is the same sum that produced m_centreX, so the test below is met
        // exactly.
        long x = std::min(static_cast<long>(m_homeX + (m_fullWidth - w) * 0.5), m_centreX);
        ovu_Window::Resize(w, Height());
        ovu_Window::Move(x, Y());
        if (w == 0 && x == m_centreX) {
            // Clearing kAdded here pairs with the removal below and makes the next expansion add
            // the window again.
            m_flags &= ~(kHorizontal | kAdded);
            ovu_Window::Hide();
            if (g_ui)
                g_ui->RemoveChild(Id());
            return true;
        }
        return false;
    }
    return true;
}

// Same scheme as the sliding window: base idle work when at rest, one step per call while
// animating.
OVU_ERRCODE mt7_CollapseWindow::Idle()
{
    if (!(m_flags & kAnimating))
        return ovu_Window::Idle();
    bool done = true;
    if (m_flags & kExpanding)
        done = StepExpand();
    else if (m_flags & kCollapsing)
        done = StepCollapse();
    // The kExpanding or kCollapsing bit may stay set afterwards; it has no effect while kAnimating
    // is clear, and the next Expand or Collapse replaces it. The step sizes also keep their values
    // for the next run.
    if (done)
        m_flags &= ~kAnimating;
    return OVU_ERRCODE_SUCCESS;
}
