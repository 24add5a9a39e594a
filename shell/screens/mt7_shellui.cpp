/*
 * Brings up the shell's window, UI, resource map, sound and movies, and routes its keyboard
 * events. Resource maps draw on one item cache shared by the whole process; a fetch by file name
 * is recorded so that it can be released by pointer or at destruction, while a fetch by name and
 * type is not. InitUI must run before InitMemMap, which registers the map with the UI and then has
 * the layouts read. Key events are translated for the focused control in HijackEvent, and
 * HandleEvent watches for Escape.
 */
#include "shell/screens/mt7_shellui.h"

#include <cstdio>
#include <cstring>

#include "common/core/ccache.h"
#include "common/core/ovu_audiomanager.h"
#include "common/core/ovu_control.h"
#include "common/core/ovu_moviemanager.h"
#include "common/core/ovu_surface.h"
#include "common/core/ovu_ui.h"
#include "host/mt7_log.h"
#include "host/sdl_keynames.h"
#include "host/win32_time.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"
#include "shell/screens/mt7_shellbase.h"
#include "util/vesk_paths.h"

namespace {
const size_t kPathSize = 259;
const size_t kNameSize = 256;

// Built on the first call and shared by every mt7_MemMap, so items fetched through one map live in
// the same cache as those of another.
CCache &Cache()
{
    static CCache cache;
    return cache;
}
}  // namespace

// ---- resource map -----------------------------------------------------------------------

mt7_MemMap::mt7_MemMap() = default;

mt7_MemMap::mt7_MemMap(char *project, char *cacheTypes)
{
    // The cache rewrites the project name's extension in place.
    char prj[kPathSize + 1], types[kPathSize + 1];
    std::snprintf(prj, sizeof prj, "%s", project ? project : "");
    std::snprintf(types, sizeof types, "%s", cacheTypes ? cacheTypes : "");
    Cache().First(prj, types);
}

mt7_MemMap::~mt7_MemMap()
{
    // Gives back each recorded fetch before Last is called on the cache. Items obtained by name
    // and type have no record, so their holders must release them themselves.
    while (!m_allocs.IsEmpty()) {
        _tAlloc *a = m_allocs.RemoveHead();
        Cache().Nuke(a->name.string(), a->type.string());
        delete a;
    }
    Cache().Last();
}

unsigned char *mt7_MemMap::GetFileBits(char *file, unsigned long *size)
{
    if (!file)
        return nullptr;
    char name[kNameSize] = {}, type[kNameSize] = {};
    // SplitFile is given no buffer sizes, so the whole name must fit either buffer with its
    // terminator: 255 characters pass, 256 are refused.
    if (std::strlen(file) >= kNameSize)
        return nullptr;
    Cache().SplitFile(file, name, type);
    int n = 0;
    auto *bits = static_cast<unsigned char *>(Cache().Use(name, type, &n));
    if (!bits)
        return nullptr;
    // One record is made per successful fetch, so a file fetched twice has two records and needs
    // two releases.
    auto *a = new _tAlloc{bits, astring(name), astring(type)};
    m_allocs.AddHead(a);
    if (size)
        *size = static_cast<unsigned long>(n);
    return bits;
}

// The caller's pointer is cleared: the cache hands one item's bytes to every
// holder, so a second release through a stale pointer would drop another
// holder's use.
void mt7_MemMap::ReleaseFileBits(unsigned char *&bits)
{
    for (auto *l = m_allocs.GetHead(); l; l = l->next) {
        if (l->element->bits != bits)
            continue;
        // The record is taken out of the node before DeleteAt removes it, and the loop ends
        // without touching the node again. Only one matching record goes per call; a pointer that
        // matches none releases nothing but is still cleared.
        _tAlloc *a = l->element;
        m_allocs.DeleteAt(l);
        Cache().Nuke(a->name.string(), a->type.string());
        delete a;
        break;
    }
    bits = nullptr;
}

