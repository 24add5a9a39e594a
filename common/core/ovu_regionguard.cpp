/*
 * Keeps the open guards as a linked stack: constructors push, destructors pop, and Bury walks all
 * of it, since one region can have several.
 */
#include "common/core/ovu_regionguard.h"

ovu_RegionGuard *ovu_RegionGuard::s_top = nullptr;

ovu_RegionGuard::ovu_RegionGuard(const ovu_Region *region)
    : m_region(region), m_alive(true), m_next(s_top)
{
    s_top = this;
}

ovu_RegionGuard::~ovu_RegionGuard()
{
    s_top = m_next;
}

void ovu_RegionGuard::Bury(const ovu_Region *region)
{
    for (ovu_RegionGuard *g = s_top; g; g = g->m_next)
        if (g->m_region == region)
            g->m_alive = false;
}
