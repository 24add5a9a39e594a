// Tree_Object_Class: a tree of the scenery, a unit built from the definition
// file it is named after. The world's object loader fetches trees through the
// tree cache, which builds one per definition name on a miss. So far the
// object carries its definition name only. Main thread.
#pragma once

#include "util/cacheclass.h"
#include "util/metaclass.h"

class Tree_Object_Class : public CMetaClass {
public:
    // The creator (the cache on a miss) holds the one reference it starts
    // with. The two further arguments are null when the cache builds it.
    Tree_Object_Class(const char *name, char *, char **);
};

template <>
struct Cache_Item_Factory<Tree_Object_Class> {
    static Tree_Object_Class *Make(char *name) { return new Tree_Object_Class(name, nullptr, nullptr); }
};
