/*
 * Divides a mesh's faces into a tree by the planes of chosen faces, and queries, saves and loads
 * that tree. Building picks the plane that cuts the fewest other faces, keeps the faces lying in
 * it on the node and hands the rest to the two subtrees. A query tests a node's faces only where
 * the segment crosses their plane from front to back. Saving writes faces as positions in the
 * mesh's list, so loading needs the same faces in the same order.
 */
#include "render/collision_bsp.h"

#include "render/collision_records.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "util/mem_read.h"
#include "util/processor.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

typedef Single_List_Class<FACE *> Face_List;

// A corner farther than this from a plane is on one of its sides.
constexpr double ON_PLANE = 0.005;
enum { SIDE_FRONT = 1, SIDE_BACK = 2, SIDE_BOTH = 3 };
constexpr float NO_SPLIT_SCORE = 9999.0f;
constexpr float BEST_SCORE_START = 10000.0f;
constexpr double TINY = 0.00001;
constexpr int32_t MARKER_PRESENT = 1;
constexpr int32_t MARKER_ABSENT = -1;
constexpr int INT_SIZE = 4;

double distance(const FACE_PLANE &plane, const SHORT_VECTOR_3D &v)
{
    return double(plane.a) * v.x + double(plane.b) * v.y + double(plane.c) * v.z + double(plane.d);
}

// Bit 1: a corner above the plane; bit 2: a corner below it.
int classify(const FACE *face, const FACE_PLANE &plane, const SINGLE_MESH_GEOMETRY *mesh)
{
    int sides = 0;
    for (int k = 0; k < face->Vertex_Count; ++k) {
        double d = distance(plane, mesh->Vertex[face->Index[3 * k]]);
        if (d > ON_PLANE)
            sides |= SIDE_FRONT;
        else if (d < -ON_PLANE)
            sides |= SIDE_BACK;
    }
    return sides;
}

typedef std::vector<FACE *> Face_Array;

Face_Array to_array(Face_List *list)
{
    Face_Array faces;
    for (FACE **face = list->Begin(); face; face = list->Next())
        faces.push_back(*face);
    return faces;
}

// Lower is better. Each face cut by the plane costs 1 and imbalance at most 0.5, so avoiding a cut
// outweighs balance. With 2 faces in front, 1 behind and 1 cut, front is 3 and back is 2, giving 1
// + |0.5 - 0.6| = 1.1.
float split_score(size_t candidate, const Face_Array &faces, const SINGLE_MESH_GEOMETRY *mesh)
{
    int front = 0, back = 0, both = 0;
    for (size_t j = 0; j < faces.size(); ++j) {
        if (j == candidate)
            continue;
        int sides = classify(faces[j], faces[candidate]->Plane, mesh);
        front += (sides & SIDE_FRONT) != 0;
        back += (sides & SIDE_BACK) != 0;
        both += sides == SIDE_BOTH;
    }
    if (front + back == 0)
        return NO_SPLIT_SCORE;
    return float(both) + std::fabs(0.5f - float(front) / float(front + back));
}

// The face whose plane splits the list best; the first one when no score
// is below the start value (the tree is then still correct, only slower).
size_t choose_split(const Face_Array &faces, const SINGLE_MESH_GEOMETRY *mesh)
{
    float best = BEST_SCORE_START;
    size_t chosen = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        float score = split_score(i, faces, mesh);
        if (score < best) {
            best = score;
            chosen = i;
        }
    }
    return chosen;
}

// A divisor of at least TINY in size, keeping its sign (0 counts as positive).
double guarded(double q)
{
    return std::fabs(q) < TINY ? fsign(q) * TINY : q;
}

void put_int(char **cursor, int32_t value)
{
    uint8_t bytes[INT_SIZE];
    for (int i = 0; i < INT_SIZE; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    memcpy(*cursor, bytes, INT_SIZE);
    *cursor += INT_SIZE;
}

bool take_int(char **cursor, const char *limit, int32_t &value)
{
    if (limit - *cursor < INT_SIZE)
        return false;
    value = ReadInt(cursor);
    return true;
}

}  // namespace

