// Whole-tree passes of the animation code: a part and all its descendants
// (not its siblings), in the order of Hierarchy_Object_Class::
// Get_Linear_Array, counted or visited without building a list, since they
// run for every entity every frame. The parts are not owned. Whichever
// thread owns the tree.
#pragma once

#include "models/hierobj.h"

// `root` and its descendants.
int Count_Parts(Hierarchy_Object_Class *root);

// Calls visit(part) for `root`, then for each descendant, children before
// following siblings.
template <class Visit>
void For_Each_Part(Hierarchy_Object_Class *root, Visit visit)
{
    struct Walk {
        static void Chain(Hierarchy_Object_Class *first, Visit &visit)
        {
            for (Hierarchy_Object_Class *p = first; p; p = p->Get_Sibling()) {
                visit(p);
                Chain(p->Get_Child(), visit);
            }
        }
    };
    visit(root);
    Walk::Chain(root->Get_Child(), visit);
}
