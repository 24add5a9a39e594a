// ovu_MovieManager: the front end's movie cache. Movies are loaded by name
// through it and shared; the last Unload of a movie destroys it. The shell's
// UI makes one and owns it. Main thread only.
#pragma once

#include "common/core/ovu_base.h"
#include "common/core/ovu_movie.h"
#include "common/core/ovu_resource.h"

class ovu_MovieManager : public ovu_Base {
public:
    // Makes the cache when makeCache is not 0.
    explicit ovu_MovieManager(int makeCache);
    ~ovu_MovieManager() override;
    ovu_MovieManager(const ovu_MovieManager &) = delete;
    ovu_MovieManager &operator=(const ovu_MovieManager &) = delete;

    // The cached or newly loaded movie; null when it cannot be had.
    virtual ovu_Movie *Load(char *name);
    virtual OVU_ERRCODE Unload(ovu_Movie *movie);
    virtual OVU_ERRCODE Unload(char *name);
    // 4 without a cache, else the cache's answer.
    virtual OVU_ERRCODE AddSearchPath(char *path);
    virtual OVU_ERRCODE RemoveSearchPath(char *path);

    ovu_Resource<ovu_Movie> *MovieResource() const { return m_movies; }

private:
    ovu_Resource<ovu_Movie> *m_movies;
};
