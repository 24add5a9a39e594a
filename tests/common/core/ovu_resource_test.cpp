/*
 * Checks ovu_Resource, a cache that loads an object once per file, counts its users and destroys
 * it on the last Unload. Two fake kinds keep real assets out of it: FakeImage counts its live
 * instances so that tests can see when objects are destroyed, and FakeFont covers kinds whose
 * construction takes a second step. The tests also follow the list of search paths, which belongs
 * to the kind and is shared by its caches.
 */
#include "common/core/ovu_resource.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

// A stand-in resource: loading reads the file and fails on the text "bad".
struct FakeImage {
    // Counts constructed minus destroyed objects, so a value back at 0 shows that the cache has
    // let go of them.
    static inline int live = 0;
    FakeImage(OVU_ERRCODE *code, char *path) : path(path)
    {
        ++live;
        *code = OVU_ERRCODE_SUCCESS;
    }
    ~FakeImage() { --live; }
    OVU_ERRCODE Load()
    {
        text = Read_File(path);
        // Empty text fails just like "bad", so a file without content is never cached.
        return text.empty() || text == "bad" ? OVU_ERRCODE_FAILED : OVU_ERRCODE_SUCCESS;
    }
    const char *GetFilename() const { return path.c_str(); }
    std::string path, text;
};

// A kind built in two steps, whose InitCommon gives the code.
struct FakeFont {
    static inline OVU_ERRCODE initResult = OVU_ERRCODE_SUCCESS;
    OVU_ERRCODE InitCommon(char *p)
    {
        path = p;
        return initResult;
    }
    OVU_ERRCODE Load() { return OVU_ERRCODE_SUCCESS; }
    const char *GetFilename() const { return path.c_str(); }
    std::string path;
};

}  // namespace

// FakeFont has no constructor taking a code and a path, so the cache needs this Build. A
// specialization must sit in the namespace of its template, which is why the unnamed namespace is
// closed before it and reopened after it.
template <>
struct ovu_ResourceTraits<FakeFont> {
    static FakeFont *Build(OVU_ERRCODE *code, char *path)
    {
        FakeFont *font = new FakeFont;
        *code = font->InitCommon(path);
        return font;
    }
};

