// Collision registration and the per-frame solver: the terrain's element
// lists, the spreading of elements over the 32-metre clusters, the cluster
// tests and the obstacle queries the clusters answer. Only elements that
// share a cluster are paired, so a pass costs what the nearby pairs cost,
// not the square of all objects.
#include "terrain/collision.h"
#include "terrain/terrain.h"

#include "gameobjs/weapons/damage.h"
#include "render/frame_counter.h"
#include "util/memreuse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Every cluster can be touched once a frame, so the queue never overflows.
constexpr int TOUCHED_CAPACITY = ZONE_CLUSTER_COUNT + 1;
// Value left in drawModes for a cluster that is already queued. Touch queues a cluster only while
// its slot is 0, and CZone::CleanUp sets the slots back to 0.
constexpr uint8_t TOUCHED_MARK = 255;

// An element without an object counts as dead, so callers need no null test of their own before
// using the object.
bool Element_Alive(CCollElement *element)
{
    return element->GetObject() && element->GetObject()->IsAlive();
}

Vector_3D_Class Position(CCollElement *element) { return element->GetObject()->Get_Transform()->Position(); }

// Gives back the reference taken for each entry and then empties the heap. The heap object stays
// with its cluster and is filled again in the next pass.
void Release_Heap(COLLISION_HEAP *heap)
{
    if (!heap)
        return;
    for (int i = 0; i < heap->Get_Count(); ++i)
        heap->Data(i)->Release();
    heap->Flush();
}

// Removes `element` from `list` and gives back the list's reference.
void Drop(COLLISION_LIST *list, CCollElement *element)
{
    if (list->Find(element)) {
        list->Extract(element);
        // Released only after the extraction: this may be the last reference, and the list must
        // not be left pointing at a freed element.
        element->Release();
    }
}

}  // namespace

// ---------------------------------------------------------------- cluster

void CCluster::AddCollisionElement(CCollElement *element)
{
    // Moving elements go to a heap that CleanUp empties every pass; fixed ones go to a list that
    // keeps them until CleanUpCollision takes them out. Either container is created the first time
    // it is needed.
    if (element->IsItMoving()) {
        if (!mobileHeap)
            mobileHeap = new COLLISION_HEAP(CLUSTER_MAX_MOBILES, 0x7FFFFFFF);
        // A full heap turns the element away before a reference is taken, so the references held
        // always match the entries that Release_Heap will give back.
        if (mobileHeap->Get_Count() >= CLUSTER_MAX_MOBILES)
            return;
        element->Add_Ref();
        // The keys are 1, 2, 3 and so on in order of arrival; they say nothing about distance or
        // time.
        mobileHeap->Push(element, mobileHeap->Get_Count() + 1);
    } else {
        if (!collisionList)
            collisionList = new COLLISION_LIST;
        element->Add_Ref();
        collisionList->Append(element);
    }
}

// Works like the moving branch of AddCollisionElement, with its own limit. A bullet already
// present is not looked for here; the path walk in CZone::AddToBulletList avoids adding it again
// for consecutive steps in one cluster.
void CCluster::AddBulletElement(CCollElement *element)
{
    if (!bulletHeap)
        bulletHeap = new COLLISION_HEAP(CLUSTER_MAX_BULLETS, 0x7FFFFFFF);
    if (bulletHeap->Get_Count() >= CLUSTER_MAX_BULLETS)
        return;
    element->Add_Ref();
    bulletHeap->Push(element, bulletHeap->Get_Count() + 1);
}

// An empty heap is reported as null, so callers can treat a non-null answer as at least one
// projectile. The heap stays the cluster's own, and its entries last until the next CleanUp.
COLLISION_HEAP *CCluster::BulletsInArea()
{
    return bulletHeap && bulletHeap->Get_Count() > 0 ? bulletHeap : nullptr;
}

// Empties what is filled anew every pass. The list of fixed elements is left alone, since those
// are not registered again each frame.
void CCluster::CleanUp()
{
    Release_Heap(mobileHeap);
    Release_Heap(bulletHeap);
}

// True means the element is not in this cluster any more, which includes a cluster that never had
// a list. False means there is a list but the element was not in it.
bool CCluster::CleanUpCollision(CCollElement *element)
{
    if (!collisionList)
        return true;
    if (!collisionList->Find(element))
        return false;
    Drop(collisionList, element);
    return true;
}

bool CCluster::CleanUpMobil()
{
    if (mobileHeap)
        mobileHeap->Flush();
    return true;
}

