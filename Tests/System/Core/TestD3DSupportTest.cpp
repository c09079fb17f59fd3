// The test Direct3D helper itself: a cleared back buffer and the white texture read back.
#include <gtest/gtest.h>

#include "Support/TestD3D.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"

TEST(TestD3DSupport, WhiteTextureReadsBackWhite)
{
    ASSERT_TRUE(TestD3D::Ensure());
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ASSERT_TRUE(d3d.WhiteTex);
    TestD3D::Image img;
    ASSERT_TRUE(TestD3D::ReadBack(*d3d.WhiteTex, img));
    ASSERT_EQ(img.width, 1u);
    ASSERT_EQ(img.height, 1u);
    ASSERT_EQ(img.data.size(), 4u);
    for (uint8_t c : img.data)
        EXPECT_EQ(c, 255);
}