namespace {

class OvuResource : public ::testing::Test {
protected:
    Temp_Dir dir;
    ovu_Resource<FakeImage> cache;
};

TEST_F(OvuResource, SameNameSharesOneObjectUntilLastUnload)
{
    const std::string file = dir.write("a.img", "pixels");
    FakeImage *first = cache.Load(file.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.Load(file.c_str()), first);
    EXPECT_EQ(cache.Elements().GetHead()->element->referenceCount, 2);
    EXPECT_EQ(cache.Unload(first), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(FakeImage::live, 1);
    // Unloading by name and by pointer lower the same count: two loads give 2, the pointer call
    // leaves 1, and this one destroys the object.
    EXPECT_EQ(cache.Unload(file.c_str()), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(FakeImage::live, 0);
    EXPECT_EQ(cache.Elements().GetCount(), 0u);
    EXPECT_EQ(cache.Unload(first), OVU_ERRCODE_SUCCESS);  // not cached: nothing
}

TEST_F(OvuResource, SearchPathsFindTheLowerCaseFileInOrder)
{
    dir.write("one/other.img", "x");
    const std::string wanted = dir.write("two/button.img", "pixels");
    EXPECT_EQ(cache.AddSearchPath(dir.file("one").c_str()), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(cache.AddSearchPath((dir.file("two") + "/").c_str()), OVU_ERRCODE_SUCCESS);
    // The name is put in lower case and tried in each path in turn: "one" lacks button.img, "two"
    // has it.
    FakeImage *image = cache.Load("Button.IMG");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->path, wanted);
    // The full path matches the object's file name.
    EXPECT_EQ(cache.Load(wanted.c_str()), image);
    char out[ovu_Resource<FakeImage>::kMaxPath + 1] = "untouched";
    EXPECT_TRUE(cache.FindFile(out, "BUTTON.img"));
    EXPECT_EQ(std::string(out), wanted);
    // A failed search still writes the bare name to the buffer, whereas a name with a slash, tried
    // below, leaves the buffer as it was.
    EXPECT_FALSE(cache.FindFile(out, "missing.img"));
    EXPECT_STREQ(out, "missing.img");
    std::strcpy(out, "untouched");
    EXPECT_FALSE(cache.FindFile(out, "sub/a.img"));
    EXPECT_STREQ(out, "untouched");
    // The trailing slash was dropped, so the text without it removes the path.
    EXPECT_EQ(cache.RemoveSearchPath(dir.file("two").c_str()), OVU_ERRCODE_SUCCESS);
    EXPECT_EQ(cache.SearchPaths()->GetCount(), 1u);
    EXPECT_EQ(cache.RemoveSearchPath("nowhere"), OVU_ERRCODE_SUCCESS);
    // The object was loaded twice, by short name and by full path, so it takes two unloads.
    cache.Unload(image);
    cache.Unload(image);
}

TEST_F(OvuResource, NameWithSlashIsNeverSearchedAndKeepsItsCase)
{
    dir.write("p/sub/lower.img", "x");
    cache.AddSearchPath(dir.file("p").c_str());
    // The file exists as p/sub/lower.img, so a search or a change to lower case could have led to
    // it. Neither happens for a name with a slash, and the object made for the attempt is
    // destroyed.
    EXPECT_EQ(cache.Load("sub/LOWER.img"), nullptr);
    EXPECT_EQ(FakeImage::live, 0);
}

TEST_F(OvuResource, FailedLoadCachesNothingAndIsRetried)
{
    const std::string file = dir.write("b.img", "bad");
    EXPECT_EQ(cache.Load(file.c_str()), nullptr);
    EXPECT_EQ(cache.Elements().GetCount(), 0u);
    EXPECT_EQ(FakeImage::live, 0);
    // Same name, new content. This load can succeed only if the earlier failure was not
    // remembered.
    dir.write("b.img", "good now");
    FakeImage *image = cache.Load(file.c_str());
    ASSERT_NE(image, nullptr);
    cache.Unload(image);
    EXPECT_EQ(cache.Load(nullptr), nullptr);
    EXPECT_EQ(cache.Load(std::string(400, 'a').c_str()), nullptr);
}

TEST_F(OvuResource, SearchPathArguments)
{
    struct Case { const char *path; OVU_ERRCODE code; };
    // Kept in named strings because the table below stores their raw pointers. 260 characters is
    // the longest path accepted.
    const std::string longest(260, 'd'), tooLong(261, 'd');
    const Case cases[] = {
        {nullptr, OVU_ERRCODE_BADARGUMENT}, {"", OVU_ERRCODE_BADARGUMENT},
        {tooLong.c_str(), OVU_ERRCODE_BADARGUMENT}, {longest.c_str(), OVU_ERRCODE_SUCCESS},
        {"same", OVU_ERRCODE_SUCCESS}, {"same", OVU_ERRCODE_SUCCESS},  // duplicates stay
    };
    for (const Case &c : cases)
        EXPECT_EQ(cache.AddSearchPath(c.path), c.code);
    // The three accepted entries: the 260-character path and "same" twice.
    EXPECT_EQ(cache.SearchPaths()->GetCount(), 3u);
}

TEST(OvuResourceKind, PathListLivesWithTheCachesOfItsKind)
{
    // Holds only while no cache of this kind is alive; the list appears with the first cache and
    // goes with the last.
    EXPECT_EQ(ovu_Resource<FakeImage>::SearchPaths(), nullptr);
    {
        ovu_Resource<FakeImage> a;
        ovu_Resource<FakeImage> b;
        a.AddSearchPath("shared");
        EXPECT_EQ(b.SearchPaths()->GetCount(), 1u);
        EXPECT_EQ(ovu_Resource<FakeImage>::CacheCount(), 2);
        EXPECT_EQ(ovu_Resource<FakeFont>::SearchPaths(), nullptr);
    }
    EXPECT_EQ(ovu_Resource<FakeImage>::SearchPaths(), nullptr);
}

TEST(OvuResourceKind, CachedObjectsGoWithTheCache)
{
    Temp_Dir dir;
    const std::string file = dir.write("c.img", "x");
    {
        ovu_Resource<FakeImage> cache;
        // Never unloaded, so the object still has a user when the scope ends and the cache's
        // destructor has to destroy it.
        ASSERT_NE(cache.Load(file.c_str()), nullptr);
    }
    EXPECT_EQ(FakeImage::live, 0);
}

TEST(OvuResourceKind, TwoStepKindTakesItsCodeFromInit)
{
    ovu_Resource<FakeFont> fonts;
    FakeFont::initResult = OVU_ERRCODE_FAILED;
    EXPECT_EQ(fonts.Load("font.fnt"), nullptr);
    // The setting is static and outlives the test, so it has to go back to success. The second
    // load builds a new font, as the failed one was not cached.
    FakeFont::initResult = OVU_ERRCODE_SUCCESS;
    FakeFont *font = fonts.Load("font.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->path, "font.fnt");
    fonts.Unload("font.fnt");
}

}  // namespace
