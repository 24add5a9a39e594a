// The SIX mesh reader. The format is not read yet: every name is declined,
// so the mesh cache reports the model as unreadable.
#include "util/mesh_cache.h"

HIERARCHY_MESH_GEOMETRY *Load_SIX_Mesh(char *)
{
    return nullptr;
}
