// Scene frames, the change of scene at frame boundaries, and the fade and blink steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Support/TestD3D.h"
#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Core/SceneManager.h"

namespace
{

using Log = std::vector<std::string>;

// A scene that logs its calls; its Update can request a change on a given switcher.
class LogScene : public Scene
{
public:
    LogScene(const char* name, Log& log) : name(name), log(log) {}
    ~LogScene() override { log.push_back(name + ".~"); }
    void Update() override
    {
        log.push_back(name + ".Update");
        if (requestOn)
        {
            SceneSwitcher* s = requestOn;
            requestOn = nullptr;
            s->ChangeScene(request);
        }
    }
    void Draw() override { log.push_back(name + ".Draw"); }
    void SetCamera() override { log.push_back(name + ".SetCamera"); }

    std::string name;
    Log& log;
    SceneSwitcher* requestOn = nullptr;
    Scene* request = nullptr;
};

Log Frame(const char* n)
{
    const std::string s(n);
    return {s + ".Update", s + ".SetCamera", s + ".Draw"};
}

Log Join(std::initializer_list<Log> parts)
{
    Log all;
    for (const Log& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

TEST(SceneSwitcher, UpdateWithoutSceneDoesNothing)
{
    SceneSwitcher sw;
    sw.Update();
    EXPECT_EQ(sw.nowScene, nullptr);
    EXPECT_EQ(sw.nextScene, nullptr);
}

TEST(SceneSwitcher, RequestedChangeHappensAtNextFrame)
{
    Log log;
    SceneSwitcher sw;
    auto* a = new LogScene("a", log);
    sw.ChangeScene(a);
    EXPECT_EQ(sw.nowScene, nullptr);   // nothing happens at the request itself
    sw.Update();
    EXPECT_EQ(sw.nowScene, a);

    // Frame N: a asks for b and still finishes its own frame.
    auto* b = new LogScene("b", log);
    a->requestOn = &sw;
    a->request = b;
    sw.Update();
    EXPECT_EQ(sw.nowScene, a);
    EXPECT_EQ(sw.nextScene, b);
    // Frame N+1: a is deleted, b runs its first frame.
    sw.Update();
    EXPECT_EQ(sw.nowScene, b);
    EXPECT_EQ(sw.nextScene, b);
    EXPECT_EQ(log, Join({Frame("a"), Frame("a"), {"a.~"}, Frame("b")}));
}

TEST(SceneSwitcher, ChangeToRunningSceneChangesNothing)
{
    Log log;
    SceneSwitcher sw;
    auto* a = new LogScene("a", log);
    sw.ChangeScene(a);
    sw.Update();
    sw.ChangeScene(a);
    sw.Update();
    EXPECT_EQ(sw.nowScene, a);
    EXPECT_EQ(log, Join({Frame("a"), Frame("a")}));
}

TEST(SceneSwitcher, ChangeToNullEmptiesSwitcher)
{
    Log log;
    SceneSwitcher sw;
    sw.ChangeScene(new LogScene("a", log));
    sw.Update();
    sw.ChangeScene(nullptr);
    sw.Update();
    sw.Update();
    EXPECT_EQ(sw.nowScene, nullptr);
    EXPECT_EQ(sw.nextScene, nullptr);
    EXPECT_EQ(log, Join({Frame("a"), {"a.~"}}));
}

TEST(SceneSwitcher, ReplacedPendingSceneIsDeleted)
{
    Log log;
    SceneSwitcher sw;
    auto* a = new LogScene("a", log);
    sw.ChangeScene(a);
    sw.Update();
    log.clear();

    auto* b = new LogScene("b", log);
    auto* c = new LogScene("c", log);
    sw.ChangeScene(b);
    sw.ChangeScene(b);   // the same request again keeps it
    EXPECT_TRUE(log.empty());
    sw.ChangeScene(c);   // b is replaced before it ever ran
    EXPECT_EQ(log, Log({"b.~"}));
    sw.Update();
    EXPECT_EQ(sw.nowScene, c);
    EXPECT_EQ(log, Join({{"b.~", "a.~"}, Frame("c")}));

    // Withdrawing a request by asking for the running scene also deletes the pending one.
    log.clear();
    sw.ChangeScene(new LogScene("d", log));
    sw.ChangeScene(c);
    EXPECT_EQ(log, Log({"d.~"}));
    sw.Update();
    EXPECT_EQ(sw.nowScene, c);
}

TEST(SceneSwitcher, DestructorDeletesRunningAndPendingScenes)
{
    Log log;
    {
        SceneSwitcher sw;
        sw.ChangeScene(new LogScene("a", log));
        sw.Update();
        sw.ChangeScene(new LogScene("b", log));
        log.clear();
    }
    EXPECT_EQ(log, Log({"a.~", "b.~"}));   // the running scene first, then the pending one
}

TEST(SceneSwitcher, ReleaseDeletesRunningAndPendingScenesOnce)
{
    Log log;
    SceneSwitcher sw;
    sw.ChangeScene(new LogScene("a", log));
    sw.Update();
    sw.ChangeScene(new LogScene("b", log));
    log.clear();
    sw.Release();
    EXPECT_EQ(log, Log({"a.~", "b.~"}));   // the running scene first, then the pending one
    EXPECT_EQ(sw.nowScene, nullptr);
    EXPECT_EQ(sw.nextScene, nullptr);
    sw.Release();   // a second call, and the destructor after it, find nothing to delete
    EXPECT_EQ(log, Log({"a.~", "b.~"}));
}

TEST(SceneFrame, ClearsBackBufferToOpaqueBlueAndDepthToOne)
{
    ASSERT_TRUE(TestD3D::Ensure());
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11DeviceContext* ctx = d3d.GetDevContext();
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ctx->ClearRenderTargetView(d3d.BackBuffer->RTView, red);
    ctx->ClearDepthStencilView(d3d.ZBuffer->DSView, D3D11_CLEAR_DEPTH, 0.25f, 0);

    Log log;
    LogScene scene("s", log);
    scene.Frame();
    EXPECT_EQ(log, Frame("s"));

    TestD3D::Image color;
    ASSERT_TRUE(TestD3D::ReadBack(*d3d.BackBuffer, color));
    ASSERT_EQ(color.width, 1280u);
    ASSERT_EQ(color.height, 720u);
    size_t wrong = 0;
    for (size_t i = 0; i < color.data.size(); i += 4)
    {
        if (color.data[i] != 0 || color.data[i + 1] != 0 || color.data[i + 2] != 255 || color.data[i + 3] != 255)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0u);

    TestD3D::Image depth;
    ASSERT_TRUE(TestD3D::ReadBack(*d3d.ZBuffer, depth));
    ASSERT_EQ(depth.format, DXGI_FORMAT_R32_TYPELESS);
    const float* z = reinterpret_cast<const float*>(depth.data.data());
    EXPECT_EQ(z[0], 1.0f);
    EXPECT_EQ(z[depth.data.size() / 4 - 1], 1.0f);
}

namespace
{

// What the back buffer and the depth buffer held at one moment: the colour when every pixel
// has the same one (uniform false otherwise) and the depth at two corners.
struct BufferState
{
    bool read = false;
    bool uniform = false;
    uint8_t rgba[4] = {};
    float depthFirst = -1.0f;
    float depthLast = -1.0f;
};

BufferState ReadBuffers()
{
    BufferState st;
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    TestD3D::Image color, depth;
    if (!TestD3D::ReadBack(*d3d.BackBuffer, color) || !TestD3D::ReadBack(*d3d.ZBuffer, depth) || color.data.empty())
        return st;
    st.read = true;
    std::copy(color.data.begin(), color.data.begin() + 4, st.rgba);
    st.uniform = true;
    for (size_t i = 0; i < color.data.size() && st.uniform; i += 4)
        st.uniform = std::equal(st.rgba, st.rgba + 4, color.data.begin() + static_cast<std::ptrdiff_t>(i));
    const float* z = reinterpret_cast<const float*>(depth.data.data());
    st.depthFirst = z[0];
    st.depthLast = z[depth.data.size() / 4 - 1];
    return st;
}

void Fill(const float (&rgba)[4], float depth)
{
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    d3d.GetDevContext()->ClearRenderTargetView(d3d.BackBuffer->RTView, rgba);
    d3d.GetDevContext()->ClearDepthStencilView(d3d.ZBuffer->DSView, D3D11_CLEAR_DEPTH, depth, 0);
}

// A scene that draws in each of its steps (a whole-target fill of its own colour and depth) and
// records what the buffers held when the step began.
class DrawingScene : public Scene
{
public:
    void Update() override { Fill(kRed, 0.25f); }
    void SetCamera() override
    {
        atSetCamera = ReadBuffers();
        Fill(kYellow, 0.5f);
    }
    void Draw() override
    {
        atDraw = ReadBuffers();
        Fill(kGreen, 0.75f);
    }

    static constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr float kYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    static constexpr float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    BufferState atSetCamera;
    BufferState atDraw;
};

void ExpectState(const BufferState& st, std::array<uint8_t, 4> rgba, float depth, const char* when)
{
    ASSERT_TRUE(st.read) << when;
    EXPECT_TRUE(st.uniform) << when;
    EXPECT_EQ(std::vector<int>(st.rgba, st.rgba + 4), std::vector<int>(rgba.begin(), rgba.end())) << when;
    EXPECT_EQ(st.depthFirst, depth) << when;
    EXPECT_EQ(st.depthLast, depth) << when;
}

} // namespace

// Where in the frame the clear happens: what Update drew is gone when SetCamera starts (cleared
// to opaque blue, depth 1), what SetCamera drew is still there when Draw starts, and what Draw
// drew is what the frame ends with.
TEST(SceneFrame, ClearComesAfterUpdateAndBeforeSetCameraAndDraw)
{
    ASSERT_TRUE(TestD3D::Ensure());
    DrawingScene scene;
    scene.Frame();
    ExpectState(scene.atSetCamera, {0, 0, 255, 255}, 1.0f, "when SetCamera starts");
    ExpectState(scene.atDraw, {255, 255, 0, 255}, 0.5f, "when Draw starts");
    ExpectState(ReadBuffers(), {0, 255, 0, 255}, 0.75f, "after the frame");
}

TEST(Fades, StepCountsAndClamps)
{
    struct Case { const char* name; bool in; float start; float speed; int firstFalse; float end; };
    const Case cases[] = {
        {"fade_in_001", true, 1.0f, 0.01f, 101, 0.0f},
        {"fade_out_002", false, 0.0f, 0.02f, 51, 1.0f},
        {"fade_in_exact_zero", true, 0.5f, 0.5f, 2, 0.0f},
        {"fade_out_exact_one", false, 0.5f, 0.5f, 2, 1.0f},
    };
    for (const Case& c : cases)
    {
        float alpha = c.start;
        int calls = 0;
        bool going = true;
        while (going && calls < 1000)
        {
            ++calls;
            going = c.in ? FadeIn(alpha, c.speed) : FadeOut(alpha, c.speed);
        }
        EXPECT_EQ(calls, c.firstFalse) << c.name;
        EXPECT_EQ(alpha, c.end) << c.name;
    }
}

TEST(Blink, FullCycleIs142CallsAndDirectionIsShared)
{
    // Bring the shared direction to falling, whatever earlier callers left: from 1.0 a falling
    // step keeps falling, a rising one clamps at 1.0 and turns.
    float alpha = 1.0f;
    SceneSwitcher::Blink(alpha);
    alpha = 1.0f;

    int calls = 0;
    do
    {
        SceneSwitcher::Blink(alpha);
        ++calls;
    } while (alpha != 0.3f && calls < 1000);
    EXPECT_EQ(calls, 71);

    int rising = 0;
    do
    {
        SceneSwitcher::Blink(alpha);
        ++rising;
    } while (alpha != 1.0f && rising < 1000);
    EXPECT_EQ(rising, 71);
    EXPECT_EQ(calls + rising, 142);

    // A second caller continues in the direction the first left: falling.
    float other = 0.5f;
    SceneSwitcher::Blink(other);
    EXPECT_FLOAT_EQ(other, 0.49f);
}
