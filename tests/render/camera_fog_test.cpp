/*
 * Checks the table SetFog builds: full alpha up to the near distance, a linear fall to zero at the
 * far one.
 */
#include <gtest/gtest.h>

#include "render/camera.h"

namespace {

TEST(CameraFog, TableFadesLinearlyBetweenMinAndMax)
{
    Camera_Class camera;
    FOG fog{100, 200, 1, 0, 10, 20, 30, 40};
    camera.SetFog(&fog);
    for (int d : {0, 50, 100})
        EXPECT_EQ(FogTable[d], 0xFF000000u) << d;
    // Halfway, 255 * 0.5 = 127.5 is truncated to 0x7F.
    EXPECT_EQ(FogTable[150], 0x7F000000u);
    EXPECT_EQ(FogTable[101], 0xFC000000u);   // 255 * 0.99 = 252.45, truncated
    for (int d : {200, 201, 511})
        EXPECT_EQ(FogTable[d], 0u) << d;
    FOG kept = camera.GetFog();
    EXPECT_FLOAT_EQ(kept.Fog_Slope, 0.01f);
    EXPECT_EQ(kept.Fog_Blue, 30);
}

}  // namespace
