/*
 * Ties the button to one movie from the shared cache. Both constructors end in InitMovieButton,
 * which clears the pointer before SetMovie reads it as the previous movie. SetMovie aims the movie
 * at the parent window's surface. Idle has to be called repeatedly: it fills in a surface that was
 * not there yet, opens and starts the movie, and turns a processed frame into a dirty rectangle on
 * the window.
 */
#include "common/core/ovu_moviebutton.h"

#include "common/core/ovu_movie.h"
#include "common/core/ovu_moviemanager.h"
#include "common/core/ovu_ui.h"
#include "common/core/ovu_window.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"

namespace {

ovu_MovieManager *Manager()
{
    return g_ui ? g_ui->TheMovieManager() : nullptr;
}

char *MovieNameOf(char *ldlBlock)
{
    ldl *reader = ovu_Ldl::GetLdl();
    ldl_datablock *block = reader && ldlBlock ? reader->FindDataBlock(ldlBlock, nullptr) : nullptr;
    return block ? block->GetString(ovu_MovieButton::kMovieKey) : nullptr;
}

}  // namespace

ovu_MovieButton::ovu_MovieButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock,
                                 ovu_ControlCallback callback, void *cookie)
    : ovu_ImageBase(ldlBlock), ovu_TextBase(ldlBlock, nullptr),
      ovu_Button(err, id, ldlBlock, callback, cookie)
{
    InitMovieButton(MovieNameOf(ldlBlock));
}

ovu_MovieButton::ovu_MovieButton(OVU_ERRCODE *err, unsigned long id, long x, long y, long width,
                                 long height, char *movieName, ovu_ControlCallback callback,
                                 void *cookie)
    : ovu_ImageBase(0, OVU_IMAGEBASE_BLTTYPE_COPY, OVU_IMAGEBASE_BLTFLAG_COPY,
                    OVU_IMAGEBASE_BLTFLAG_COPY),
      ovu_TextBase("", 0), ovu_Button(err, id, x, y, width, height, callback, cookie)
{
    InitMovieButton(movieName);
}

ovu_MovieButton::~ovu_MovieButton()
{
    // Without a manager its cache, and the movie with it, is gone already.
    if (m_movie)
        if (ovu_MovieManager *manager = Manager())
            manager->Unload(m_movie);
    m_movie = nullptr;
}

void ovu_MovieButton::InitMovieButton(char *movieName)
{
    m_movie = nullptr;
    SetMovie(movieName);
    SetDrawMask(0);
}

ovu_Movie *ovu_MovieButton::SetMovie(char *name)
{
    ovu_MovieManager *manager = Manager();
    ovu_Movie *previous = m_movie;
    if (name) {
        // The new movie is loaded before the old one is unloaded. A failed load therefore changes
        // nothing, and setting the same name again does not drop the last reference in between.
        ovu_Movie *movie = manager ? manager->Load(name) : nullptr;
        if (!movie)
            return nullptr;
        movie->SetDestSurface(m_parentWindow ? m_parentWindow->TheSurface() : nullptr);
        // The rectangle wants edges, not a size: x 10 with width 100 gives a right edge of 110.
        movie->SetDestRect(m_x, m_y, m_x + m_width, m_y + m_height);
        m_movie = movie;
    } else {
        m_movie = nullptr;
    }
    if (previous && manager)
        manager->Unload(previous);
    return previous;
}

OVU_ERRCODE ovu_MovieButton::Idle()
{
    if (!m_movie)
        return OVU_ERRCODE_SUCCESS;
    // The movie may have been set while the button had no parent window, so the surface is
    // supplied here, before the movie is opened.
    if (!m_movie->GetDestSurface() && m_parentWindow)
        m_movie->SetDestSurface(m_parentWindow->TheSurface());
    if (!m_movie->IsOpen())
        m_movie->Open(kOpenFlags, nullptr, nullptr);
    if (!m_movie->IsPlaying())
        m_movie->Play(kPlayFullScreen, -1, -1);
    // Only OVU_ERRCODE_HANDLED marks the window dirty; after other results the screen is left as
    // it is.
    if (m_movie->Process() == OVU_ERRCODE_HANDLED && m_parentWindow) {
        tagRECT frame = m_movie->GetDestRect();
        m_parentWindow->AddDirtyRect(&frame);
    }
    return OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_MovieButton::DrawThis(ovu_Surface *, long, long, tagRECT *)
{
    return OVU_ERRCODE_SUCCESS;
}
