// ovu_RegionGuard: tells a running mouse dispatch whether the region it is
// working on still exists. A handler may, through a control's callback,
// destroy its own region (or an ancestor); the dispatch then must not touch
// it again. Each dispatch step opens a guard on its stack; the region's
// destructor marks every open guard of it dead. Main thread only; guards nest
// strictly, as the calls that open them do.
#pragma once

class ovu_Region;

class ovu_RegionGuard {
public:
    explicit ovu_RegionGuard(const ovu_Region *region);
    ~ovu_RegionGuard();
    ovu_RegionGuard(const ovu_RegionGuard &) = delete;
    ovu_RegionGuard &operator=(const ovu_RegionGuard &) = delete;

    bool Alive() const { return m_alive; }
    // Called by the region's destructor.
    static void Bury(const ovu_Region *region);

private:
    const ovu_Region *m_region;
    bool m_alive;
    ovu_RegionGuard *m_next;
    static ovu_RegionGuard *s_top;
};