// Leaves no record in m_allocs, so the item must be returned through the overload taking name and
// type. On failure the size is left untouched.
unsigned char *mt7_MemMap::GetFileBits(char *name, char *type, long *size)
{
    int n = 0;
    auto *bits = static_cast<unsigned char *>(Cache().Use(name, type, &n));
    if (bits && size)
        *size = n;
    return bits;
}

void mt7_MemMap::ReleaseFileBits(char *name, char *type)
{
    Cache().Nuke(name, type);
}

// ---- shell UI ---------------------------------------------------------------------------

mt7_ShellUi::mt7_ShellUi(SHELL_ERRCODE *err, void *window, SDL_Surface *surface,
                         ovu_ShellBase *shell, const char *title, long width, long height,
                         long bpp, int exclusive)
    : ovu_ShellUi(err, window, surface, shell, title, width, height, bpp, 0), m_exclusive(exclusive)
{
}

mt7_ShellUi::~mt7_ShellUi() = default;

SHELL_ERRCODE mt7_ShellUi::InitWindow()
{
    if (!m_hinstance) {
        SDL_WM_SetCaption(m_name.string(), m_name.string());
        m_flags |= kFlagWindow;
    }
    // SDL fills in the character of a key press only once this is enabled; HijackEvent copies it
    // into the record that text fields read.
    SDL_EnableUNICODE(1);
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE mt7_ShellUi::InitScreen()
{
    if (!m_hinstance)
        return InitWindow();
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE mt7_ShellUi::InitUI()
{
    OVU_ERRCODE err = OVU_ERRCODE_SUCCESS;
    m_ui = new ovu_SdlUI(&err, m_hinstance, m_sdlSurface, m_width, m_height, m_bpp, nullptr, 0);
    if (!m_ui)
        return OVU_ERRCODE_NOMEMORY;
    // The constructor reports failure through err, so the UI is configured only after a success.
    // Minimizing on Alt+Tab is requested only when m_exclusive is zero.
    if (err == OVU_ERRCODE_SUCCESS) {
        if (!m_exclusive)
            m_ui->MinimizeOnAltTabOut(1);
        if (m_ui->Primary())
            m_ui->Primary()->SetChromaKey(255, 0, 255);
    }
    return err;
}

SHELL_ERRCODE mt7_ShellUi::InitMemMap()
{
    m_shellMap = new mt7_MemMap(const_cast<char *>(kProject), const_cast<char *>(kCacheTypes));
    if (!m_shellMap)
        return OVU_ERRCODE_NOMEMORY;
    // The map has to be registered with the UI, so InitUI must have created m_ui by now.
    if (!m_ui)
        return SHELL_ERRCODE_NOUI;
    m_memMap = m_shellMap;
    m_ui->RegisterObject(m_shellMap);
    if (ldl *reader = ovu_Ldl::GetLdl()) {
        // The reader receives the map before it is told to read the layout root, and keeps it
        // until ShutdownMemMap.
        reader->RegisterMemMap(m_shellMap);
        reader->ReadData(kLayoutRoot);
    }
    return SHELL_ERRCODE_SUCCESS;
}

SHELL_ERRCODE mt7_ShellUi::ShutdownMemMap()
{
    // Both the reader's pointer and m_shellMap are cleared before the base class shuts down the
    // map, so neither is left pointing at it afterwards.
    if (ldl *reader = ovu_Ldl::GetLdl())
        reader->RegisterMemMap(nullptr);
    m_shellMap = nullptr;
    return ovu_ShellUi::ShutdownMemMap();
}

SHELL_ERRCODE mt7_ShellUi::InitAudioManager()
{
    auto *shell = static_cast<mt7_ShellBase *>(m_shellBase);
    // With hush set the base setup is skipped and success is reported, so silence is no startup
    // error. Without a configuration, sound is set up as usual.
    if (shell && shell->GetConfig() && shell->GetConfig()->hush == 1)
        return SHELL_ERRCODE_SUCCESS;
    SHELL_ERRCODE result = ovu_ShellUi::InitAudioManager();
    // When there is no manager, or one of another kind, the base result is returned without the
    // sound probe.
    auto *audio = dynamic_cast<ovu_SdlAudioManager *>(m_audioManager);
    if (!audio)
        return result;
    // Attaching one known sound tests that audio really works; a failure turns the result into
    // OVU_ERRCODE_NOSOUND, and after a success the sound is detached again.
    if (!audio->AttachSound(const_cast<char *>(kProbeSound), 1))
        return OVU_ERRCODE_NOSOUND;
    audio->DetachSound(const_cast<char *>(kProbeSound));
    return result;
}

SHELL_ERRCODE mt7_ShellUi::InitMovieManager()
{
    SHELL_ERRCODE result = ovu_ShellUi::InitMovieManager();
    if (!m_movieManager)
        return result;
    char path[kPathSize + 1];
    std::snprintf(path, sizeof path, "%s/shell/movies", vesk_getdatapath());
    m_movieManager->AddSearchPath(path);
    auto *shell = static_cast<mt7_ShellBase *>(m_shellBase);
    DataTransfer *transfer = shell ? shell->GetDataTransfer() : nullptr;
    if (transfer && transfer->mediaPath[0]) {
        // A media path too long for the search path is left out rather than
        // cut into the name of another folder.
        const size_t length = strnlen(transfer->mediaPath, sizeof transfer->mediaPath);
        const char movies[] = "/shell/movies";
        // The size of movies counts its terminator, 14 bytes in all, so with a 260-byte path a
        // media path of up to 246 characters fits. The second copy brings the terminator along.
        if (length + sizeof movies <= sizeof path) {
            std::memcpy(path, transfer->mediaPath, length);
            std::memcpy(path + length, movies, sizeof movies);
            m_movieManager->AddSearchPath(path);
        }
    }
    return result;
}

SHELL_ERRCODE mt7_ShellUi::HijackEvent(SDL_Surface *surface, unsigned int, unsigned short,
                                       SDL_Event *event)
{
    // Anything but a key press or release on the shell's own surface is reported as unhandled, as
    // are keys pressed while no control has the focus and keys without a name.
    if (!event || surface != m_sdlSurface ||
        (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP))
        return OVU_ERRCODE_UNHANDLED;
    ovu_Control *focus = ovu_Control::GetKeyboardFocus();
    if (!focus)
        return OVU_ERRCODE_UNHANDLED;
    const char *name = sdl_GetDirectXKeyName(event->key.keysym.sym);
    if (!name)
        return OVU_ERRCODE_UNHANDLED;
    // The key code tells keys apart (the bindings editor), the character is
    // what a text field types.
    ovu_KeyboardEvent record{};
    record.key = static_cast<uint32_t>(event->key.keysym.sym);
    record.character = event->key.keysym.unicode;
    record.keydown = event->type == SDL_KEYDOWN ? 1 : 0;
    record.time = GetTickCount();
    std::snprintf(record.name, sizeof record.name, "%s", name);
    // The record lives on this stack frame, so it is valid only during the callback. The control's
    // answer becomes the result of the whole event.
    return focus->KeyboardCallback(&record);
}

SHELL_ERRCODE mt7_ShellUi::HandleEvent(SDL_Surface *surface, unsigned int, unsigned short,
                                       SDL_Event *event)
{
    auto *shell = static_cast<mt7_ShellBase *>(m_shellBase);
    // Acts on the press alone, so the release does not call EscapeWindow a second time. The event
    // is reported as unhandled even when Escape was acted on.
    if (event && surface == m_sdlSurface && event->type == SDL_KEYDOWN &&
        event->key.keysym.sym == kEscape && shell && shell->GetIntAtt(MT7_ATT_MENUS_UP) == 1)
        shell->EscapeWindow();
    return OVU_ERRCODE_UNHANDLED;
}
