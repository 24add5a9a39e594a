// Fitting animation sets to a model's rest pose (anim_fit.h).
#include "tools/lib/anim_fit.h"

#include <cmath>
#include <cstring>

#include "math3d/quat.h"
#include "util/mesh_cache.h"

HIERARCHY_MESH_GEOMETRY *Find_Model_Part(HIERARCHY_MESH_GEOMETRY *root, const char *name)
{
    for (HIERARCHY_MESH_GEOMETRY *node = root; node; node = node->Sibling) {
        if (std::strcmp(node->Name, name) == 0)
            return node;
        if (HIERARCHY_MESH_GEOMETRY *found = Find_Model_Part(node->Child, name))
            return found;
    }
    return nullptr;
}

namespace {

// Key x rest for every stored key, closing keys included, so that the data
// plays the same whether it is used at once or written and read back.
void Fit_Data(ANIMATION_DATA *data, const Matrix_3D_Class &rest)
{
    for (int i = 0; data->Rotations_Key_Frames && i <= data->Rotations_Count; ++i) {
        Quaternion_Class &q = data->Rotations_Key_Frames[i].Q;
        q = (q.Get_Matrix() * rest).Get_Quaternion();
        const double length = std::sqrt(q.Dot_Product(q));
        q = Quaternion_Class(q.w / length, q.x / length, q.y / length, q.z / length);
    }
    // The keys stay in one hemisphere, so that each step turns the short way.
    for (int i = 1; data->Rotations_Key_Frames && i <= data->Rotations_Count; ++i) {
        Quaternion_Class &a = data->Rotations_Key_Frames[i - 1].Q, &b = data->Rotations_Key_Frames[i].Q;
        if (a.Dot_Product(b) < 0.0)
            b = Quaternion_Class(-b.w, -b.x, -b.y, -b.z);
    }
    for (int i = 0; data->Translations_Key_Frames && i <= data->Translations_Count; ++i) {
        Vector_3D_Class &t = data->Translations_Key_Frames[i].Translation;
        t = rest.Rotate_Vector(t) + rest.Position();
    }
}

} // namespace

bool Fit_Animation_Sets(HIERARCHY_MESH_GEOMETRY *model, HIERARCHY_ANIMATION_SET *const *sets, int count,
                        std::string *error)
{
    for (int s = 0; s < count; ++s)
        for (HIERARCHY_ANIMATION_SET *node = sets[s]; node; node = node->next) {
            ANIMATION_DATA *data = node->animation;
            if (!data || !data->Name)
                continue;
            HIERARCHY_MESH_GEOMETRY *part = Find_Model_Part(model, data->Name);
            if (!part) {
                if (error)
                    *error = std::string("the model has no part ") + data->Name;
                return false;
            }
            Fit_Data(data, part->Transform);
        }
    return true;
}