bool CCluster::CleanUpBullet()
{
    if (bulletHeap)
        bulletHeap->Flush();
    return true;
}

// Takes every moving element in turn, gathers its partners in SortingHeap, then runs the exact
// tests on them. Fixed elements are not paired with one another, so a cluster that never held a
// moving element returns at once.
void CCluster::CollisionSolver(double dt)
{
    if (!mobileHeap)
        return;
    Hierarchy_Object_Class *user = CollisionHooks.UserEntity();
    for (int m = 0; m < mobileHeap->Get_Count(); ++m) {
        CCollElement *mobil = mobileHeap->Data(m);
        // Fixed elements whose boxes meet this one's.
        if (collisionList) {
            for (CCollElement **e = collisionList->Begin(); e; e = collisionList->Next()) {
                // Asked again for every partner rather than once, and leaves only the loop over
                // fixed elements.
                if (!Element_Alive(mobil))
                    break;
                if (!Element_Alive(*e))
                    continue;
                // The cheap box test comes first, so the part tests run on real candidates only.
                // Every candidate gets the same key, dt, so the key does not rank them. Candidates
                // beyond SORTING_HEAP_SIZE are dropped.
                if (mobil->Collide((*e)->velocityBox) && SortingHeap.Get_Count() < SORTING_HEAP_SIZE)
                    SortingHeap.Push(*e, dt);
            }
        }
        // Moving ones: only the player's unit gets exact tests; AI units
        // that overlap steer apart.
        for (int k = m + 1; k < mobileHeap->Get_Count(); ++k) {
            // Starting at m + 1 meets each moving pair of the cluster once: with three elements
            // the pairs are 0-1, 0-2 and 1-2.
            CCollElement *it = mobileHeap->Data(k);
            if (!Element_Alive(it) || !mobil->Collide(it->velocityBox))
                continue;
            // With no player unit, `user` is null and every overlapping moving pair takes the
            // steering branch.
            if (user && (it->GetObject() == user || mobil->GetObject() == user)) {
                if (SortingHeap.Get_Count() < SORTING_HEAP_SIZE)
                    SortingHeap.Push(it, dt);
            } else {
                // Points from `mobil` to `it`, so each is sent away from the other. With `mobil`
                // at x = 10 and `it` at x = 13, d.x is 3: `it` is steered towards +x and `mobil`
                // towards -x. The vector is not normalized.
                const Vector_3D_Class d = Position(it) - Position(mobil);
                CollisionHooks.SetCollisionDirection(it->GetObject(), d);
                CollisionHooks.SetCollisionDirection(mobil->GetObject(), -1.0 * d);
            }
        }
        // The tests wait until gathering is over. The list is walked with a cursor of its own, so
        // nothing called from a test can disturb a walk still in progress.
        for (int i = 0; i < SortingHeap.Get_Count(); ++i) {
            CCollElement *c = SortingHeap.Data(i);
            double t = dt;
            bool hit;
            // CheckCollision puts its contacts on the list of the element passed in, so a moving
            // pair is tested both ways to give each side its contacts. For a fixed partner one
            // test is enough: the contacts go to the mover.
            if (c->IsItMoving()) {
                hit = mobil->CheckCollision(c, t);
                // The first test gets `t` by reference and may have changed it, so the second
                // starts from the full step again.
                t = dt;
                // The call stands left of the || so that it runs even when the first test already
                // hit; swapped round, `mobil` would lose its contacts.
                hit = c->CheckCollision(mobil, t) || hit;
            } else {
                hit = c->CheckCollision(mobil, t);
            }
            if (hit) {
                mobil->GetObject()->Collided(c->GetObject());
                c->GetObject()->Collided(mobil->GetObject());
            }
        }
        // The heap is shared by every cluster and by the bullet tests, and it holds no references,
        // so it must be empty before the next element uses it.
        SortingHeap.Flush();
    }
}

