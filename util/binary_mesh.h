// Binary mesh files (".m"): the checksummed image of a model's node tree
// with its meshes, materials, face planes, bounding spheres and collision
// trees, read without any geometric computation. Reader and writer share
// the layout constants here. Main thread, or the multiplayer loading thread
// under the rendering lock (faces fetch their textures at once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/byte_cursor.h"
#include "util/single_list.h"

class FACE_MATERIAL;
struct HIERARCHY_MESH_GEOMETRY;

enum {
    BINARY_MESH_HEADER_SIZE = 12,       // checksum, size, material offset
    BINARY_MESH_OFFSET_BASE = 8,        // the material offset counts from here
    BINARY_MESH_NO_MESH = -1,           // node's mesh marker
    BINARY_MESH_BSP_PRESENT = 1,        // mesh's collision tree marker
    BINARY_MESH_MATERIAL_STRING = 127,  // longest material or texture name
    BINARY_MESH_NODE_STRING = 31,       // longest node or mesh name
    BINARY_MESH_ITEM_NAME_MAX = 11,     // "xxxxxxxx.m" and the like
};

// Reads the material block, appending each material to list with one
// reference; the count read, or -1 on a block that breaks its layout.
int ReadBinaryMaterial(Byte_Cursor &cursor, Single_List_Class<FACE_MATERIAL *> *list);
// Checks and reads the geometry block at the cursor, taking face materials
// from list; the root, or null on a checksum or layout failure.
HIERARCHY_MESH_GEOMETRY *ReadBinaryGeometry(Byte_Cursor &cursor, Single_List_Class<FACE_MATERIAL *> *list);
// The tree of a whole file image; null on any failure.
HIERARCHY_MESH_GEOMETRY *Read_Binary_Mesh_Image(const uint8_t *data, size_t size);

// The file image of a tree (materials in order of first use, nodes depth
// first); the reader gives the same tree back. For the data tools.
std::vector<uint8_t> Build_Binary_Mesh(HIERARCHY_MESH_GEOMETRY *root);
bool Save_Binary_Mesh(const char *path, HIERARCHY_MESH_GEOMETRY *root);
