/*
 * Turns a region's stored layout rule into pixels relative to its reference region, and pixel
 * values back into the rule. Public calls unpack the flag byte into an Axis, so horizontal and
 * vertical layout share the same static arithmetic. Nothing is cached, so results follow the
 * reference region's current size. Without a reference region the stored numbers pass through as
 * they are. Under a far anchor the position depends on the size, so the size has to be set before
 * a pixel position is stored.
 */
#include "common/core/ovu_dimension.h"

#include "common/core/ovu_region.h"

namespace {

// These match the anchor bits once the vertical pair is shifted down; 0, the near edge, has no
// constant and is the fall-through case.
const uint8_t kAnchorCentre = 1;
const uint8_t kAnchorFar = 2;

// Percent conversions are made integral by adding 0.5 and truncating toward
// zero.
long RoundHalfUp(double value)
{
    return static_cast<long>(value + 0.5);
}

// pixels * 100 / parent, guarded: a reference region of size 0 gives no
// percentage to convert into, so the value becomes 0 rather than a division
// by zero.
long PixelsToPercent(long pixels, long parentSize)
{
    if (parentSize == 0)
        return 0;
    // Whole percents lose precision: 100 pixels of 640 is 15.625 and becomes 16, which
    // PercentToPixels turns back into 102.
    return RoundHalfUp(static_cast<double>(pixels) * 100.0 / static_cast<double>(parentSize));
}

long PercentToPixels(long percent, long parentSize)
{
    return RoundHalfUp(static_cast<double>(parentSize) * static_cast<double>(percent) / 100.0);
}

}  // namespace

ovu_Dimension::ovu_Dimension(ovu_Region *parent)
    : m_dimensionFlags(0), m_horizontalPosition(0), m_verticalPosition(0),
      m_horizontalSize(0), m_verticalSize(0), m_parent(parent)
{
}

void ovu_Dimension::SetAnchor(uint8_t mask, uint8_t value)
{
    // Clearing the mask first keeps the other axis and the percent bits; value must lie inside
    // mask.
    m_dimensionFlags = static_cast<uint8_t>((m_dimensionFlags & ~mask) | value);
}

void ovu_Dimension::SetPercent(uint8_t bit, int absolute)
{
    if (absolute)
        m_dimensionFlags = static_cast<uint8_t>(m_dimensionFlags & ~bit);
    else
        m_dimensionFlags = static_cast<uint8_t>(m_dimensionFlags | bit);
}

ovu_Dimension::Axis ovu_Dimension::HorizontalAxis() const
{
    return Axis{static_cast<uint8_t>(m_dimensionFlags & HORIZONTAL_ANCHOR_MASK),
                (m_dimensionFlags & HPOS_PERCENT) != 0, (m_dimensionFlags & WIDTH_PERCENT) != 0,
                m_horizontalPosition, m_horizontalSize};
}

ovu_Dimension::Axis ovu_Dimension::VerticalAxis() const
{
    // Shifting by 2 brings the vertical anchor into the horizontal range, so ANCHOR_BOTTOM, 0x08,
    // becomes 2 and equals kAnchorFar.
    return Axis{static_cast<uint8_t>((m_dimensionFlags & VERTICAL_ANCHOR_MASK) >> 2),
                (m_dimensionFlags & VPOS_PERCENT) != 0, (m_dimensionFlags & HEIGHT_PERCENT) != 0,
                m_verticalPosition, m_verticalSize};
}

long ovu_Dimension::ParentWidth() const
{
    // Callers test m_parent for null before they get here.
    return m_parent->Width();
}

long ovu_Dimension::ParentHeight() const
{
    return m_parent->Height();
}

long ovu_Dimension::CalculateSize(const Axis &axis, long parentSize)
{
    if (axis.sizePercent)
        return PercentToPixels(axis.size, parentSize);
    return axis.size;
}