// Tests one projectile against the living elements of this cluster, fixed and moving. Contacts are
// only recorded here; CCollBullet::ProcessCollisionDamages later picks the earliest one and deals
// the damage.
bool CCluster::BulletCollisionSolver(double dt, CCollBullet *bullet)
{
    Hierarchy_Object_Class *projectile = bullet->GetObject();
    const bool carries = Damage_Is_Hit(projectile->GetHitPoints());
    auto consider = [&](CCollElement *e) {
        if (!Element_Alive(e))
            return;
        // Sent before the box test, so every living element of the cluster hears of a damaging
        // projectile, whether it is then hit or not.
        if (carries)
            CollisionHooks.NotifyNearMiss(e->GetObject(), projectile);
        // Ordered by condition: the boxes must meet, then PreRayCollision must allow the pair,
        // then there must be room. The key is again the order of arrival.
        if (bullet->Collide(e->velocityBox) && bullet->PreRayCollision(e, e->GetTimeStep(), nullptr) &&
            SortingHeap.Get_Count() < SORTING_HEAP_SIZE)
            SortingHeap.Push(e, SortingHeap.Get_Count() + 1);
    };
    if (collisionList)
        for (CCollElement **e = collisionList->Begin(); e && projectile->IsAlive(); e = collisionList->Next())
            consider(*e);
    if (mobileHeap)
        for (int i = 0; i < mobileHeap->Get_Count(); ++i)
            consider(mobileHeap->Data(i));
    bool hit = false;
    // All candidates are tested, not just up to the first hit, because the heap order does not
    // tell which contact comes earliest on the path.
    for (int i = 0; i < SortingHeap.Get_Count(); ++i)
        hit = bullet->CheckCollision(SortingHeap.Data(i), dt) || hit;
    SortingHeap.Flush();
    return hit;
}

// ------------------------------------------------------- cluster queries

bool CCluster::CheckObjectCollision(BBOX box, bool skipMoving, bool skipFixed, Hierarchy_Object_Class *ignore)
{
    // Objects without the obstacle flag never block. The first obstacle whose box meets the query
    // settles the answer, with no test of its parts.
    if (!skipFixed && collisionList)
        for (CCollElement **e = collisionList->Begin(); e; e = collisionList->Next())
            if (Is_Obstacle((*e)->GetObject()) && (*e)->Collide(box))
                return true;
    // The heap keeps the movers of the last pass until the next CleanUp, so one may have died
    // since; hence the alive test here. `ignore` is compared with moving elements only, which lets
    // a unit ask about its own surroundings.
    if (!skipMoving && mobileHeap)
        for (int i = 0; i < mobileHeap->Get_Count(); ++i) {
            CCollElement *e = mobileHeap->Data(i);
            Hierarchy_Object_Class *o = e->GetObject();
            if (!o || !o->IsAlive() || !Is_Obstacle(o) || o == ignore)
                continue;
            if (e->Collide(box))
                return true;
        }
    return false;
}

namespace {

// With both flags false everything passes; with both true nothing does.
bool Passes(CCollElement *e, bool onlyFixed, bool onlyMoving)
{
    return !(onlyFixed && e->IsItMoving()) && !(onlyMoving && !e->IsItMoving());
}

}  // namespace

// Looks for something solid between the place of `m` and the point `p`, or in the space of height
// `r` above `p`. It searches the cluster's fixed list and not the heap of movers.
bool CCluster::CheckObjectCollision(Matrix_3D_Class *m, Vector_3D_Class *p, float r, bool onlyFixed, bool onlyMoving,
                                    bool)
{
    if (!collisionList)
        return false;
    // The box stands on `p`: r to each side and 2r upwards. For p = (10, 2, 20) and r = 1.5 it
    // spans x 8.5 to 11.5, y 2 to 5 and z 18.5 to 21.5. Elements outside it are passed over, even
    // if the segment from `m` crosses them.
    const BBOX query{p->x - r, p->y, p->z - r, p->x + r, p->y + 2.0 * r, p->z + r};
    Vector_3D_Class from = m->Position();
    Vector_3D_Class top = *p + Vector_3D_Class(0, r, 0);
    for (CCollElement **e = collisionList->Begin(); e; e = collisionList->Next()) {
        if (!Passes(*e, onlyFixed, onlyMoving) || !(*e)->Collide(query))
            continue;
        if ((*e)->CheckCollision(from, *p) || (*e)->CheckCollision(*p, top))
            return true;
    }
    return false;
}

