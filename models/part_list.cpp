#include "models/part_list.h"

namespace {

// Descendants of the chain that starts at `first`, the chain included.
size_t Count_Chain(Hierarchy_Object_Class *first)
{
    size_t n = 0;
    for (Hierarchy_Object_Class *p = first; p; p = p->Get_Sibling())
        n += 1 + Count_Chain(p->Get_Child());
    return n;
}

} // namespace

std::vector<Hierarchy_Object_Class *> Collect_Parts(Hierarchy_Object_Class *root)
{
    std::vector<Hierarchy_Object_Class *> parts(1 + Count_Chain(root->Get_Child()));
    parts.resize(static_cast<size_t>(root->Get_Linear_Array(parts.data())));
    return parts;
}
