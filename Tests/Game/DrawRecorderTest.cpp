// The draw recorder the game tests rely on, checked itself: it sees a draw made through any of the
// context's draw calls, and a recorder that cannot put itself in place fails the test that made it
// instead of reporting that nothing was drawn.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <d3d11.h>

#include <cstdint>
#include <vector>

#include "DrawRecorder.h"
#include "Support/TestD3D.h"
#include "System/Core/MzDirect3D.h"

namespace
{
ID3D11DeviceContext* Ctx() { return MzDirect3D::GetInstance().DeviceContext; }

// A buffer of zeros with the given bind and misc flags.
Microsoft::WRL::ComPtr<ID3D11Buffer> ZeroBuffer(UINT bytes, UINT bind, UINT misc = 0)
{
    D3D11_BUFFER_DESC desc{};
    desc.ByteWidth = bytes;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = bind;
    desc.MiscFlags = misc;
    const std::vector<uint8_t> zeros(bytes, 0);
    const D3D11_SUBRESOURCE_DATA data{zeros.data(), 0, 0};
    ID3D11Buffer* buffer = nullptr;
    EXPECT_HRESULT_SUCCEEDED(MzDirect3D::GetInstance().GetDev()->CreateBuffer(&desc, &data, &buffer));
    return TestD3D::Own(buffer);
}
}  // namespace

TEST(DrawRecorderTest, SeesADrawThroughEveryDrawCallWithItsArguments)
{
    ASSERT_TRUE(TestD3D::Ensure());
    // Buffers bound so that no draw below lacks what it reads; every draw has nothing to draw
    // (no vertices, no indices, or arguments of zeros), so the back buffer is left alone.
    const auto vertices = ZeroBuffer(64, D3D11_BIND_VERTEX_BUFFER);
    const auto indices = ZeroBuffer(64, D3D11_BIND_INDEX_BUFFER);
    const auto args = ZeroBuffer(64, 0, D3D11_RESOURCE_MISC_DRAWINDIRECT_ARGS);
    ASSERT_TRUE(vertices && indices && args);
    ID3D11Buffer* vb = vertices.Get();
    const UINT stride = 16, offset = 0;
    Ctx()->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
    Ctx()->IASetIndexBuffer(indices.Get(), DXGI_FORMAT_R32_UINT, 0);

    std::vector<RecordedDraw> draws;
    {
        DrawRecorder recorder;
        ASSERT_TRUE(recorder.Installed());
        Ctx()->Draw(0, 1);
        Ctx()->DrawIndexed(0, 2, 3);
        Ctx()->DrawInstanced(0, 4, 5, 6);
        Ctx()->DrawIndexedInstanced(0, 7, 8, 9, 10);
        Ctx()->DrawAuto();
        Ctx()->DrawInstancedIndirect(args.Get(), 4);
        Ctx()->DrawIndexedInstancedIndirect(args.Get(), 8);
        draws = recorder.draws;
    }
    // The recorder is gone: a draw now is not seen by anyone, and the context works on.
    Ctx()->Draw(0, 0);
    Ctx()->IASetIndexBuffer(nullptr, DXGI_FORMAT_R32_UINT, 0);
    ID3D11Buffer* none = nullptr;
    Ctx()->IASetVertexBuffers(0, 1, &none, &stride, &offset);

    ASSERT_EQ(draws.size(), 7u);
    EXPECT_EQ(draws[0].call, DrawCall::Draw);
    EXPECT_EQ(draws[0].start, 1u);
    EXPECT_EQ(draws[0].instances, 1u);
    EXPECT_EQ(draws[1].call, DrawCall::DrawIndexed);
    EXPECT_EQ(draws[1].start, 2u);
    EXPECT_EQ(draws[1].baseVertex, 3);
    EXPECT_EQ(draws[2].call, DrawCall::DrawInstanced);
    EXPECT_EQ(draws[2].instances, 4u);
    EXPECT_EQ(draws[2].start, 5u);
    EXPECT_EQ(draws[2].startInstance, 6u);
    EXPECT_EQ(draws[3].call, DrawCall::DrawIndexedInstanced);
    EXPECT_EQ(draws[3].instances, 7u);
    EXPECT_EQ(draws[3].start, 8u);
    EXPECT_EQ(draws[3].baseVertex, 9);
    EXPECT_EQ(draws[3].startInstance, 10u);
    EXPECT_EQ(draws[4].call, DrawCall::DrawAuto);
    EXPECT_EQ(draws[5].call, DrawCall::DrawInstancedIndirect);
    EXPECT_EQ(draws[5].args, args.Get());
    EXPECT_EQ(draws[5].argsOffset, 4u);
    EXPECT_EQ(draws[6].call, DrawCall::DrawIndexedInstancedIndirect);
    EXPECT_EQ(draws[6].args, args.Get());
    EXPECT_EQ(draws[6].argsOffset, 8u);
    for (const RecordedDraw& d : draws)
    {
        EXPECT_EQ(d.vertexBuffer, vertices.Get());
        EXPECT_EQ(d.indexBuffer, indices.Get());
    }
}

TEST(DrawRecorderTest, ARecorderWithoutADeviceContextFailsTheTest)
{
    ASSERT_TRUE(TestD3D::Ensure());
    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11DeviceContext* const ctx = d3d.DeviceContext;
    d3d.DeviceContext = nullptr;
    EXPECT_NONFATAL_FAILURE(
        {
            DrawRecorder recorder;
            EXPECT_FALSE(recorder.Installed());
            EXPECT_TRUE(recorder.draws.empty());
        },
        "no device context to record on, so no draw can be observed");
    d3d.DeviceContext = ctx;
}

TEST(DrawRecorderTest, ASecondRecorderFailsTheTestAndLeavesTheFirstInPlace)
{
    ASSERT_TRUE(TestD3D::Ensure());
    DrawRecorder first;
    ASSERT_TRUE(first.Installed());
    EXPECT_NONFATAL_FAILURE(
        {
            DrawRecorder second;
            EXPECT_FALSE(second.Installed());
        },
        "another recorder is already in place");
    Ctx()->Draw(0, 0);
    EXPECT_EQ(first.draws.size(), 1u);
}