// Returns the element whose position lies nearest the line through the two points, provided the
// line passes through its bounding sphere. Nearest is measured from the line, not from `from`. No
// reference is added for the caller.
CCollElement *CCluster::CheckObjectCollision(Vector_3D_Class *from, Vector_3D_Class *to, float, bool onlyFixed,
                                             bool onlyMoving)
{
    if (!collisionList)
        return nullptr;
    const Vector_3D_Class dir = *to - *from;
    const double len2 = dir.Dot_Product(dir);
    double best = 1e8;
    CCollElement *nearest = nullptr;
    for (CCollElement **e = collisionList->Begin(); e; e = collisionList->Next()) {
        if (!Passes(*e, onlyFixed, onlyMoving))
            continue;
        const Vector_3D_Class rel = Position(*e) - *from;
        // Squared distance from the object's position to the infinite line.
        double dist2 = rel.Dot_Product(rel);
        // Removes the part of `rel` that runs along the line. With dir = (0, 0, 10) and rel = (3,
        // 0, 4), `along` is 40 and dist2 = 25 - 1600 / 100 = 9, a distance of 3. When both points
        // coincide the division is skipped and the plain distance to the point is used.
        if (len2 > 0) {
            const double along = rel.Dot_Product(dir);
            dist2 -= along * along / len2;
        }
        const double radius = (*e)->GetObject()->Get_bSphere().radius;
        if (dist2 <= radius * radius && dist2 < best) {
            best = dist2;
            nearest = *e;
        }
    }
    return nearest;
}

// Answers with a corner of the first fixed element's box, the one farthest from `from` on x and z.
// It does not compare elements, and cover->y is left as the caller set it.
bool CCluster::GetCoverPoint(Vector_3D_Class *from, Vector_3D_Class *cover)
{
    if (!collisionList)
        return false;
    for (CCollElement **e = collisionList->Begin(); e; e = collisionList->Next()) {
        if ((*e)->IsItMoving())
            continue;
        const BBOX &b = (*e)->velocityBox;
        // The face of the box away from `from`, on each axis.
        cover->x = std::fabs(float(b.x0 - from->x)) > std::fabs(float(b.x1 - from->x)) ? b.x0 : b.x1;
        // For from->z = 0 and a box from z = 10 to 14, the distances are 10 and 14, so z1 is
        // taken. A tie also gives z1.
        cover->z = std::fabs(float(b.z0 - from->z)) > std::fabs(float(b.z1 - from->z)) ? b.z0 : b.z1;
        return true;
    }
    return false;
}

// ------------------------------------------------------------------- zone

void CZone::Touch(int index)
{
    if (!touched)
        touched = new Fifo_Class<CCluster *>(TOUCHED_CAPACITY);
    // An element may lie under many clusters and a cluster under many elements, but each cluster
    // is queued once, so it is solved and emptied once per pass.
    if (drawModes[index] == 0) {
        touched->Push(clusters[index]);
        drawModes[index] = TOUCHED_MARK;
    }
}

namespace {

// Calls `visit` with the index of every cluster under the box: the
// rectangle between the clusters of its corners. A box wholly off the grid
// is under the outside cluster only; one that leaves the grid is under the
// clusters of its part on the grid and the outside cluster.
template <class Visit>
void For_Clusters_Under(const CZone &zone, const BBOX &b, Visit visit)
{
    const int outside = zone.outsideIndex;
    const int corners[4] = {zone.GetClusterOffset(float(b.x0), float(b.z0)),
                            zone.GetClusterOffset(float(b.x1), float(b.z0)),
                            zone.GetClusterOffset(float(b.x0), float(b.z1)),
                            zone.GetClusterOffset(float(b.x1), float(b.z1))};
    // Counts the corners off the grid: 0 means the grid clusters alone, 4 the outside cluster
    // alone, and 1 to 3 both.
    const int off = int(corners[0] == outside) + int(corners[1] == outside) + int(corners[2] == outside) +
                    int(corners[3] == outside);
    if (off == 4) {
        visit(outside);
        return;
    }
    // Clamped to the grid so that the lookups below give real cells. The far side stops at max -
    // 1, which keeps it inside the last row or column instead of on the border.
    const float x0 = std::max(float(b.x0), float(zone.xMin)), x1 = std::min(float(b.x1), float(zone.xMax - 1));
    const float z0 = std::max(float(b.z0), float(zone.zMin)), z1 = std::min(float(b.z1), float(zone.zMax - 1));
    const int first = zone.GetClusterOffset(x0, z0);
    const int right = zone.GetClusterOffset(x1, z0);
    const int last = zone.GetClusterOffset(x1, z1);
    // Neighbours in x have consecutive indices and neighbours in z are ZONE_CLUSTER_SIDE apart. If
    // the side were 16, first = 5, right = 7 and last = 23 would visit 5, 6, 7, 21, 22 and 23.
    for (int i = first; i <= last; i += ZONE_CLUSTER_SIDE)
        for (int j = 0; j <= right - first; ++j)
            visit(i + j);
    if (off > 0)
        visit(outside);
}

}  // namespace

