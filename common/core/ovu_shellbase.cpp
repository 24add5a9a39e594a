/*
 * Sets up the shell's values and attribute tables, then runs the UI object through its life.
 * Init() creates m_ui and brings its interface up, Start() loops over events and updates, and
 * Shutdown() takes the interface down before deleting the object. The three share m_ui, where null
 * means there is no UI, and each tests it first.
 */
#include "common/core/ovu_shellbase.h"

#include <new>

#include "common/core/ovu_shellui.h"

ovu_ShellBase::ovu_ShellBase(SHELL_ERRCODE *err, void *hinstance, SDL_Surface *surface,
                             const char *name, long width, long height, long bpp,
                             unsigned long numIntAtts, unsigned long numFloatAtts,
                             unsigned long numStringAtts)
{
    // Called from the constructor, this runs the version here even when a derived class overrides
    // it.
    SHELL_ERRCODE result = Initialize(hinstance, surface, name, width, height, bpp, numIntAtts,
                                      numFloatAtts, numStringAtts);
    if (err)
        *err = result;
}

ovu_ShellBase::~ovu_ShellBase()
{
    delete m_ui;
    FreeAttributes();
}

void ovu_ShellBase::FreeAttributes()
{
    delete[] m_intAtts;
    delete[] m_floatAtts;
    delete[] m_stringAtts;
    m_intAtts = nullptr;
    m_floatAtts = nullptr;
    m_stringAtts = nullptr;
}

SHELL_ERRCODE ovu_ShellBase::Initialize(void *hinstance, SDL_Surface *surface, const char *name,
                                        long width, long height, long bpp,
                                        unsigned long numIntAtts, unsigned long numFloatAtts,
                                        unsigned long numStringAtts)
{
    m_hinstance = hinstance;
    m_sdlSurface = surface;
    if (name)
        m_name = name;
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(height);
    m_bpp = static_cast<int32_t>(bpp);
    // A second Initialize replaces the tables rather than leaking them.
    FreeAttributes();
    m_numIntAtts = static_cast<uint32_t>(numIntAtts);
    m_numFloatAtts = static_cast<uint32_t>(numFloatAtts);
    m_numStringAtts = static_cast<uint32_t>(numStringAtts);
    // A size of zero leaves its table null. new[] does not initialise the ints and floats, so a
    // slot has to be set before it is read.
    if (m_numIntAtts)
        m_intAtts = new (std::nothrow) int32_t[m_numIntAtts];
    if (m_numFloatAtts)
        m_floatAtts = new (std::nothrow) float[m_numFloatAtts];
    if (m_numStringAtts)
        m_stringAtts = new (std::nothrow) astring[m_numStringAtts];
    // Only a table that was asked for can fail: sizes 10, 0 and 5 with a null float table still
    // give success.
    bool failed = (m_numIntAtts && !m_intAtts) || (m_numFloatAtts && !m_floatAtts) ||
                  (m_numStringAtts && !m_stringAtts);
    return failed ? SHELL_ERRCODE_NOATTRIBUTES : SHELL_ERRCODE_SUCCESS;
}

int ovu_ShellBase::IsStringAttSet(int i) const
{
    const char *text = m_stringAtts[i].string();
    return text && text[0] != '\0';
}

SHELL_ERRCODE ovu_ShellBase::CreateShellUi(void *hinstance, SDL_Surface *surface,
                                           const char *name, long width, long height, long bpp,
                                           int rebuildMouse)
{
    SHELL_ERRCODE err = SHELL_ERRCODE_SUCCESS;
    m_ui = new (std::nothrow)
        ovu_ShellUi(&err, hinstance, surface, this, name, width, height, bpp, rebuildMouse);
    // A UI that was allocated but reported a code stays in m_ui, so it still has to be destroyed.
    return m_ui ? err : SHELL_ERRCODE_NOSHELLUI_MEMORY;
}

SHELL_ERRCODE ovu_ShellBase::DestroyShellUi()
{
    if (!m_ui)
        return SHELL_ERRCODE_NOSHELLUI;
    delete m_ui;
    // Null lets Init() build a new UI and ends the loop in Start().
    m_ui = nullptr;
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellBase::Init()
{
    if (m_ui)
        return SHELL_ERRCODE_SUCCESS;
    SHELL_ERRCODE err =
        CreateShellUi(m_hinstance, m_sdlSurface, m_name.string(), m_width, m_height, m_bpp, 0);
    if (m_ui)
        m_ui->InitInterface();
    return err;
}

SHELL_ERRCODE ovu_ShellBase::Shutdown()
{
    if (m_ui) {
        m_ui->ShutdownInterface();
        DestroyShellUi();
    }
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE ovu_ShellBase::LaunchSim() { return SHELL_ERRCODE_SUCCESS; }

SHELL_ERRCODE ovu_ShellBase::Start()
{
    // Having no UI at the start is an error; losing it during the loop is a normal end.
    if (!m_ui)
        return SHELL_ERRCODE_NOSHELLUI;
    // The UI may be destroyed by a hook during the turn; look again each time.
    while (m_ui) {
        m_ui->GetEvent();
        if (!m_ui)
            break;
        // A shutdown asked for during GetEvent() still gets this one update before the loop ends.
        m_ui->Update();
        if (!m_ui || m_ui->IsShutdown())
            break;
    }
    return SHELL_ERRCODE_SUCCESS;
}
