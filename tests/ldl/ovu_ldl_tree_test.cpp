/*
 * Checks how regions bound to dotted names are linked into a parent tree, either from a root name
 * down or from a leaf up, and how the sorted list of names behaves as bindings come and go. It
 * also covers values picked by screen size, the checks that blocks exist, and the name hash. Tests
 * that call Bound reserve room in the name vector first: growing it would move the strings, and
 * pointers to their characters already passed to Associate could go stale.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/core/ovu_region.h"
#include "ldl/ldl.h"
#include "ldl/ovu_ldl.h"
#include "tests/common/ui_fixture.h"

namespace {

class LdlTree : public UiFixture {
protected:
    // A region bound to a name, as a region built from a block binds itself.
    ovu_Region *Bound(const char *name)
    {
        OVU_ERRCODE err = -99;
        // The size is read before the new element goes in, so the second argument runs 1, 2, 3 and
        // so on.
        regions.emplace_back(new ovu_Region(&err, regions.size() + 1, 0, 0, 10, 10));
        EXPECT_EQ(err, OVU_ERRCODE_SUCCESS);
        names.emplace_back(name);
        EXPECT_EQ(ovu_Ldl::Associate(regions.back().get(), &names.back()[0]), 0);
        return regions.back().get();
    }
    // Owns the regions until the fixture object is destroyed, which is after TearDown; Bound hands
    // out plain pointers that tests must not delete.
    std::vector<std::unique_ptr<ovu_Region>> regions;
    std::vector<std::string> names;
};

TEST_F(LdlTree, RootLinksEveryRegisteredDescendantToItsEnclosingRegion)
{
    names.reserve(16);
    // Bound out of order, children before parents, so the links can't depend on the order of
    // binding.
    ovu_Region *c = Bound("w.c");
    ovu_Region *b = Bound("w.a.b");
    ovu_Region *w = Bound("w");
    ovu_Region *a = Bound("w.a");
    ovu_Region *stranger = Bound("x.a");
    char root[] = "w";
    EXPECT_EQ(ovu_Ldl::SetupHeirarchyFromRoot(root), 0);
    EXPECT_EQ(a->GetParent(), w);
    EXPECT_EQ(c->GetParent(), w);
    // The parent is the nearest enclosing name, w.a, not the root the walk began from.
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(stranger->GetParent(), nullptr);
    EXPECT_EQ(ovu_Ldl::SetupHeirarchyFromRoot(nullptr), OVU_ERRCODE_BADARGUMENT);
}

TEST_F(LdlTree, WalkEndsAtANameWithoutADot)
{
    names.reserve(16);
    // The sorted order is w, w.z, w2, w2.k, because a dot sorts before the digit 2.
    ovu_Region *w = Bound("w");
    ovu_Region *z = Bound("w.z");
    Bound("w2");  // sorts after "w.z" and holds no dot
    ovu_Region *k = Bound("w2.k");
    char root[] = "w";
    ovu_Ldl::SetupHeirarchyFromRoot(root);
    EXPECT_EQ(z->GetParent(), w);
    EXPECT_EQ(k->GetParent(), nullptr);  // the walk stopped at "w2"
}

TEST_F(LdlTree, LeafLinksUpwardAndFailsOnAMissingAncestor)
{
    names.reserve(16);
    ovu_Region *w = Bound("w");
    ovu_Region *p = Bound("w.p");
    ovu_Region *leaf = Bound("w.p.leaf");
    char name[] = "w.p.leaf";
    // One call links the whole way up: the leaf to w.p, then w.p to w. The name passed in must
    // read the same afterwards.
    EXPECT_EQ(ovu_Ldl::SetupHeirarchyFromLeaf(name, leaf), 0);
    EXPECT_STREQ(name, "w.p.leaf");
    EXPECT_EQ(leaf->GetParent(), p);
    EXPECT_EQ(p->GetParent(), w);
    // Nothing is bound to "gone", so the climb has no parent to link to and is refused.
    ovu_Region *orphan = Bound("gone.o");
    char orphanName[] = "gone.o";
    EXPECT_EQ(ovu_Ldl::SetupHeirarchyFromLeaf(orphanName, orphan), OVU_ERRCODE_REFUSED);
    EXPECT_EQ(ovu_Ldl::SetupHeirarchyFromLeaf(orphanName, nullptr), OVU_ERRCODE_BADARGUMENT);
}

TEST_F(LdlTree, SortedListKeepsOneEntryPerNameThroughRemovals)
{
    int a = 0, b = 0;
    char name[] = "menu.ok";
    ASSERT_EQ(ovu_Ldl::Associate(&a, name), 0);
    ASSERT_EQ(ovu_Ldl::Associate(&b, name), 0);
    // Find returns an untyped position, so the cast must match the list's real link type.
    auto *pos = static_cast<tech_WLList<ovu_LdlObject *>::Link *>(ovu_Ldl::Find(name));
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->element->object, &a);
    // In a sorted list a second entry of the same name would be the next neighbour, so looking one
    // link ahead is enough.
    EXPECT_TRUE(pos->next == nullptr || std::strcmp(pos->next->element->name, name) != 0);
    EXPECT_EQ(ovu_Ldl::Remove(&a), 0);
    // Looked up again because the entry found earlier was for a, which has just been removed.
    pos = static_cast<tech_WLList<ovu_LdlObject *>::Link *>(ovu_Ldl::Find(name));
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->element->object, &b);  // the other binding takes its place
    // Taking a name out of the name table leaves the object's binding.
    EXPECT_EQ(ovu_Ldl::Remove(name), 0);
    EXPECT_EQ(ovu_Ldl::GetObject(name), nullptr);
    EXPECT_STREQ(ovu_Ldl::GetBlock(&b), "menu.ok");
    EXPECT_EQ(ovu_Ldl::Remove(name), OVU_ERRCODE_REFUSED);
    EXPECT_EQ(ovu_Ldl::Remove(&b), 0);
    char none[] = "zzzz";
    EXPECT_EQ(ovu_Ldl::Find(none), nullptr);
}

TEST_F(LdlTree, IntDependentPicksTheEntryOfTheScreenSize)
{
    // Entries are size?value, parted by colons, with x in either case; the entry that fits may
    // stand anywhere in the list.
    char list[] = "640x480?12:800X600?14";
    EXPECT_EQ(ovu_Ldl::GetIntDependent(list), 12);  // the fixture's root is 640 by 480
    char other[] = "800X600?14:640x480?9";
    EXPECT_EQ(ovu_Ldl::GetIntDependent(other), 9);
    char none[] = "800X600?14:1024x768?3";
    EXPECT_EQ(ovu_Ldl::GetIntDependent(none), 0);
    // The first entry has no x between its numbers, and the result is 0 although the second entry
    // would fit.
    char broken[] = "800-600?14:640x480?9";
    EXPECT_EQ(ovu_Ldl::GetIntDependent(broken), 0);
    EXPECT_EQ(ovu_Ldl::GetIntDependent(nullptr), OVU_ERRCODE_BADARGUMENT);
}

TEST_F(LdlTree, BlockChecksAndHash)
{
    char name[] = "somewhere", def[] = "default";
    EXPECT_EQ(ovu_Ldl::MakeSureBlockExists(name), OVU_ERRCODE_NOBLOCK);
    EXPECT_EQ(ovu_Ldl::MakeSureDefaultTemplateExists(), OVU_ERRCODE_NOBLOCK);
    Block("somewhere");
    Block(def);
    EXPECT_EQ(ovu_Ldl::MakeSureBlockExists(name), 0);
    EXPECT_EQ(ovu_Ldl::MakeSureDefaultTemplateExists(), 0);
    EXPECT_EQ(ovu_Ldl::MakeSureBlockExists(nullptr), OVU_ERRCODE_BADARGUMENT);
    char ab[] = "ab";
    // The second argument limits how many characters are summed, and 0 means all: (97 + 98) % 571
    // is 195, one character gives 97, and a negative count gives 0.
    EXPECT_EQ(ovu_Ldl::Hash(ab, 0), ('a' + 'b') % 571);
    EXPECT_EQ(ovu_Ldl::Hash(ab, 1), 'a' % 571);
    EXPECT_EQ(ovu_Ldl::Hash(ab, -1), 0);
}

}  // namespace