bool Face_Holds_Point(const FACE *face, const SHORT_VECTOR_3D *vertices, const Vector_3D_Class &h)
{
    const double a = std::fabs(face->Plane.a), b = std::fabs(face->Plane.b), c = std::fabs(face->Plane.c);
    // The two coordinates the normal leaves: u and v.
    auto pick = [&](double x, double y, double z, double &u, double &v) {
        // Dropping the axis along which the normal is largest keeps the flattened face from
        // shrinking to a line.
        if (a > b && a > c) {
            u = y;
            v = z;
        } else if (b > a && b > c) {
            u = z;
            v = x;
        } else {
            u = x;
            v = y;
        }
    };
    auto corner = [&](int k, double &u, double &v) {
        const SHORT_VECTOR_3D &p = vertices[face->Index[3 * k]];
        pick(p.x, p.y, p.z, u, v);
    };
    double u0, v0, hu, hv;
    corner(0, u0, v0);
    pick(h.x, h.y, h.z, hu, hv);
    const double qu = hu - u0, qv = hv - v0;
    // Each pass tests the triangle of corners 0, k and k + 1, which suits convex faces. The point
    // is corner 0 plus w times the first edge plus s times the second. Corners (0,0), (4,0), (0,4)
    // and point (1,2) give q = 16, s = 8 / 16 = 0.5 and w = 1 / 4 = 0.25; the sum 0.75 is within
    // 1, so the point is inside.
    for (int k = 1; k + 1 < face->Vertex_Count; ++k) {
        double u1, v1, u2, v2;
        corner(k, u1, v1);
        corner(k + 1, u2, v2);
        const double e1u = u1 - u0, e1v = v1 - v0, e2u = u2 - u0, e2v = v2 - v0;
        const double q = guarded(e1u * e2v - e2u * e1v);
        const double s = (e1u * qv - e1v * qu) / q;
        if (s < 0.0 || s > 1.0)
            continue;
        double w;
        // Solve for w along the longer component of the first edge, since dividing by the shorter
        // one would magnify rounding errors.
        if (std::fabs(e1u) < std::fabs(e1v))
            w = (qv - s * e2v) / guarded(e1v);
        else
            w = (qu - s * e2u) / guarded(e1u);
        if (w >= 0.0 && s + w <= 1.0)
            return true;
    }
    return false;
}

BSPNode *CreateCollisionBsp(SINGLE_MESH_GEOMETRY *mesh)
{
    if (!mesh->Face)
        return nullptr;
    Face_List *all = new Face_List;
    for (FACE *face = mesh->Face; face; face = face->Next)
        all->Append(face);
    return new BSPNode(all, mesh, mesh->Face_Count, 0);
}

// The split face is kept out of both child lists, so the lists shrink at each level and the
// recursion ends. The list must not be empty, because a split face is taken from it
// unconditionally, and count must be its length.
BSPNode::BSPNode(Single_List_Class<FACE *> *faces, SINGLE_MESH_GEOMETRY *mesh, int count, int depth)
    : Faces(new Face_List), Front(nullptr), Back(nullptr)
{
    const Face_Array all = to_array(faces);
    delete faces;
    const size_t split = choose_split(all, mesh);
    // The split face goes in first because ReportCollision takes the node's plane from the first
    // entry.
    Faces->Append(all[split]);
    if (count == 1)
        return;
    Face_List *front = new Face_List, *back = new Face_List;
    int front_count = 0, back_count = 0;
    for (size_t j = 0; j < all.size(); ++j) {
        if (j == split)
            continue;
        int sides = classify(all[j], all[split]->Plane, mesh);
        if (sides == 0)
            Faces->Append(all[j]);
        // A face with corners on both sides passes both tests, so the tree may hold more entries
        // than the mesh has faces.
        if (sides & SIDE_FRONT) {
            front->Append(all[j]);
            ++front_count;
        }
        if (sides & SIDE_BACK) {
            back->Append(all[j]);
            ++back_count;
        }
    }
    if (front_count > 0)
        Front = new BSPNode(front, mesh, front_count, depth + 1);
    else
        delete front;
    if (back_count > 0)
        Back = new BSPNode(back, mesh, back_count, depth + 1);
    else
        delete back;
}

BSPNode::~BSPNode()
{
    delete Front;
    delete Back;
    delete Faces;
}

