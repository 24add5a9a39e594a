#include "host/crt_helpers.h"

#include <gtest/gtest.h>

TEST(CrtHelpers, Placeholder) { EXPECT_EQ(stricmp("a", "A"), 0); }
