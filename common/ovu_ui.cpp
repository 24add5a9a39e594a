/*
 * Builds and takes down the root of the UI tree. The constructor sets up the region part, decides
 * whether this object becomes g_ui and then makes the layout registry. The device pointers start
 * as null and are filled in later by the RegisterObject calls.
 */
#include "common/ovu_ui.h"

#include "ldl/ovu_ldl.h"

ovu_UI *g_ui = nullptr;

namespace {

// The root and its own dimension.
const int32_t kRootObjectCount = 2;
char kRootLayoutName[] = "";

}  // namespace

ovu_UI::ovu_UI(OVU_ERRCODE *err, void *hinstance, void *hwnd, long width, long height, long bpp,
               char *ldlFile)
    : ovu_Region(err, 0, 0, 0, width, height)
{
    // When the region part failed, g_ui keeps its value and InitCommon is not run.
    if (err && *err != OVU_ERRCODE_SUCCESS)
        return;
    // Set before InitCommon, so g_ui is already in place while the registry is made and the root
    // is bound.
    g_ui = m_baseRefCount == kRootObjectCount ? this : nullptr;
    OVU_ERRCODE result = InitCommon(hinstance, hwnd, bpp, ldlFile);
    if (err)
        *err = result;
}

ovu_UI::~ovu_UI()
{
    // The registry goes first, while g_ui still points to this root. A root that is not g_ui
    // leaves the pointer alone.
    delete m_ldl;
    if (g_ui == this)
        g_ui = nullptr;
}

OVU_ERRCODE ovu_UI::InitCommon(void *hinstance, void *hwnd, long bpp, char *ldlFile)
{
    m_hinstance = hinstance;
    m_hwnd = hwnd;
    m_bpp = static_cast<int32_t>(bpp);
    m_memMap = nullptr;
    m_keyboard = nullptr;
    m_joystick = nullptr;
    m_audioManager = nullptr;
    OVU_ERRCODE ldlErr = OVU_ERRCODE_SUCCESS;
    m_ldl = new ovu_Ldl(&ldlErr, ldlFile);
    if (!m_ldl || ldlErr != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_NOMEMORY;
    if (ovu_Ldl::Associate(this, kRootLayoutName) != OVU_ERRCODE_SUCCESS)
        return OVU_ERRCODE_NOMEMORY;
    return OVU_ERRCODE_SUCCESS;
}

void ovu_UI::RegisterObject(ovu_MemMap *memMap)
{
    if (memMap)
        m_memMap = memMap;
}

void ovu_UI::RegisterObject(ovu_Keyboard *keyboard)
{
    if (keyboard)
        m_keyboard = keyboard;
}

void ovu_UI::RegisterObject(ovu_Joystick *joystick)
{
    if (joystick)
        m_joystick = joystick;
}

void ovu_UI::RegisterObject(ovu_AudioManager *audioManager)
{
    if (audioManager)
        m_audioManager = audioManager;
}
