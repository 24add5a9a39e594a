// The DirectX text mesh reader. Not read yet: every name is declined.
#include "util/mesh_cache.h"

HIERARCHY_MESH_GEOMETRY *Load_DirectX_Mesh(char *)
{
    return nullptr;
}