// Puts the element in every cluster its velocity box covers, each taking its own reference. The
// box must therefore be up to date before the call. Slots without a cluster are skipped.
void CZone::AddToCollisionList(CCollElement *element)
{
    For_Clusters_Under(*this, *element->GetVelocityBox(), [&](int index) {
        if (CCluster *c = clusters[index]) {
            c->AddCollisionElement(element);
            Touch(index);
        }
    });
}

// Places the projectile and tests it in the same step, cluster by cluster. The moving elements
// must already be in their clusters, or the projectile would miss them.
void CZone::AddToBulletList(double dt, CCollBullet *bullet)
{
    Hierarchy_Object_Class *projectile = bullet->GetObject();
    // Looks at the projectile's own mesh only, so one whose mesh hangs on a child is spread by its
    // box as well.
    if (!projectile->Get_Geometry()) {
        // Blasts: the clusters under the box.
        For_Clusters_Under(*this, *bullet->GetVelocityBox(), [&](int index) {
            if (CCluster *c = clusters[index]) {
                c->AddBulletElement(bullet);
                Touch(index);
                c->BulletCollisionSolver(dt, bullet);
            }
        });
        return;
    }
    // Projectiles with a body: a one-metre walk along the path of the frame.
    const Matrix_3D_Class &t = *projectile->Get_Transform();
    const Vector_3D_Class s = t.Position();
    // The movement is applied before the transform, in the projectile's own axes, just as
    // CCollBullet::Refresh_Flight does it.
    const Vector_3D_Class end = (*projectile->Get_Movement() * t).Position();
    // The walk is planned in whole metres, cut towards zero, while `pos` below keeps the fraction
    // of the starting point.
    const long start[3] = {long(s.x), long(s.y), long(s.z)};
    const long delta[3] = {long(end.x) - start[0], long(end.y) - start[1], long(end.z) - start[2]};
    int sign[3], dominant = 0;
    for (int k = 0; k < 3; ++k)
        sign[k] = delta[k] > 0 ? 1 : delta[k] < 0 ? -1 : 0;
    // The axis with the longest travel leads and advances on every step. On a tie the earlier axis
    // stays in the lead.
    if (std::labs(delta[1]) > std::labs(delta[0]))
        dominant = 1;
    if (std::labs(delta[2]) > std::max(std::labs(delta[0]), std::labs(delta[1])))
        dominant = 2;
    const long n = std::labs(delta[dominant]);
    double pos[3] = {s.x, s.y, s.z};
    long error[3];
    // Bresenham's line method in three axes: another axis advances when its error is not negative.
    // For delta = (3, 0, 10), n is 10 and the x error starts at 2 * 3 - 10 = -4. It gains 6 a step
    // and loses 20 when x moves, so x advances at steps 1, 4 and 8: three metres in ten.
    for (int k = 0; k < 3; ++k)
        error[k] = 2 * std::labs(delta[k]) - n;
    int previous = -1;
    for (long step = 0; step < n; ++step) {
        // The lookup trails the walk by one metre on each axis that moves, so the first one lies
        // just behind the start. Height plays no part in it.
        const int index = GetClusterOffset(float(pos[0] - sign[0]), float(pos[2] - sign[2]));
        // Many steps fall in the same 32-metre cluster; the projectile is added and tested only
        // when the index changes. An element that spans several clusters is turned away on later
        // tests by Was_Tested.
        if (index != previous && clusters[index]) {
            CCluster *c = clusters[index];
            c->AddBulletElement(bullet);
            Touch(index);
            c->BulletCollisionSolver(dt, bullet);
        }
        previous = index;
        for (int k = 0; k < 3; ++k) {
            if (k == dominant || error[k] < 0)
                continue;
            error[k] -= 2 * n;
            pos[k] += sign[k];
        }
        pos[dominant] += sign[dominant];
        for (int k = 0; k < 3; ++k)
            if (k != dominant)
                error[k] += 2 * std::labs(delta[k]);
    }
}

void CZone::CollisionSolver(double dt)
{
    if (!touched)
        return;
    // Clusters outside the queue received no element in this pass, so they are not visited.
    for (int i = 0; i < touched->Get_Amount(); ++i)
        touched->Data(i)->CollisionSolver(dt);
}

