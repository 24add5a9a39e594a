/*
 * Forwards requests to a cache that exists only if the constructor was asked for one and its
 * allocation succeeded. Without it Load gives null, while Unload and RemoveSearchPath still report
 * success.
 */
#include "common/core/ovu_moviemanager.h"

ovu_MovieManager::ovu_MovieManager(int makeCache)
    : m_movies(makeCache ? new (std::nothrow) ovu_Resource<ovu_Movie>() : nullptr)
{
}

ovu_MovieManager::~ovu_MovieManager() { delete m_movies; }

ovu_Movie *ovu_MovieManager::Load(char *name) { return m_movies ? m_movies->Load(name) : nullptr; }

OVU_ERRCODE ovu_MovieManager::Unload(ovu_Movie *movie)
{
    return m_movies ? m_movies->Unload(movie) : OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_MovieManager::Unload(char *name)
{
    return m_movies ? m_movies->Unload(name) : OVU_ERRCODE_SUCCESS;
}

OVU_ERRCODE ovu_MovieManager::AddSearchPath(char *path)
{
    // The path functions are static in ovu_Resource, so m_movies only decides whether the request
    // is passed on.
    return m_movies ? ovu_Resource<ovu_Movie>::AddSearchPath(path) : OVU_ERRCODE_BADARGUMENT;
}

OVU_ERRCODE ovu_MovieManager::RemoveSearchPath(char *path)
{
    return m_movies ? ovu_Resource<ovu_Movie>::RemoveSearchPath(path) : OVU_ERRCODE_SUCCESS;
}
