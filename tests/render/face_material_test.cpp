/*
 * Checks how a material finds and holds its texture. Get_Texture looks the name up in the global
 * Texture_Cache on first use, keeps a counted reference and returns the same record afterwards;
 * Set_Texture replaces that reference directly. Releasing a material gives up its texture and its
 * next pass. The reference counts are the main evidence, so the tests hold extra references to
 * objects they still want to inspect.
 */
#include "render/face_material.h"

#include <cstring>
#include <gtest/gtest.h>

#include "models/texture.h"

namespace {

class FaceMaterialTest : public ::testing::Test {
protected:
    // Get_Texture depends on this global, so each test gets an empty cache of its own.
    FaceMaterialTest() { Texture_Cache = new Texture_Cache_Class; }
    ~FaceMaterialTest() override
    {
        delete Texture_Cache;
        Texture_Cache = nullptr;
    }
};

TEST_F(FaceMaterialTest, DefaultsAreWhiteUntexturedAndFlagless)
{
    FACE_MATERIAL *m = new FACE_MATERIAL;
    EXPECT_EQ(m->Power, 50.0f);
    EXPECT_EQ(m->Diffuse[2], 1.0f);
    EXPECT_EQ(m->Specular[0], 1.0f);
    EXPECT_EQ(m->Flags, 0);
    EXPECT_EQ(m->Next_Pass, nullptr);
    // The last byte of the name is zero, so a default name is terminated.
    EXPECT_EQ(m->Name[127], 0);
    EXPECT_EQ(m->Get_Texture(), nullptr);
    EXPECT_EQ(Texture_Cache->Begin(), nullptr);   // nothing asked of the cache
    m->Release();
}

TEST_F(FaceMaterialTest, TextureComesFromTheCacheOnceAndIsShared)
{
    FACE_MATERIAL *a = new FACE_MATERIAL, *b = new FACE_MATERIAL;
    strcpy(a->Texture_Name, "rock.tga");
    strcpy(b->Texture_Name, "rock.tga");
    TEXTURE_RECORD *record = a->Get_Texture();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(a->Get_Texture(), record);
    EXPECT_EQ(b->Get_Texture(), record);
    EXPECT_EQ(a->Texture, b->Texture);
    EXPECT_EQ(a->Texture->Get_Ref_Count(), 3);   // the cache's and two materials'
    Texture_Class *texture = a->Texture;
    // Keeps the texture readable after both materials are gone: 3 + 1 - 2 = 2, the cache's
    // reference and this one.
    texture->Add_Ref();
    a->Release();
    b->Release();
    EXPECT_EQ(texture->Get_Ref_Count(), 2);
    texture->Release();
}

TEST_F(FaceMaterialTest, OverlongTextureNameLeavesTheMaterialUntextured)
{
    FACE_MATERIAL *m = new FACE_MATERIAL;
    memset(m->Texture_Name, 'x', sizeof m->Texture_Name);   // not even terminated
    EXPECT_EQ(m->Get_Texture(), nullptr);
    EXPECT_EQ(Texture_Cache->Begin(), nullptr);
    m->Release();
}

TEST_F(FaceMaterialTest, SetTextureSwapsReferences)
{
    char name[] = "a.tga";
    // Each starts with one reference, held by the test; the material's comes on top.
    Texture_Class *first = new Texture_Class(name), *second = new Texture_Class(name);
    FACE_MATERIAL *m = new FACE_MATERIAL;
    m->Set_Texture(first);
    EXPECT_EQ(first->Get_Ref_Count(), 2);
    m->Set_Texture(second);
    EXPECT_EQ(first->Get_Ref_Count(), 1);
    EXPECT_EQ(m->Get_Texture(), second->Get_Texture());
    m->Set_Texture(second);   // the same again keeps one reference
    EXPECT_EQ(second->Get_Ref_Count(), 2);
    m->Release();
    EXPECT_EQ(second->Get_Ref_Count(), 1);
    first->Release();
    second->Release();
}

TEST_F(FaceMaterialTest, ReleasesItsPassChain)
{
    FACE_MATERIAL *m = new FACE_MATERIAL, *pass = new FACE_MATERIAL;
    m->Next_Pass = pass;
    // Lets the pass outlive its owner, so the count can show that exactly one reference was
    // dropped.
    pass->Add_Ref();
    m->Release();
    EXPECT_EQ(pass->Get_Ref_Count(), 1);
    pass->Release();
}

}  // namespace
