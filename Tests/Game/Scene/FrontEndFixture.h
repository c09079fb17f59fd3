#pragma once
// Shared set-up of the front-end tests: Direct3D and the shader manager up once per process, the
// scripted platform doors, a record of every sound request, a clear key latch, and at the end any
// scene a test left pending in the switcher deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/ScriptedPlatform.h"
#include "Support/TestD3D.h"
#include "Support/TestPicture.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Audio/SoundManager.h"
#include "System/Core/SceneManager.h"
#include "System/Shader/MzShaderManager.h"

class FrontEndTest : public ::testing::Test
{
protected:
    ScriptedPlatform platform;
    std::vector<SoundCall> calls;

    static void SetUpTestSuite()
    {
        static bool shadersUp = false;
        ASSERT_TRUE(TestD3D::Ensure());
        if (!shadersUp)
        {
            MzShaderManager::GetInstance().Init();
            shadersUp = true;
        }
    }

    void SetUp() override
    {
        SceneManager::GetInstance().keyLatch = false;
        SoundManager::GetInstance()->callObserver = [this](const SoundCall& call) { calls.push_back(call); };
    }

    void TearDown() override
    {
        SoundManager::GetInstance()->callObserver = nullptr;
        SceneSwitcher& switcher = SceneManager::GetInstance().switcher;
        switcher.ChangeScene(switcher.nowScene);   // deletes a pending scene the test asked for
    }

    int Count(SoundOp op) const
    {
        int n = 0;
        for (const SoundCall& c : calls)
            n += c.op == op;
        return n;
    }

    // The first request of a kind; null when there is none.
    const SoundCall* First(SoundOp op) const
    {
        for (const SoundCall& c : calls)
            if (c.op == op)
                return &c;
        return nullptr;
    }

    // The pixel rectangle that matches a test (inclusive bounds; empty when nothing matched).
    // seen is false when no pixel could be looked at; the test has then already failed.
    struct PixelBox
    {
        int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
        bool seen = false;
        bool Empty() const { return right < left; }
    };

    // Clears the back buffer to opaque blue, runs draw, saves the picture as name and returns the
    // rectangle of the pixels that match. A back buffer that cannot be read back, or comes back
    // empty or in another layout than the R, G, B, A bytes the tests match, fails the test: its
    // box would otherwise say "nothing matched" without a pixel looked at.
    static PixelBox DrawnBox(const std::string& name, const std::function<void()>& draw,
                             const std::function<bool(const uint8_t* rgba)>& match)
    {
        MzDirect3D& d3d = MzDirect3D::GetInstance();
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        d3d.GetDevContext()->ClearRenderTargetView(d3d.BackBuffer->RTView, blue);
        draw();
        TestD3D::Image image;
        PixelBox box;
        if (!TestD3D::ReadBack(*d3d.BackBuffer, image))
        {
            ADD_FAILURE() << name << ": the back buffer could not be read back, so no pixel of it was looked at";
            return box;
        }
        if (image.width == 0 || image.height == 0 ||
            image.data.size() < static_cast<size_t>(image.rowBytes) * image.height)
        {
            ADD_FAILURE() << name << ": the back buffer came back as " << image.width << " x " << image.height
                          << " pixels in " << image.data.size() << " bytes, so no pixel of it was looked at";
            return box;
        }
        if (image.format != DXGI_FORMAT_R8G8B8A8_UNORM && image.format != DXGI_FORMAT_R8G8B8A8_UNORM_SRGB)
        {
            ADD_FAILURE() << name << ": the back buffer is in DXGI format " << static_cast<int>(image.format)
                          << ", not the R, G, B, A bytes the pixel tests read";
            return box;
        }
        box.seen = true;
        TestPicture::Save(image, name);
        for (UINT y = 0; y < image.height; ++y)
            for (UINT x = 0; x < image.width; ++x)
                if (match(image.Pixel(x, y)))
                {
                    box.left = std::min(box.left, static_cast<int>(x));
                    box.right = std::max(box.right, static_cast<int>(x));
                    box.top = std::min(box.top, static_cast<int>(y));
                    box.bottom = std::max(box.bottom, static_cast<int>(y));
                }
        return box;
    }
    static bool IsMagenta(const uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; }
    static bool IsNotBlue(const uint8_t* p) { return !(p[0] == 0 && p[1] == 0 && p[2] == 255); }

    // An opaque magenta picture of 24 x 16 texels: drawn at its own size centred on screen point
    // (x, y) it covers the pixels 628 + x to 651 + x and 352 - y to 367 - y.
    static bool MakeMarkerPicture(MzTexture& marker)
    {
        const std::vector<uint32_t> texels(24 * 16, 0xFFFF00FFu);   // R 255, G 0, B 255, A 255
        const D3D11_SUBRESOURCE_DATA data{texels.data(), 24 * 4, 0};
        return marker.Create(24, 16, DXGI_FORMAT_R8G8B8A8_UNORM, 1, &data);
    }
    static void ExpectMarkerAt(const PixelBox& box, float x, float y, const std::string& name)
    {
        EXPECT_EQ(box.left, 628 + static_cast<int>(x)) << name;
        EXPECT_EQ(box.right, 651 + static_cast<int>(x)) << name;
        EXPECT_EQ(box.top, 352 - static_cast<int>(y)) << name;
        EXPECT_EQ(box.bottom, 367 - static_cast<int>(y)) << name;
    }

    // A one-digit number drawn by its top-right corner at pixel (right, top), its glyph cell width x
    // height pixels: the digit's pixels lie inside the cell and fill most of it.
    static void ExpectOneDigitAt(const PixelBox& box, int right, int top, int width, int height, const char* name)
    {
        ASSERT_FALSE(box.Empty()) << name;
        EXPECT_LE(box.right, right - 1) << name;
        EXPECT_GE(box.left, right - width) << name;
        EXPECT_GE(box.top, top) << name;
        EXPECT_LE(box.bottom, top + height) << name;
        EXPECT_GE(box.right - box.left, width / 2) << name << ": most of the glyph's width";
        EXPECT_GE(box.bottom - box.top, height / 2) << name << ": most of the glyph's height";
    }

    static Scene* Pending()
    {
        SceneSwitcher& switcher = SceneManager::GetInstance().switcher;
        return switcher.nextScene != switcher.nowScene ? switcher.nextScene : nullptr;
    }
};