// Undoes one pass: the touched clusters give back their per-pass references, the queue is emptied
// and the marks are cleared. A mark left behind would keep its cluster out of the queue, so it
// would be neither solved nor emptied.
void CZone::CleanUp()
{
    if (!touched)
        return;
    for (int i = 0; i < touched->Get_Amount(); ++i)
        touched->Data(i)->CleanUp();
    touched->Flush();
    std::fill(drawModes, drawModes + ZONE_CLUSTER_COUNT + 1, 0);
}

bool CZone::CheckObjectCollision(float x, float z, BBOX box, bool skipMoving, bool skipFixed,
                                 Hierarchy_Object_Class *ignore)
{
    // Only the cluster under (x, z) is asked, not all those under the box. A point off the grid
    // meets nothing.
    const int index = GetClusterOffset(x, z);
    return index != outsideIndex && clusters[index] &&
           clusters[index]->CheckObjectCollision(box, skipMoving, skipFixed, ignore);
}

bool CZone::CheckObjectCollision(Matrix_3D_Class *m, Vector_3D_Class *p, float r, bool onlyFixed, bool onlyMoving,
                                 bool unused)
{
    // The cluster is chosen by the place of `m`, not by `p`; near a border the two may differ.
    const int index = GetClusterOffset(float(m->p[0]), float(m->p[2]));
    return index != outsideIndex && clusters[index] &&
           clusters[index]->CheckObjectCollision(m, p, r, onlyFixed, onlyMoving, unused);
}

CCollElement *CZone::CheckObjectCollision(Vector_3D_Class *from, Vector_3D_Class *to, float unused, bool onlyFixed,
                                          bool onlyMoving)
{
    // The cluster of the starting point alone is searched, however far `to` lies.
    const int index = GetClusterOffset(float(from->x), float(from->z));
    if (index == outsideIndex || !clusters[index])
        return nullptr;
    return clusters[index]->CheckObjectCollision(from, to, unused, onlyFixed, onlyMoving);
}

COLLISION_LIST *CZone::GetCollisionList(float x, float z) { return GetCollisionList(long(GetClusterOffset(x, z))); }

COLLISION_LIST *CZone::GetCollisionList(long index)
{
    CCluster *c = GetClusterByOffset(index);
    return c ? c->collisionList : nullptr;
}

// Either result may be null: both when there is no cluster here, and each one until its container
// has been created.
void CZone::GetCollisionElements(float x, float z, COLLISION_LIST *&list, COLLISION_HEAP *&heap)
{
    CCluster *c = GetClusterByOffset(GetClusterOffset(x, z));
    list = c ? c->collisionList : nullptr;
    heap = c ? c->mobileHeap : nullptr;
}

bool CZone::GetCoverPoint(float x, float z, Vector_3D_Class *from, Vector_3D_Class *cover)
{
    CCluster *c = GetClusterByOffset(GetClusterOffset(x, z));
    return c && c->GetCoverPoint(from, cover);
}

Vector_3D_Class CZone::GetCollisionRepulsion(float x, float z, Vector_3D_Class *v, BBOX box)
{
    CCluster *c = GetClusterByOffset(GetClusterOffset(x, z));
    return c ? c->GetCollisionRepulsion(v, box) : Vector_3D_Class(0, 0, 0);
}

// Samples the square around the point at cluster spacing and returns the first heap with a
// projectile in it, not a collection of them all. For x = 100, r = 40 and a spacing of 32 the
// columns are 60, 92 and 124. With r = 0 nothing is sampled.
COLLISION_HEAP *CZone::BulletsInArea(float x, float z, float r)
{
    for (float px = x - r; px < x + r; px += ZONE_CLUSTER_SIZE)
        for (float pz = z - r; pz < z + r; pz += ZONE_CLUSTER_SIZE) {
            CCluster *c = GetClusterByOffset(GetClusterOffset(px, pz));
            if (c)
                if (COLLISION_HEAP *heap = c->BulletsInArea())
                    return heap;
        }
    return nullptr;
}

// ---------------------------------------------------------------- terrain

void CTerrain::Release_Collision_Lists()
{
    // `list` refers to the array slot itself, so the slot ends up null. The lists must be created
    // again before anything else is registered.
    for (COLLISION_LIST *&list : collisionLists) {
        for (CCollElement **e = list->Begin(); e; e = list->Next())
            (*e)->Release();
        delete list;
        list = nullptr;
    }
}