// Tests the node's own faces first, then the subtrees on the sides the segment touches. The
// segment goes down uncut, so t means the same fraction at every level.
bool BSPNode::ReportCollision(COLLISION_PARAM *p, SINGLE_MESH_GEOMETRY *mesh, double lowest, Vector_3D_Class &start,
                              double highest, Vector_3D_Class &end)
{
    bool hit = false;
    const FACE_PLANE &plane = (*Faces->Begin())->Plane;
    const Vector_3D_Class n(plane.a, plane.b, plane.c);
    const double d = plane.d;
    const double d0 = n.Dot_Product(start) + d, d1 = n.Dot_Product(end) + d;
    int sides = d0 > 0 ? SIDE_FRONT : d0 < 0 ? SIDE_BACK : SIDE_BOTH;
    if (d1 > 0)
        sides |= SIDE_FRONT;
    if (d1 < 0)
        sides |= SIDE_BACK;
    // An endpoint exactly on the plane counts as touching both sides, so neither subtree is
    // skipped.
    if (d1 == 0)
        sides = SIDE_BOTH;

    if (sides == SIDE_BOTH) {
        const Vector_3D_Class dir = end - start;
        const double den = n.Dot_Product(dir);
        // Only motion against the normal counts, so a segment coming from behind a face passes
        // through it. The test also rules out a zero divisor. With d0 = 3 and d1 = -1, den is -4
        // and t is 0.75.
        if (den < 0) {
            const double t = -d0 / den;
            if (lowest <= t && t <= highest) {
                const Vector_3D_Class h = start + t * dir;
                for (FACE **face = Faces->Begin(); face; face = Faces->Next()) {
                    if (!Face_Holds_Point(*face, mesh->Vertex, h))
                        continue;
                    COLLISION_INFO *info = p->info;
                    info->type = 1;
                    info->plane.Normal = n;
                    info->plane.D = d;
                    info->point = h;
                    info->fraction = t;
                    hit = true;
                    // Both subtrees now accept only contacts at or before this one. The faces left
                    // in the list share the plane and so the same t, which is why the loop can
                    // stop.
                    highest = t;
                    break;
                }
            }
        }
    }
    if (Front && (sides & SIDE_FRONT))
        hit |= Front->ReportCollision(p, mesh, 0.0, start, highest, end);
    if (Back && (sides & SIDE_BACK))
        hit |= Back->ReportCollision(p, mesh, 0.0, start, highest, end);
    return hit;
}

int BSPNode::GetFaceIndex(FACE *face, SINGLE_MESH_GEOMETRY *mesh)
{
    int index = 0;
    for (FACE *f = mesh->Face; f && index < mesh->Face_Count; f = f->Next, ++index)
        if (f == face)
            return index;
    // GetFaceAtIndex refuses this value, so a block written with a face outside the mesh's list
    // fails to load.
    return mesh->Face_Count;
}

FACE *BSPNode::GetFaceAtIndex(int index, SINGLE_MESH_GEOMETRY *mesh)
{
    if (index < 0 || index >= mesh->Face_Count)
        return nullptr;
    FACE *f = mesh->Face;
    for (int i = 0; f && i < index; ++i)
        f = f->Next;
    return f;
}

bool BSPNode::LoadBinaryBsp(char **cursor, const char *limit, SINGLE_MESH_GEOMETRY *mesh)
{
    return Load_Node(cursor, limit, mesh, 0);
}

// A node is stored as face count, face positions, front marker, back marker, front subtree, back
// subtree. The node must be fresh, since Faces is overwritten without being freed.
bool BSPNode::Load_Node(char **cursor, const char *limit, SINGLE_MESH_GEOMETRY *mesh, int depth)
{
    // Along any path of a tree each node's split face is a new one, so no
    // sound tree nests deeper than the mesh has faces.
    if (depth >= mesh->Face_Count)
        return false;
    int32_t n;
    if (!take_int(cursor, limit, n) || n < 1)
        return false;
    Faces = new Face_List;
    for (int32_t i = 0; i < n; ++i) {
        int32_t index;
        if (!take_int(cursor, limit, index))
            return false;
        FACE *face = GetFaceAtIndex(index, mesh);
        if (!face)
            return false;
        Faces->Append(face);
    }
    int32_t front_marker, back_marker;
    if (!take_int(cursor, limit, front_marker) || !take_int(cursor, limit, back_marker))
        return false;
    if (front_marker != MARKER_ABSENT) {
        // Linking the child before it loads lets the parent's destructor free it when the load
        // fails halfway.
        Front = new BSPNode;
        if (!Front->Load_Node(cursor, limit, mesh, depth + 1))
            return false;
    }
    if (back_marker != MARKER_ABSENT) {
        Back = new BSPNode;
        if (!Back->Load_Node(cursor, limit, mesh, depth + 1))
            return false;
    }
    return true;
}

// No limit is checked here, so the caller must provide SaveSize bytes at the cursor. List order is
// kept, so the first face still supplies the plane after loading.
void BSPNode::SaveFile(char **cursor, SINGLE_MESH_GEOMETRY *mesh)
{
    put_int(cursor, static_cast<int32_t>(to_array(Faces).size()));
    for (FACE **face = Faces->Begin(); face; face = Faces->Next())
        put_int(cursor, GetFaceIndex(*face, mesh));
    put_int(cursor, Front ? MARKER_PRESENT : MARKER_ABSENT);
    put_int(cursor, Back ? MARKER_PRESENT : MARKER_ABSENT);
    if (Front)
        Front->SaveFile(cursor, mesh);
    if (Back)
        Back->SaveFile(cursor, mesh);
}

int BSPNode::SaveSize()
{
    // The 3 covers the face count and the two markers. A leaf with one face takes (3 + 1) * 4 = 16
    // bytes.
    int size = (3 + static_cast<int>(to_array(Faces).size())) * INT_SIZE;
    return size + (Front ? Front->SaveSize() : 0) + (Back ? Back->SaveSize() : 0);
}
