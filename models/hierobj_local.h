// Private helpers of the part-tree units (construction, drawing and
// bounds): the depth-limited walk that composes the parts' matrices, and
// small vector helpers. Not for other subsystems. Main thread.
#pragma once

#include "host/mt7_assert.h"
#include "models/hierobj.h"

namespace hierobj_local {

// Calls visit(d, M) for `first`, its following siblings and all their
// descendants, child first, where M = d's transform x the M of d's parent
// (`above` for the chain given). `level` is the chain's depth; the 24th
// level stops the program.
template <class Visit>
void Each_Descendant(Hierarchy_Object_Class *first, const Matrix_3D_Class &above, int level, Visit &&visit)
{
    for (Hierarchy_Object_Class *d = first; d; d = d->Get_Sibling()) {
        MT7_ASSERT_MSG(level < HIERARCHY_MAX_DEPTH, "hierobj", "Count < 24");
        const Matrix_3D_Class m = d->Transform * above;
        visit(d, m);
        Each_Descendant(d->Get_Child(), m, level + 1, visit);
    }
}

inline Vector_3D_Class Transformed(const Matrix_3D_Class &m, const Vector_3D_Class &v)
{
    Vector_3D_Class out;
    m.Vector_Transform(&out, &v, 1);
    return out;
}

} // namespace hierobj_local
