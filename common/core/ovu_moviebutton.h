// ovu_MovieButton: a push button whose face is a movie. The movie comes from
// the UI's movie manager by name (a layout block names it with "movie") and
// plays into the button's window surface over the button's rectangle; the
// button itself never redraws (its draw mask is 0). It holds one reference
// on its movie and gives it back to the manager when the movie changes or
// the button goes. Main thread only; the movie's decoder has its own thread.
#pragma once

#include "common/widgets/ovu_button.h"

class ovu_Movie;

class ovu_MovieButton : public ovu_Button {
public:
    // From the layout block of that full name; its "movie" names the movie.
    ovu_MovieButton(OVU_ERRCODE *err, unsigned long id, char *ldlBlock, ovu_ControlCallback callback,
                    void *cookie);
    ovu_MovieButton(OVU_ERRCODE *err, unsigned long id, long x, long y, long width, long height,
                    char *movieName, ovu_ControlCallback callback, void *cookie);
    ~ovu_MovieButton() override;

    // Attaches the named movie (none for a null name) and releases the one
    // before, which it returns only as an identity (the manager may have
    // destroyed it). When the manager cannot supply the movie, the old one
    // stays and null is returned.
    ovu_Movie *SetMovie(char *name);
    ovu_Movie *GetMovie() const { return m_movie; }

    // Opens and starts the movie when needed and lets its new frames reach
    // the screen.
    OVU_ERRCODE Idle() override;
    // The movie is the face: nothing is drawn.
    OVU_ERRCODE DrawThis(ovu_Surface *surface, long x, long y, tagRECT *rect) override;

    static constexpr char kMovieKey[] = "movie";
    // What Idle opens and plays the movie with.
    static const unsigned long kOpenFlags = 1;
    static const int kPlayFullScreen = 1;

protected:
    ovu_Movie *m_movie = nullptr;

private:
    void InitMovieButton(char *movieName);
};
