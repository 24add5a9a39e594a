/*
 * Exercises the camera's lighting side: the static sun and night-vision lights, the registry of
 * added lights, the packing of light intensities into vertex colours, the fog table, the specular
 * switch and the view shakes. The fixture builds a Recording_Camera on a 640 x 480 buffer, and the
 * tests call the camera and then read its fields directly. Much of what they touch is shared by
 * the whole process (static lights, FogTable, the specular switch, the rounding mode), so tests
 * that change a switch or the rounding must see it put back.
 */
#include "render/camera.h"
#include "render/graphbuf.h"
#include "render/light.h"
#include "render/face_material.h"
#include "render/mesh.h"
#include "tests/support/recording_camera.h"
#include "util/processor.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

class Lights_Test : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Some tests change the rounding mode with Set_Rounding, a setting that outlives the test;
        // it is reset here for the next one.
        InitFPU();
        buffer->Release();
    }
    // Must be declared before the camera, whose initialiser uses it.
    Graphic_Buffer_Class *buffer = new Graphic_Buffer_Class(640, 480, 4);
    Recording_Camera camera{buffer};
};

// A light that writes fixed intensities, to see how the camera packs them.
class Fixed_Light : public CSpherical_Light {
public:
    Fixed_Light(float r, float g, float b) : CSpherical_Light("fixed", nullptr, 1.0f, 0.0f), value{r, g, b} {}
    void Apply_Light(SINGLE_MESH_GEOMETRY *mesh, Matrix_3D_Class &, SHORT_VECTOR_3D &, LIGHT_INTENSITY *out,
                     SHORT_VECTOR_3D *, bool, bool) override
    {
        // Stores rather than adds, so the packed colours depend on these three values alone, one
        // record per normal.
        for (int i = 0; i < mesh->Normal_Count; ++i)
            out[i] = LIGHT_INTENSITY{value[0], value[1], value[2], 0};
    }
    using CSpherical_Light::Apply_Light;
    float value[3];
};

}  // namespace

TEST_F(Lights_Test, SharedLightsLiveWhileAnyCameraDoes)
{
    CDirectional_Light *sun = Camera_Class::Sun_Light;
    ASSERT_TRUE(sun);
    EXPECT_STREQ(sun->Name, "Sun");
    EXPECT_STREQ(Camera_Class::Starlight_Scope->Name, "NightVision");
    EXPECT_EQ(Camera_Class::Starlight_Scope->Green, 255);
    EXPECT_EQ(Camera_Class::Starlight_Scope->Red, 0);
    {
        // The second camera finds the static lights already made: it shares the same object and
        // adds a reference, which its destructor gives back.
        Recording_Camera second(buffer);
        EXPECT_EQ(Camera_Class::Sun_Light, sun);
        EXPECT_EQ(sun->Get_Ref_Count(), 2);
    }
    EXPECT_EQ(Camera_Class::Sun_Light, sun);
    EXPECT_EQ(sun->Get_Ref_Count(), 1);
}

