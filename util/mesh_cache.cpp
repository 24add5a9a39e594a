/*
 * Creates, checks and frees the linked node trees of models. Mesh_Class tries the readers in turn
 * and passes the result through Mesh_Tree_Fits, so its constructor leaves Mesh either null or
 * within the part tree limits. The free functions also serve code that builds trees by hand, and
 * freeing goes through Delete_DirectX_Mesh whichever reader made the tree.
 */
#include "util/mesh_cache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/mt7_assert.h"
#include "host/mt7_log.h"
#include "host/win32.h"
#include "render/mesh.h"
#include "util/fileio.h"

Mesh_Cache_Class *Mesh_Cache = nullptr;

HIERARCHY_MESH_GEOMETRY *New_Hierarchy_Node()
{
    HIERARCHY_MESH_GEOMETRY *node = new HIERARCHY_MESH_GEOMETRY();
    memset(node->Name, 0, sizeof node->Name);
    node->Transform = Matrix_3D_Class();
    node->Kind = HIERARCHY_DISPLAY;
    node->Geometry = nullptr;
    node->Sibling = nullptr;
    node->Child = nullptr;
    return node;
}

void Delete_DirectX_Mesh(HIERARCHY_MESH_GEOMETRY *root)
{
    if (!root)
        return;
    Delete_DirectX_Mesh(root->Child);
    Delete_DirectX_Mesh(root->Sibling);
    if (root->Geometry)
        root->Geometry->Release();
    delete root;
}

void Delete_SIX_Mesh(HIERARCHY_MESH_GEOMETRY *root)
{
    Delete_DirectX_Mesh(root);
}

bool Hierarchy_Is_Tree(const std::vector<HIERARCHY_MESH_GEOMETRY *> &nodes)
{
    if (nodes.empty())
        return false;
    std::vector<HIERARCHY_MESH_GEOMETRY *> stack{nodes[0]};
    std::vector<bool> seen(nodes.size(), false);
    size_t reached = 0;
    while (!stack.empty()) {
        HIERARCHY_MESH_GEOMETRY *node = stack.back();
        stack.pop_back();
        // find gives the end for a node outside the list, so index equals the size and the tree is
        // refused. A second visit is refused too: if node 0 has child 1 and node 1 has sibling 0,
        // node 0 comes up again.
        const size_t index = static_cast<size_t>(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
        if (index >= nodes.size() || seen[index])
            return false;
        seen[index] = true;
        reached++;
        if (node->Child)
            stack.push_back(node->Child);
        if (node->Sibling)
            stack.push_back(node->Sibling);
    }
    // Fewer nodes reached than listed means that some hang loose and would leak when the tree is
    // freed.
    return reached == nodes.size();
}

bool Mesh_Tree_Fits(const HIERARCHY_MESH_GEOMETRY *root)
{
    struct Pending {
        const HIERARCHY_MESH_GEOMETRY *Node;
        int Level;
    };
    std::vector<Pending> stack;
    if (root)
        stack.push_back({root, 1});
    int parts = 0;
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        // A child is one level deeper and a sibling stays on its parent's level, so a chain of 24
        // nested children fails at level 24. The part count also ends the walk if the links form a
        // loop.
        if (++parts > MESH_TREE_MAX_PARTS || p.Level > MESH_TREE_MAX_LEVELS)
            return false;
        if (p.Node->Child)
            stack.push_back({p.Node->Child, p.Level + 1});
        if (p.Node->Sibling)
            stack.push_back({p.Node->Sibling, p.Level});
    }
    return true;
}

void Report_Mesh_Not_Found(const char *name)
{
    // The added text and the terminator need 12 of the 16 extra bytes; snprintf cuts a longer
    // name.
    char text[FILEIO_PATH_SIZE + 16];
    snprintf(text, sizeof text, "%s not found.", name);
    MessageBox(nullptr, text, nullptr, MB_OKCANCEL);
}

Mesh_Class::Mesh_Class(char *name) : CMetaClass(name), Mesh(nullptr)
{
    MT7_ASSERT_MSG(name != nullptr, "mesh_cache", "Name");
    const size_t length = strlen(name);
    // The length test keeps an empty name from reading before its start. The match is
    // case-sensitive, so a name ending in 'M' goes to the DirectX reader.
    if (length > 0 && name[length - 1] == 'm')
        Mesh = Load_Binary_Mesh(name);
    else
        Mesh = Load_DirectX_Mesh(name);
    if (!Mesh)
        Mesh = Load_SIX_Mesh(name);
    if (Mesh && !Mesh_Tree_Fits(Mesh)) {
        mt7_log(MT7_LOG_ERROR, "mesh %s has more parts or levels than a part tree takes", name);
        Delete_DirectX_Mesh(Mesh);
        Mesh = nullptr;
    }
    if (!Mesh)
        mt7_log(MT7_LOG_ERROR, "no mesh could be read from %s", name);
}

Mesh_Class::~Mesh_Class()
{
    Delete_DirectX_Mesh(Mesh);
    Mesh = nullptr;
}

SIX_Mesh_Class::~SIX_Mesh_Class()
{
    Delete_SIX_Mesh(Mesh);
    // The base destructor runs next and frees Mesh again unless it is null here.
    Mesh = nullptr;
}
