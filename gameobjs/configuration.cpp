/*
 * Keeps a private copy of the objects path, freed when another replaces it and when the
 * configuration is destroyed.
 */
#include "gameobjs/configuration.h"

#include "util/fileio.h"

CConfiguration *Global_Config = nullptr;

CConfiguration::CConfiguration() : CMetaClass(nullptr), multiplayer(false), objectsPath(nullptr) {}

CConfiguration::~CConfiguration()
{
    delete[] objectsPath;
}

void CConfiguration::SetObjectsPath(const char *path)
{
    delete[] objectsPath;
    objectsPath = path ? CopyString(path) : nullptr;
}
