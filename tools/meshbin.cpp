// meshbin: turns a DirectX text mesh file into a binary mesh file, checked
// by reading the result back. Names are lower-cased, as the game opens them.
//   meshbin INPUT.x OUTPUT.m
#include <cstdio>
#include <vector>

#include "util/binary_mesh.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/processor.h"

namespace {

std::vector<uint8_t> Read_All(const char *path)
{
    std::vector<uint8_t> bytes;
    if (FILE *file = fopen(path, "rb")) {
        uint8_t block[65536];
        for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;)
            bytes.insert(bytes.end(), block, block + got);
        fclose(file);
    }
    return bytes;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: meshbin INPUT.x OUTPUT.m\n");
        return 2;
    }
    init_rsqrt_table();
    Set_Path("");
    HIERARCHY_MESH_GEOMETRY *root = Load_DirectX_Mesh(argv[1]);
    if (!root) {
        fprintf(stderr, "meshbin: no mesh read from %s\n", argv[1]);
        return 1;
    }
    const bool saved = Save_Binary_Mesh(argv[2], root);
    Delete_DirectX_Mesh(root);
    const std::vector<uint8_t> written = saved ? Read_All(argv[2]) : std::vector<uint8_t>();
    HIERARCHY_MESH_GEOMETRY *check = Read_Binary_Mesh_Image(written.data(), written.size());
    if (!check) {
        fprintf(stderr, "meshbin: %s could not be written\n", argv[2]);
        return 1;
    }
    Delete_DirectX_Mesh(check);
    return 0;
}
