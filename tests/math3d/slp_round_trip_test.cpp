// GCC 12.2's SLP vectoriser, at -O2, drops the double -> float -> double
// round trip when it packs two such stores into one vector: x and y keep
// their full double value, only z is rounded. The build turns that pass off
// (-fno-tree-slp-vectorize); this is the smallest loop that shows the fault,
// so an optimised build without the flag fails here. The function is
// compiled at -O2 in every build and kept out of inlining and constant
// propagation; sanitizer instrumentation hides the fault, so it is the
// optimised test run that holds the check.
#include <gtest/gtest.h>

namespace {

struct Record {
    double x, y, z;
};

struct Placement {
    double rotation[3][3];
    double position[3];
};

__attribute__((noipa, optimize("O2"))) void To_Single(const Placement &m, Record *dst, const Record *src,
                                                      int count)
{
    for (int i = 0; i < count; ++i) {
        const Record &s = src[i];
        double x = m.rotation[0][0] * s.x + m.rotation[1][0] * s.y + m.rotation[2][0] * s.z;
        double y = m.rotation[0][1] * s.x + m.rotation[1][1] * s.y + m.rotation[2][1] * s.z;
        double z = m.rotation[0][2] * s.x + m.rotation[1][2] * s.y + m.rotation[2][2] * s.z;
        dst[i].x = static_cast<float>(x + m.position[0]);
        dst[i].y = static_cast<float>(y + m.position[1]);
        dst[i].z = static_cast<float>(z + m.position[2]);
    }
}

TEST(Optimiser, DoubleStoredThroughFloatIsRoundedInEveryField)
{
    const Placement m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.1, 0.1, 0.1}};
    const Record src = {0, 0, 0};
    Record dst = {};
    To_Single(m, &dst, &src, 1);
    const double rounded = static_cast<float>(0.1);
    EXPECT_EQ(dst.x, rounded);
    EXPECT_EQ(dst.y, rounded);
    EXPECT_EQ(dst.z, rounded);
}

}  // namespace