TEST_F(Lights_Test, DirectionalLightIsClampedAndCopiedToNightVision)
{
    // Both strengths are out of range: ambient 0.7 comes down to 0.5 and diffuse 0.05 goes up to
    // 0.1. The zero direction has no length to divide by and must come back as zeros.
    camera.Set_Directional_Light(0.7, 0.05, 0, 0, 0, 1, 2, 3);
    double ambient, diffuse, dx, dy, dz;
    unsigned char r, g, b;
    camera.Get_Directional_Light(ambient, diffuse, dx, dy, dz, r, g, b);
    EXPECT_DOUBLE_EQ(ambient, 0.5);
    EXPECT_DOUBLE_EQ(diffuse, 0.1);
    EXPECT_EQ(dx, 0.0);
    EXPECT_EQ(dy, 0.0);
    EXPECT_EQ(dz, 0.0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(camera.GetNightVisionLight()->Direction.Mag(), 0.0);

    camera.Set_Directional_Light(0.2, 0.8, 3, 0, 4, 255, 255, 255);
    camera.Get_Directional_Light(ambient, diffuse, dx, dy, dz, r, g, b);
    // (3, 0, 4) has length 5, giving 0.6 and 0.8; the normalised vector is kept a hair shorter
    // than 1, hence the factor.
    EXPECT_NEAR(dx, 0.6 * 0.9999999, 1e-12);
    EXPECT_NEAR(dz, 0.8 * 0.9999999, 1e-12);
    // The stored colour already includes the diffuse strength: 0.8 * 255 = 204.
    EXPECT_FLOAT_EQ(camera.Get_Directional_Light()->Diffuse_Color[0], 0.8f * 255);
    EXPECT_NEAR(camera.GetNightVisionLight()->Direction.x, dx, 1e-15);
}

TEST_F(Lights_Test, RegistryReusesNullSlotsAndShrinksFromTheEnd)
{
    CSpherical_Light *a = new CSpherical_Light("a", nullptr, 5, 0);
    CSpherical_Light *b = new CSpherical_Light("b", nullptr, 5, 0);
    // Shares its name with the first light, so that switching by name can be seen to reach every
    // match and not just the first.
    CSpherical_Light *c = new CSpherical_Light("a", nullptr, 5, 0);
    camera.Add_Light(a);
    camera.Add_Light(b);
    camera.Add_Light(c);
    EXPECT_EQ(camera.GetTotalLights(), 3);
    // Add_Light took over the reference from new, and Remove_Light gives it up. Without this extra
    // one the light would not survive to be counted and added again.
    b->Add_Ref();
    camera.Remove_Light(b);
    EXPECT_EQ(b->Get_Ref_Count(), 1);
    EXPECT_EQ(camera.GetTotalLights(), 3);
    camera.Add_Light(b);   // back into the null slot
    EXPECT_EQ(camera.GetLightArray()[1], b);
    EXPECT_EQ(camera.GetTotalLights(), 3);
    camera.Switch_Light("a", false);
    EXPECT_EQ(a->On, 0);
    EXPECT_EQ(b->On, 1);
    EXPECT_EQ(c->On, 0);
    camera.Switch_Light(nullptr, true);
    // Removing from the middle or front only empties the slot, so the lights behind it keep their
    // index.
    camera.Remove_Light(a);   // slot 0: count stays
    EXPECT_EQ(camera.GetTotalLights(), 3);
    camera.Remove_Light(c);   // the last slot: count drops to its index
    EXPECT_EQ(camera.GetTotalLights(), 2);
    // A light that was never added must be left alone: this one lives on the stack and has a
    // single reference that Remove_Light may not drop.
    CSpherical_Light stranger("x", nullptr, 1, 0);
    camera.Remove_Light(&stranger);
    EXPECT_EQ(camera.GetTotalLights(), 2);
}

TEST_F(Lights_Test, RegistryIgnoresLightsBeyondCapacity)
{
    for (int i = 0; i < camera.Max_Lights; ++i)
        camera.Add_Light(new CSpherical_Light("l", nullptr, 1, 0));
    // On the stack, unlike the lights above that the registry owns. A full registry must refuse it
    // without touching its reference count.
    CSpherical_Light extra("extra", nullptr, 1, 0);
    camera.Add_Light(&extra);
    EXPECT_EQ(camera.GetTotalLights(), camera.Max_Lights);
    EXPECT_EQ(extra.Get_Ref_Count(), 1);
}

TEST_F(Lights_Test, ApplyLightsPacksFlooredClampedColours)
{
    // With this rounding 17.5 converts to 17; rounding to nearest would give 18 and a different
    // blue byte below.
    Set_Rounding(0x700);
    SHORT_VECTOR_3D normals[2] = {{0, 1, 0}, {1, 0, 0}};
    SINGLE_MESH_GEOMETRY mesh;
    mesh.Normal = normals;
    mesh.Normal_Count = 2;
    mesh.Vertex_Count = 3;
    Fixed_Light light(300.4f, -2.0f, 17.5f);
    // Placed straight in the active list, bypassing the registry. The count is zeroed after the
    // call so that the camera keeps no active entry for a light on the stack.
    camera.Active_Lights[0] = &light;
    camera.Active_Light_Count = 1;
    Matrix_3D_Class m;
    SHORT_VECTOR_3D eye{0, 0, 10};
    void *records = camera.Apply_Lights(&mesh, m, eye, true);
    camera.Active_Light_Count = 0;
    // The normals are a local array, so the mesh must let go of them before it is destroyed.
    mesh.Normal = nullptr;
    // The records start behind a part of the pool that grows with the vertex count: 384 + 12 * 3 =
    // 420.
    EXPECT_EQ(records, camera.Pool + 384 + 12 * 3);
    uint32_t word;
    memcpy(&word, records, 4);
    // Red sits in the lowest byte: 300.4 clamps to 0xFF, -2 clamps to 0x00, 17.5 floors to 0x11,
    // and alpha is 0xFF.
    EXPECT_EQ(word, 0xFF1100FFu);
    // The second normal's record follows 16 bytes after the first.
    memcpy(&word, static_cast<unsigned char *>(records) + 16, 4);
    EXPECT_EQ(word, 0xFF1100FFu);
}

TEST_F(Lights_Test, FogTableFromTheFogRecord)
{
    Set_Rounding(0x700);
    FOG fog{100, 200, 1, 0, 10, 20, 30, 40};
    // A marker past the 512 entries checked here, to show that SetFog does not write this far.
    FogTable[600] = 0x12345678;
    camera.SetFog(&fog);
    EXPECT_FLOAT_EQ(camera.GetFog().Fog_Slope, 0.01f);
    EXPECT_EQ(camera.GetFog().Fog_Green, 20);
    for (int d = 0; d <= 100; ++d)
        EXPECT_EQ(FogTable[d], 0xFF000000u) << d;
    EXPECT_EQ(FogTable[150], 127u << 24);
    EXPECT_EQ(FogTable[200], 0u);
    for (int d = 201; d < 512; ++d)
        EXPECT_EQ(FogTable[d], 0u) << d;
    EXPECT_EQ(FogTable[600], 0x12345678u);
    // The distance's floor under the simulation's rounding, plus one.
    EXPECT_EQ(camera.ComputeFog(149.6f), FogTable[150]);
    // Only the size of the distance counts: 149.6 floors to 149, plus one is entry 150, whatever
    // the sign.
    EXPECT_EQ(camera.ComputeFog(-149.6f), FogTable[150]);
    // Takes the reciprocal of the distance, so 0 stands for an infinitely far point and must end
    // at the last entry.
    EXPECT_EQ(camera.ComputeZFog(1.0f / 149.6f), FogTable[150]);
    // Far past the table its last entry is read, not memory beyond it.
    EXPECT_EQ(camera.ComputeFog(5000.0f), FogTable[1023]);
    EXPECT_EQ(camera.ComputeZFog(0.0f), FogTable[1023]);

    fog.Fog_Intensity = 0.5f;
    camera.SetFog(&fog);
    // Intensity limits the fade: at the far distance alpha is 255 * (1 - 0.5) = 127.5, truncated
    // to 127, and the next entry drops straight to 0.
    EXPECT_EQ(FogTable[200], 127u << 24);
    EXPECT_EQ(FogTable[201], 0u);
    // The top byte comes from the second colour, the other three from the first.
    EXPECT_EQ(Camera_Class::create_composite(0x11223344, 0xAB000000), 0xAB223344u);
}

TEST_F(Lights_Test, SpecularNeedsAuthorisation)
{
    Camera_Class::Set_Specular_Light(1);
    EXPECT_EQ(Camera_Class::Specular_Enable(), 1);
    Camera_Class::AutorizeSpecularUsage(false);
    Camera_Class::Set_Specular_Light(1);
    EXPECT_EQ(Camera_Class::Specular_Enable(), 0);
    Camera_Class::AutorizeSpecularUsage(true);
    // The switch is static, so it is turned on again for the tests that follow.
    Camera_Class::Set_Specular_Light(1);
}

TEST_F(Lights_Test, ShakesRestUntilStartedAndTurnTheView)
{
    ASSERT_TRUE(camera.Shake_Yaw);
    EXPECT_FALSE(camera.Shake_Yaw->Vibration->Started());
    EXPECT_DOUBLE_EQ(camera.Shake_Yaw->Vibration->Params.Amplitude, 0.06);
    EXPECT_DOUBLE_EQ(camera.Shake_Z->Vibration->Params.Period, 0.3334);
    // Each shake writes through a pointer into the camera: this one into the view's position, the
    // roll one into an angle offset that is applied later.
    EXPECT_EQ(camera.Shake_X->Target, &camera.View.p[0]);
    EXPECT_EQ(camera.Shake_Roll->Target, &camera.Roll_Offset);

    // An angle offset is used up: ApplyCameraVibration turns the view by it and clears it, so a
    // second call would not turn the view again.
    camera.Yaw_Offset = 0.1;
    camera.ApplyCameraVibration();
    EXPECT_EQ(camera.Yaw_Offset, 0.0);
    Matrix_3D_Class expected(0.1, 0.0, 0.0, Vector_3D_Class(0, 0, 0));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(camera.View.m[r][c], expected.m[r][c], 1e-12);

    // A started shake adds its output to the view's position.
    camera.Shake_X->Vibration->Start();
    camera.Shake_X->Simulate(0.03);
    EXPECT_NE(camera.View.p[0], 0.0);
    EXPECT_LE(std::fabs(camera.View.p[0]), 0.06 + 1e-12);
}
