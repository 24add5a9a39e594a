// animfit CATALOGUE_DIR OBJECTS_DIR ANIMATION_DIR: the animations of every
// animated chassis and unit of the catalogue, fitted to its own model.
// ANIMATION_DIR holds each kind's sets (<source>.x, written about each
// part's rest pose) and script (<source>.txt): "gear" for the walking
// chassis, "mount", "soldier" and "chicken" for those units. A part's
// player sets the part's whole transform, so every model gets sets whose
// keys carry its own parts' rest poses:
//   OBJECTS_DIR/<file>.xb   the sets, each key placed on the rest pose that
//                           OBJECTS_DIR/<file>.m gives the part (binary)
//   OBJECTS_DIR/<file>.ecy  the kind's script compiled to play them
// Each output is read back before the next model.
#include <cstdio>
#include <string>
#include <vector>

#include "models/animation_script.h"
#include "models/animation_script_text.h"
#include "tools/lib/anim_fit.h"
#include "tools/lib/catalogue.h"
#include "util/anim_set.h"
#include "util/anim_set_xb.h"
#include "util/binary_mesh.h"
#include "util/byte_writer.h"
#include "util/mesh_cache.h"

namespace {

bool Read_File(const std::string &path, std::vector<uint8_t> *bytes)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    int c;
    while ((c = fgetc(file)) != EOF)
        bytes->push_back(static_cast<uint8_t>(c));
    return fclose(file) == 0 && !bytes->empty();
}

// The sets of `sets_path` fitted to the model at `model_path`, written to
// `out`; false with a message.
bool Write_Fitted_Sets(const std::string &model_path, const std::string &sets_path, const std::string &out)
{
    std::vector<uint8_t> image;
    if (!Read_File(model_path, &image)) {
        fprintf(stderr, "animfit: cannot read %s\n", model_path.c_str());
        return false;
    }
    HIERARCHY_MESH_GEOMETRY *model = Read_Binary_Mesh_Image(image.data(), image.size());
    if (!model) {
        fprintf(stderr, "animfit: %s is not a model\n", model_path.c_str());
        return false;
    }
    std::string path = sets_path;
    HIERARCHY_ANIMATION_SET *sets[ANIMATION_SET_ARRAY_SIZE] = {};
    const int count = Load_DirectX_Animation_Array(&path[0], sets);
    std::string error = count ? "" : "no animation set in " + sets_path;
    const bool fitted = count && Fit_Animation_Sets(model, sets, count, &error);
    const bool saved = fitted && Save_Animation_Binary(out.c_str(), sets, count);
    for (int i = 0; i < count; ++i)
        Delete_DirectX_Animation(sets[i]);
    Delete_DirectX_Mesh(model);
    if (!fitted) {
        fprintf(stderr, "animfit: %s: %s\n", model_path.c_str(), error.c_str());
        return false;
    }
    std::string written = out;
    HIERARCHY_ANIMATION_SET *check[ANIMATION_SET_ARRAY_SIZE] = {};
    const int read = saved ? Load_DirectX_Animation_Array(&written[0], check) : 0;
    for (int i = 0; i < read; ++i)
        Delete_DirectX_Animation(check[i]);
    if (read != count) {
        fprintf(stderr, "animfit: %s could not be written\n", out.c_str());
        return false;
    }
    return true;
}

// The script compiled to play `sets_file`, written to `out`.
bool Write_Script(ANIMATION_SCRIPT script, const std::string &sets_file, const std::string &out)
{
    script.Animation_File = sets_file;
    const std::vector<uint8_t> bytes = Build_Compiled_Animation_Script(script);
    ANIMATION_SCRIPT check;
    if (!Parse_Compiled_Animation_Script(bytes.data() + 8, bytes.size() - 8, check) ||
        check.Animation_File != sets_file || !Write_Bytes(out.c_str(), bytes)) {
        fprintf(stderr, "animfit: %s could not be written\n", out.c_str());
        return false;
    }
    return true;
}

// Fits the sets of `source` to the model `file` and writes its script.
bool Fit_Model(const std::string &objects, const std::string &animations, const std::string &source,
               const std::string &file)
{
    const std::string base = objects + "/" + file;
    const std::string sets = animations + "/" + source + ".x";
    std::string text = animations + "/" + source + ".txt";
    ANIMATION_SCRIPT script;
    if (!Read_Text_Animation_Script(text.c_str(), script))   // the reader has logged why
        return false;
    return Write_Fitted_Sets(base + ".m", sets, base + ".xb") && Write_Script(script, file + ".xb", base + ".ecy");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: animfit CATALOGUE_DIR OBJECTS_DIR ANIMATION_DIR\n");
        return 2;
    }
    Catalogue catalogue;
    std::string error;
    if (!Load_Catalogue(argv[1], &catalogue, &error)) {
        fprintf(stderr, "animfit: %s\n", error.c_str());
        return 1;
    }
    int models = 0;
    for (int unit = 0; unit < 2; ++unit)
        for (const Cat_Chassis &c : unit ? catalogue.units : catalogue.chassis) {
            const std::string source = Cat_Animation_Source(c, unit != 0);
            if (source.empty())
                continue;
            if (!Fit_Model(argv[2], argv[3], source, c.file))
                return 1;
            ++models;
        }
    printf("animfit: animations fitted to %d models\n", models);
    return 0;
}