void CTerrain::AddToCollisionList(Hierarchy_Object_Class *object, bool moving, bool drawable, bool centre)
{
    CCollElement *element = new CCollElement(object, moving, drawable, centre);
    // This list takes over the reference the element was created with. Every further list or
    // cluster adds its own, so a moving element has two from the lists and one for each cluster it
    // lies in.
    collisionLists[ALL_ELEMENTS]->Append(element);
    if (moving) {
        element->Add_Ref();
        collisionLists[MOVING_ELEMENTS]->Append(element);
    } else if (Has_Moving_Parts(object)) {
        element->Add_Ref();
        collisionLists[ANIMATED_ELEMENTS]->Append(element);
    }
    // Fixed elements are spread over the clusters here and stay there. For moving ones this holds
    // until the next pass, which empties the heaps and places them again.
    if (zone)
        zone->AddToCollisionList(element);
}

void CTerrain::AddToBulletList(Hierarchy_Object_Class *object, bool moving, bool)
{
    CCollBullet *bullet;
    if (BulletManager) {
        bullet = new (BulletManager) CCollBullet(object);
        bullet->Set_Allocate(true);
    } else {
        bullet = new CCollBullet(object);
    }
    if (moving)
        bullet->SetMovingFlag();
    // The list takes over the first reference. Projectiles join no cluster yet; the solver places
    // them once it has simulated them.
    collisionLists[PROJECTILE_ELEMENTS]->Append(bullet);
}

// A linear search that uses the list's own cursor, so it must not be called in the middle of a
// walk over the same list. Projectiles are kept in another list and are not found here.
CCollElement *CTerrain::FindInCollisionList(Hierarchy_Object_Class *object)
{
    COLLISION_LIST *list = collisionLists[ALL_ELEMENTS];
    for (CCollElement **e = list->Begin(); e; e = list->Next())
        if ((*e)->GetObject() == object)
            return *e;
    return nullptr;
}

// Unregisters the object and hands it back with one reference for the caller to release, or
// returns null if it was not registered.
Hierarchy_Object_Class *CTerrain::RemoveFromCollisionList(Hierarchy_Object_Class *object)
{
    CCollElement *element = FindInCollisionList(object);
    if (!element)
        return nullptr;
    // Taken before the lists let go: if the element is freed below, its reference to the object
    // goes with it.
    object->Add_Ref();
    // Clusters or the animated list may still hold the element. The flag lets the solver drop it
    // from the animated list in the next pass.
    element->Invalidate();
    // The element may be freed by the first release: the moving list goes first.
    Drop(collisionLists[MOVING_ELEMENTS], element);
    Drop(collisionLists[ALL_ELEMENTS], element);
    return object;
}

Hierarchy_Object_Class *CTerrain::RemoveFromBulletList(Hierarchy_Object_Class *object)
{
    COLLISION_LIST *list = collisionLists[PROJECTILE_ELEMENTS];
    for (CCollElement **e = list->Begin(); e; e = list->Next())
        if ((*e)->GetObject() == object) {
            // As for the collision list: the caller gets one reference of
            // its own, and the list's goes back with the element, so the
            // returned object is alive whoever held it before.
            object->Add_Ref();
            CCollElement *element = *e;
            // Extracting inside the walk is fine here because the function returns without moving
            // on in the list.
            list->Extract(element);
            element->Release();
            return object;
        }
    return nullptr;
}

void CTerrain::CleanUpZoneList()
{
    if (zone && zone->touched)
        zone->CleanUp();
}

