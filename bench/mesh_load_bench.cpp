// Loading a model of 5000 faces (a 51 x 51 grid of vertices, two triangles
// per cell) from each mesh format (binary, DirectX text, SIX), through the readers the mesh cache uses.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "render/face_material.h"
#include "render/mesh.h"
#include "util/binary_mesh.h"
#include "util/byte_writer.h"
#include "util/fileio.h"
#include "util/mesh_cache.h"
#include "util/processor.h"

namespace {

// Compares mesh readers on one grid model that is generated at run time. Grid_Files writes the
// DirectX and SIX texts to a temporary directory, then loads the DirectX one and saves it as the
// binary file, so that format depends on the DirectX reader working. Load runs a given reader over
// its file and checks the face count on each pass. The files are shared by the benchmarks and
// removed when the program ends.
const int SIDE = 51;   // vertices per row: 50 x 50 cells, 5000 triangles

// Vertices are numbered row by row: Vertex(1, 0) is 51 and the last, Vertex(50, 50), is 2600.
int Vertex(int row, int column)
{
    return row * SIDE + column;
}

std::string Grid_X_Text()
{
    std::string s = "xof 0302txt 0032\nHeader {\n 1;\n 0;\n 1;\n}\nFrame grid {\n FrameTransformMatrix {\n"
                    "  1.0,0.0,0.0,0.0,\n  0.0,1.0,0.0,0.0,\n  0.0,0.0,1.0,0.0,\n  0.0,0.0,0.0,1.0;;\n }\n Mesh {\n";
    char line[96];
    s += std::to_string(SIDE * SIDE) + ";\n";
    for (int r = 0; r < SIDE; r++)
        for (int c = 0; c < SIDE; c++) {
            // Heights repeat in steps of 0.01 from 0 to 0.10: row 1, column 2 gives 13 % 11 = 2,
            // so 0.02. The last vertex ends in a second semicolon, which closes the array, where
            // the others have a comma.
            snprintf(line, sizeof line, "%d.0;%f;%d.0;%s\n", c, 0.01 * ((r * 7 + c * 3) % 11), r,
                     (r == SIDE - 1 && c == SIDE - 1) ? ";" : ",");
            s += line;
        }
    const int cells = (SIDE - 1) * (SIDE - 1);
    s += std::to_string(2 * cells) + ";\n";
    for (int r = 0; r < SIDE - 1; r++)
        for (int c = 0; c < SIDE - 1; c++) {
            const bool last = r == SIDE - 2 && c == SIDE - 2;
            // Cell (0, 0) gives triangles 0, 51, 1 and 1, 51, 52, which share the diagonal from 1
            // to 51 and wind the same way.
            snprintf(line, sizeof line, "3;%d,%d,%d;,\n3;%d,%d,%d;%s\n", Vertex(r, c), Vertex(r + 1, c),
                     Vertex(r, c + 1), Vertex(r, c + 1), Vertex(r + 1, c), Vertex(r + 1, c + 1), last ? ";" : ",");
            s += line;
        }
    s += " }\n}\n";
    return s;
}

std::string Grid_SIX_Text()
{
    const int cells = (SIDE - 1) * (SIDE - 1), faces = 2 * cells, vertices = SIDE * SIDE;
    char line[128];
    std::string s = "long 5 1 1\nlong 0\nfloat 0 0 0 1 1 1 1 1 1 0\nstring ;\nlong 0\nlong 0\nstring grid\n";
    s += "word 0 FFFF FFFF\nfloat 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n";
    // The counts are written in hexadecimal: 2601 vertices as a29, 15000 face corners as 3a98 and
    // 5000 faces as 1388. The sections below must have these lengths.
    snprintf(line, sizeof line, "word %x %x %x %x 0\n", vertices, vertices, 3 * faces, faces);
    s += line;
    for (int r = 0; r < SIDE; r++)
        for (int c = 0; c < SIDE; c++) {
            snprintf(line, sizeof line, "float %d %f %d\n", c, 0.01 * ((r * 7 + c * 3) % 11), r);
            s += line;
        }
    for (int i = 0; i < vertices; i++)
        s += "float 0 1 0\n";
    for (int i = 0; i < 3 * faces; i++)
        s += "float 0 0\n";
    for (int r = 0; r < SIDE - 1; r++)
        for (int c = 0; c < SIDE - 1; c++) {
            snprintf(line, sizeof line, "word 0\nword %x %x %x\nword 0\nword %x %x %x\n", Vertex(r, c),
                     Vertex(r + 1, c), Vertex(r, c + 1), Vertex(r, c + 1), Vertex(r + 1, c), Vertex(r + 1, c + 1));
            s += line;
        }
    return s;
}

void Write_Text(const char *name, const std::string &text)
{
    FILE *f = fopen(name, "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

struct Grid_Files {
    Grid_Files()
    {
        init_rsqrt_table();
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/meshbenchXXXXXX";
        dir = mkdtemp(pattern);
        chdir(dir.c_str());
        Set_Path("./");
        Write_Text("grid.x", Grid_X_Text());
        Write_Text("grid.six", Grid_SIX_Text());
        char name[] = "grid.x";
        HIERARCHY_MESH_GEOMETRY *root = Load_DirectX_Mesh(name);
        faces = root && root->Geometry ? root->Geometry->Face_Count : 0;
        Save_Binary_Mesh("grid.m", root);
        Delete_DirectX_Mesh(root);
    }
    // The names are relative, so the working directory must still be the temporary one here. The
    // files go first because rmdir removes only an empty directory.
    ~Grid_Files()
    {
        remove("grid.x");
        remove("grid.m");
        remove("grid.six");
        rmdir(dir.c_str());
    }
    std::string dir;
    int faces = 0;
};

Grid_Files &Files()
{
    // Built on the first call, which Load makes before its timed loop, so writing the files is not
    // measured.
    static Grid_Files files;
    return files;
}

void Load(benchmark::State &state, HIERARCHY_MESH_GEOMETRY *(*reader)(char *), const char *file)
{
    if (Files().faces != 5000)
        state.SkipWithError("the grid model did not load");
    for (auto _ : state) {
        char name[16];
        // The readers take a non-const char pointer, so each pass hands over a fresh writable
        // copy; file names are limited to 15 characters.
        strcpy(name, file);
        HIERARCHY_MESH_GEOMETRY *root = reader(name);
        if (!root || !root->Geometry || root->Geometry->Face_Count != 5000) {
            state.SkipWithError("the model did not load");
            // SkipWithError does not leave a loop that is already running, so the break is needed
            // before root is used.
            break;
        }
        benchmark::DoNotOptimize(root);
        // Freeing the model is inside the timing: the figure is for a load and a delete together.
        Delete_DirectX_Mesh(root);
    }
    state.counters["faces"] = Files().faces;
}

void BM_LoadBinaryMesh(benchmark::State &state)
{
    Load(state, Load_Binary_Mesh, "grid.m");
}
BENCHMARK(BM_LoadBinaryMesh)->Unit(benchmark::kMillisecond);

void BM_LoadDirectXMesh(benchmark::State &state)
{
    Load(state, Load_DirectX_Mesh, "grid.x");
}
BENCHMARK(BM_LoadDirectXMesh)->Unit(benchmark::kMillisecond);

void BM_LoadSIXMesh(benchmark::State &state)
{
    Load(state, Load_SIX_Mesh, "grid.six");
}
BENCHMARK(BM_LoadSIXMesh)->Unit(benchmark::kMillisecond);

}  // namespace
