// ovu_Dimension: the layout rule of one region's position and size relative
// to a reference region: each axis anchored left/centre/right (top/centre/
// bottom), each value in pixels or in percent of the reference's size.
// Owned by its region; main thread only.
#pragma once

#include <cstdint>

#include "common/core/ovu_base.h"

class ovu_Region;

class ovu_Dimension : public ovu_Base {
public:
    // Bits of m_dimensionFlags.
    enum : uint8_t {
        HORIZONTAL_ANCHOR_MASK = 0x03,
        ANCHOR_LEFT = 0x00,
        ANCHOR_HCENTER = 0x01,
        ANCHOR_RIGHT = 0x02,
        VERTICAL_ANCHOR_MASK = 0x0C,
        ANCHOR_TOP = 0x00,
        ANCHOR_VCENTER = 0x04,
        ANCHOR_BOTTOM = 0x08,
        HPOS_PERCENT = 0x10,
        VPOS_PERCENT = 0x20,
        WIDTH_PERCENT = 0x40,
        HEIGHT_PERCENT = 0x80,
    };

    explicit ovu_Dimension(ovu_Region *parent);

    void AnchorLeft() { SetAnchor(HORIZONTAL_ANCHOR_MASK, ANCHOR_LEFT); }
    void AnchorHorizontalCenter() { SetAnchor(HORIZONTAL_ANCHOR_MASK, ANCHOR_HCENTER); }
    void AnchorRight() { SetAnchor(HORIZONTAL_ANCHOR_MASK, ANCHOR_RIGHT); }
    void AnchorTop() { SetAnchor(VERTICAL_ANCHOR_MASK, ANCHOR_TOP); }
    void AnchorVerticalCenter() { SetAnchor(VERTICAL_ANCHOR_MASK, ANCHOR_VCENTER); }
    void AnchorBottom() { SetAnchor(VERTICAL_ANCHOR_MASK, ANCHOR_BOTTOM); }

    // Non-zero: pixels; 0: percent. The stored values are not converted.
    void AbsoluteHorizontalPosition(int absolute) { SetPercent(HPOS_PERCENT, absolute); }
    void AbsoluteVerticalPosition(int absolute) { SetPercent(VPOS_PERCENT, absolute); }
    void AbsoluteHorizontalSize(int absolute) { SetPercent(WIDTH_PERCENT, absolute); }
    void AbsoluteVerticalSize(int absolute) { SetPercent(HEIGHT_PERCENT, absolute); }

    void SetParent(ovu_Region *parent) { m_parent = parent; }
    ovu_Region *GetParent() const { return m_parent; }
    uint8_t Flags() const { return m_dimensionFlags; }

    long CalculateX() const;
    long CalculateY() const;
    long CalculateWidth() const;
    long CalculateHeight() const;
    void CalculateAll(long *x, long *y, long *width, long *height) const;

    // Store a pixel value, converted into the current mode.
    void SetHorizontalPosition(long x);
    void SetVerticalPosition(long y);
    void SetHorizontalSize(long width);
    void SetVerticalSize(long height);

    // Store a value in the rule's own terms (as a layout block gives it).
    void SetHorizontalPositionRaw(int32_t value) { m_horizontalPosition = value; }
    void SetVerticalPositionRaw(int32_t value) { m_verticalPosition = value; }
    void SetHorizontalSizeRaw(int32_t value) { m_horizontalSize = value; }
    void SetVerticalSizeRaw(int32_t value) { m_verticalSize = value; }

    // The stored values, in the rule's own terms.
    int32_t HorizontalPosition() const { return m_horizontalPosition; }
    int32_t VerticalPosition() const { return m_verticalPosition; }
    int32_t HorizontalSize() const { return m_horizontalSize; }
    int32_t VerticalSize() const { return m_verticalSize; }

private:
    // One axis of the rule, so both axes share the arithmetic.
    struct Axis {
        uint8_t anchor;      // 0 near edge, 1 centre, 2 far edge
        bool posPercent;
        bool sizePercent;
        int32_t position;
        int32_t size;
    };

    void SetAnchor(uint8_t mask, uint8_t value);
    void SetPercent(uint8_t bit, int absolute);
    Axis HorizontalAxis() const;
    Axis VerticalAxis() const;
    long ParentWidth() const;
    long ParentHeight() const;

    static long CalculateSize(const Axis &axis, long parentSize);
    static long CalculatePosition(const Axis &axis, long parentSize);
    static int32_t PositionFromPixels(const Axis &axis, long parentSize, long pixels);
    static int32_t SizeFromPixels(const Axis &axis, long parentSize, long pixels);

    uint8_t m_dimensionFlags;
    int32_t m_horizontalPosition;
    int32_t m_verticalPosition;
    int32_t m_horizontalSize;
    int32_t m_verticalSize;
    ovu_Region *m_parent;
};