long ovu_Dimension::CalculatePosition(const Axis &axis, long parentSize)
{
    // The size comes first because centre and far anchors are measured with it: width 100 in 640
    // centres at 270.
    long size = CalculateSize(axis, parentSize);
    if (axis.anchor == kAnchorCentre)
        return (parentSize - size) / 2;
    if (axis.anchor == kAnchorFar) {
        // In percent the one-percent step is rounded first and then
        // multiplied: 10 percent of 640 is 60, not 64.
        long offset = axis.position;
        if (axis.posPercent)
            offset = axis.position * RoundHalfUp(static_cast<double>(parentSize) / 100.0);
        // The offset runs inward from the far edge: parent 640, size 100 and offset 10 give 530.
        return parentSize - size - offset;
    }
    if (axis.posPercent)
        return PercentToPixels(axis.position, parentSize);
    return axis.position;
}

int32_t ovu_Dimension::PositionFromPixels(const Axis &axis, long parentSize, long pixels)
{
    // CalculatePosition ignores the stored position of a centred axis, so the pixels are kept as
    // given, even in percent mode.
    if (axis.anchor == kAnchorCentre)
        return static_cast<int32_t>(pixels);
    if (axis.anchor == kAnchorFar) {
        // Solves the far-edge formula for the offset: 640 - 100 - 530 gives 10.
        long offset = parentSize - CalculateSize(axis, parentSize) - pixels;
        return static_cast<int32_t>(axis.posPercent ? PixelsToPercent(offset, parentSize) : offset);
    }
    return static_cast<int32_t>(axis.posPercent ? PixelsToPercent(pixels, parentSize) : pixels);
}

int32_t ovu_Dimension::SizeFromPixels(const Axis &axis, long parentSize, long pixels)
{
    return static_cast<int32_t>(axis.sizePercent ? PixelsToPercent(pixels, parentSize) : pixels);
}

long ovu_Dimension::CalculateWidth() const
{
    // A percentage cannot be resolved without a reference size, so the stored number is returned
    // whatever the percent bit says.
    if (!m_parent)
        return m_horizontalSize;
    return CalculateSize(HorizontalAxis(), ParentWidth());
}

long ovu_Dimension::CalculateHeight() const
{
    if (!m_parent)
        return m_verticalSize;
    return CalculateSize(VerticalAxis(), ParentHeight());
}

long ovu_Dimension::CalculateX() const
{
    if (!m_parent)
        return m_horizontalPosition;
    return CalculatePosition(HorizontalAxis(), ParentWidth());
}

long ovu_Dimension::CalculateY() const
{
    if (!m_parent)
        return m_verticalPosition;
    return CalculatePosition(VerticalAxis(), ParentHeight());
}

void ovu_Dimension::CalculateAll(long *x, long *y, long *width, long *height) const
{
    // A caller passes null for a value it does not need.
    if (x)
        *x = CalculateX();
    if (y)
        *y = CalculateY();
    if (width)
        *width = CalculateWidth();
    if (height)
        *height = CalculateHeight();
}

void ovu_Dimension::SetHorizontalPosition(long x)
{
    m_horizontalPosition = m_parent ? PositionFromPixels(HorizontalAxis(), ParentWidth(), x)
                                    : static_cast<int32_t>(x);
}

void ovu_Dimension::SetVerticalPosition(long y)
{
    m_verticalPosition = m_parent ? PositionFromPixels(VerticalAxis(), ParentHeight(), y)
                                  : static_cast<int32_t>(y);
}

void ovu_Dimension::SetHorizontalSize(long width)
{
    m_horizontalSize = m_parent ? SizeFromPixels(HorizontalAxis(), ParentWidth(), width)
                                : static_cast<int32_t>(width);
}

void ovu_Dimension::SetVerticalSize(long height)
{
    m_verticalSize = m_parent ? SizeFromPixels(VerticalAxis(), ParentHeight(), height)
                              : static_cast<int32_t>(height);
}