// One pass, in a fixed order: clear the last pass, refresh animated parts, place the movers, fly
// and test the projectiles, solve the clusters, then hand out the results. Placing comes before
// testing, and results are applied once every contact is known.
void CTerrain::CollisionSolver(double dt)
{
    ResetCollisionTable();
    if (zone)
        zone->CleanUp();

    COLLISION_LIST *animated = collisionLists[ANIMATED_ELEMENTS];
    for (CCollElement **e = animated->Begin(); e; e = animated->Next()) {
        CCollElement *element = *e;
        if (element->IsInvalidated() || !Element_Alive(element)) {
            // Takes the element out at the cursor, so the walk can go on. The release gives back
            // this list's reference only.
            animated->ExtractCurrent();
            element->Release();
            continue;
        }
        element->CreateMovingBox(dt);
        // The step is turned into world axes because the table applies it after each part's world
        // matrix. Table_Capacity keeps the object from writing more entries than the table holds.
        element->ElementAmount = element->GetObject()->SetPreMatrixTable(
            element->preMatrixTable, Collision_Step_In_World(element->GetObject()), true, element->Table_Capacity());
        // Marks the table as built for this frame, so Refresh_Table need not build it again during
        // the tests.
        element->frameStamp = FrameCounter;
    }

    COLLISION_LIST *moving = collisionLists[MOVING_ELEMENTS];
    for (CCollElement **e = moving->Begin(); e; e = moving->Next()) {
        CCollElement *element = *e;
        if (element->IsInvalidated() || !Element_Alive(element)) {
            element->ClusterCleanUp();
            moving->ExtractCurrent();
            // The general list goes first while the moving list's reference, given back on the
            // next line, still keeps the element alive.
            Drop(collisionLists[ALL_ELEMENTS], element);
            element->Release();
            continue;
        }
        // The box has to cover this frame's motion before the element is spread, since it decides
        // which clusters the element joins.
        element->CreateMovingBox(dt);
        element->TerrainCollide(dt);
        element->ClusterCleanUp();
        if (zone)
            zone->AddToCollisionList(element);
    }

    COLLISION_LIST *projectiles = collisionLists[PROJECTILE_ELEMENTS];
    for (CCollElement **e = projectiles->Begin(); e; e = projectiles->Next()) {
        CCollBullet *bullet = static_cast<CCollBullet *>(*e);
        // The projectile moves first, so that its box, the ground test and the cluster walk all
        // use this frame's movement.
        bullet->GetObject()->Simulate(dt);
        bullet->CreateMovingBox(dt);
        bullet->TerrainCollide(dt);
        if (Element_Alive(bullet)) {
            // Sets terrainFraction back to 100. The ground contact itself stays on the
            // projectile's list and competes with the hits found next.
            bullet->ClusterCleanUp();
            if (zone)
                zone->AddToBulletList(dt, bullet);
        }
    }

    if (zone)
        zone->CollisionSolver(dt);

    // Units that died during the pass get no contacts; they leave the lists at the start of the
    // next one.
    for (CCollElement **e = moving->Begin(); e; e = moving->Next())
        if (Element_Alive(*e))
            CollisionHooks.ProcessCollisionList((*e)->GetObject(), (*e)->GetFirstCollision());

    for (CCollElement **e = projectiles->Begin(); e; e = projectiles->Next()) {
        CCollElement *bullet = *e;
        // Runs after all the tests, so the ground and every element hit are compared before one
        // contact is chosen.
        bullet->ProcessCollisionDamages();
        if (Element_Alive(bullet)) {
            bullet->GetObject()->PostSimulate(dt);
        } else {
            // Dealing with the contact may have ended the projectile. It leaves the list at once,
            // while clusters it was added to keep their references until the next CleanUp.
            bullet->ClusterCleanUp();
            projectiles->ExtractCurrent();
            bullet->Release();
        }
    }
}

bool CTerrain::CheckObjectCollision(float x, float z, BBOX box, bool skipMoving, bool skipFixed,
                                    Hierarchy_Object_Class *ignore)
{
    // Without a zone nothing can be in the way, so the answer is false.
    return zone && zone->CheckObjectCollision(x, z, box, skipMoving, skipFixed, ignore);
}

bool CTerrain::CheckObjectCollision(Matrix_3D_Class *m, Vector_3D_Class *p, float r, bool onlyFixed, bool onlyMoving,
                                    bool unused)
{
    return zone && zone->CheckObjectCollision(m, p, r, onlyFixed, onlyMoving, unused);
}

CCollElement *CTerrain::CheckObjectCollision(Vector_3D_Class *from, Vector_3D_Class *to, float unused, bool onlyFixed,
                                             bool onlyMoving)
{
    return zone ? zone->CheckObjectCollision(from, to, unused, onlyFixed, onlyMoving) : nullptr;
}

COLLISION_LIST *CTerrain::GetCollisionList(float x, float z)
{
    CCluster *cluster = zone ? Get_Cluster(x, z) : nullptr;
    return cluster ? cluster->collisionList : nullptr;
}

bool CTerrain::GetCoverPoint(float x, float z, Vector_3D_Class *from, Vector_3D_Class *cover)
{
    // The pointers are checked here because the cluster reads and writes through them without a
    // test.
    return zone && from && cover && zone->GetCoverPoint(x, z, from, cover);
}

Vector_3D_Class CTerrain::GetCollisionRepulsion(float x, float z, Vector_3D_Class *v, BBOX box)
{
    return zone && v ? zone->GetCollisionRepulsion(x, z, v, box) : Vector_3D_Class(0, 0, 0);
}

COLLISION_HEAP *CTerrain::BulletsInArea(float x, float z, float radius)
{
    return zone ? zone->BulletsInArea(x, z, radius) : nullptr;
}
