/*
 * Builds a tip window and, when its layout block has a "tip" sub-block, the text line that fills
 * it. Both constructors let the window base build first and stop if it failed; the layout one then
 * makes, adds and sizes the line. The destructor takes apart only a line that was made here.
 */
#include "common/core/ovu_tipwindow.h"

#include <cstdio>

#include "common/core/ovu_uniqueid.h"
#include "common/widgets/ovu_static.h"
#include "ldl/ovu_ldl.h"

namespace {
const char kTipBlock[] = "tip";
const int kTipwindowBlockNameSize = 1024;
const long kTipwindowPrimaryDepth = 0;
}  // namespace

ovu_TipWindow::ovu_TipWindow(OVU_ERRCODE *err, unsigned long id, char *ldlBlock)
    : ovu_Window(err, id, ldlBlock, kTipwindowPrimaryDepth, OVU_WINDOW_TYPE_TIP)
{
    m_static = nullptr;
    m_ownsStatic = 0;
    // The two fields above are set first because the destructor reads them even after a failed
    // construction.
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = InitCommonLdl(ldlBlock);
    if (err)
        *err = result;
}

ovu_TipWindow::ovu_TipWindow(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height)
    : ovu_Window(err, id, x, y, width, height, kTipwindowPrimaryDepth, OVU_WINDOW_TYPE_TIP)
{
    m_static = nullptr;
    m_ownsStatic = 0;
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    OVU_ERRCODE result = InitCommon();
    if (err)
        *err = result;
}

ovu_TipWindow::~ovu_TipWindow()
{
    if (m_ownsStatic && m_static) {
        // Unhooked before it is deleted, so that the child list keeps no pointer to it.
        RemoveChild(m_static->Id());
        delete m_static;
    }
}

OVU_ERRCODE ovu_TipWindow::InitCommon()
{
    m_static = nullptr;
    m_ownsStatic = 0;
    SetDynamic(1);
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_TipWindow::InitCommonLdl(char *ldlBlock)
{
    if (!ovu_Ldl::IsValid(ldlBlock))
        return OVU_ERRCODE_REFUSED;
    InitCommon();
    char lineName[kTipwindowBlockNameSize];
    std::snprintf(lineName, sizeof lineName, "%s.%s", ldlBlock, kTipBlock);
    // A block without a text line is valid; SetStatic can supply one later.
    if (!ovu_Ldl::IsValid(lineName))
        return OVU_ERRCODE_SUCCESS;
    OVU_ERRCODE lineErr = OVU_ERRCODE_SUCCESS;
    ovu_Static *line = new ovu_Static(1, &lineErr, ovu_UniqueId(), lineName);
    if (!line)
        return OVU_ERRCODE_NOMEMORY;
    if (lineErr != OVU_ERRCODE_SUCCESS) {
        delete line;
        return lineErr;
    }
    ovu_Ldl::Remove(line);
    m_static = line;
    m_ownsStatic = 1;
    AddChild(line);
    line->Move(0, 0);
    line->Resize(m_width, m_height);
    return OVU_ERRCODE_SUCCESS;
}
