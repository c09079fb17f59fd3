// The shader manager: the shared blocks' mirrors, Init's default camera and bindings at b7/b8,
// release counts, and a constant block whose upload fails staying dirty.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "OffscreenTarget.h"
#include "ShaderClassTestSupport.h"
#include "Support/TestD3D.h"
#include "System/Core/MzDirect3D.h"
#include "System/Shader/MzShaderManager.h"

TEST(ShaderManager, ConstructedBlocksHoldTheirDefaults)
{
    MzShaderManager m;
    const cbCamera& cam = m.CameraCB.CpuData;
    EXPECT_EQ(cam.g_mV._44, 1.0f);
    EXPECT_EQ(cam.g_mP._11, 1.0f);
    EXPECT_EQ(cam.g_DistanceFogEnable, 0);
    EXPECT_EQ(cam.g_DistanceFogColor.x, 1.0f);
    EXPECT_EQ(cam.g_DistanceFogDensity, 0.001f);
    const cbLight& light = m.LightCB.CpuData;
    EXPECT_EQ(light.g_DL_Dir.y, -1.0f);
    EXPECT_EQ(light.g_DL_Color.z, 1.0f);
    EXPECT_EQ(light.g_PL_Num, 0);
    EXPECT_EQ(light.g_PL[99].color.x, 3.0f);
    EXPECT_EQ(light.g_PL[99].radius, 0.0f);
    EXPECT_TRUE(m.CameraCB.IsDirty);
    EXPECT_TRUE(m.LightCB.IsDirty);
    EXPECT_EQ(m.CameraCB.Buffer.Buffer, nullptr);
    EXPECT_EQ(m.StandardShader.ObjectCB.CpuData.g_LightEnable, 1);
    EXPECT_EQ(m.StandardShader.ObjectCB.CpuData.g_UVTiling.y, 1.0f);
    EXPECT_EQ(m.EffectShader.PerObjectCB.CpuData.g_UVTiling.x, 1.0f);
    EXPECT_EQ(m.EffectShader.VS, nullptr);
    EXPECT_EQ(m.SpriteShader.VS, nullptr);
    EXPECT_FALSE(m.SpriteShader.IsBegin);
}

TEST(ShaderManager, InitMakesEverythingAndBindsTheSharedBlocks)
{
    ASSERT_TRUE(TestD3D::Ensure());
    ID3D11DeviceContext* ctx = MzDirect3D::GetInstance().GetDevContext();
    auto m = std::make_unique<MzShaderManager>();
    m->Init();
    EXPECT_NE(m->StandardShader.VS, nullptr);
    EXPECT_NE(m->StandardShader.PS, nullptr);
    EXPECT_NE(m->StandardShader.InputLayout, nullptr);
    EXPECT_NE(m->EffectShader.VS, nullptr);
    EXPECT_NE(m->EffectShader.PS, nullptr);
    EXPECT_NE(m->EffectShader.InputLayout, nullptr);
    EXPECT_NE(m->EffectShader.InputLayoutModel, nullptr);
    EXPECT_NE(m->SpriteShader.VS, nullptr);
    EXPECT_NE(m->SpriteShader.PS, nullptr);
    EXPECT_NE(m->SpriteShader.InputLayout, nullptr);
    ASSERT_NE(m->CameraCB.Buffer.Buffer, nullptr);
    ASSERT_NE(m->LightCB.Buffer.Buffer, nullptr);
    EXPECT_EQ(m->CameraCB.Buffer.BufSize, 160u);
    EXPECT_EQ(m->LightCB.Buffer.BufSize, 3264u);

    const BoundState bound = BoundState::Read(ctx);
    EXPECT_EQ(bound.vsCb[7], m->CameraCB.Buffer.Buffer);
    EXPECT_EQ(bound.psCb[7], m->CameraCB.Buffer.Buffer);
    EXPECT_EQ(bound.vsCb[8], m->LightCB.Buffer.Buffer);
    EXPECT_EQ(bound.psCb[8], m->LightCB.Buffer.Buffer);

    // The default camera on the 1280x720 back buffer, in the CPU copy; still dirty.
    const cbCamera& cam = m->CameraCB.CpuData;
    EXPECT_NEAR(cam.g_mP._11, 0.97427857f, 1e-6f);
    EXPECT_NEAR(cam.g_mP._22, 1.7320508f, 1e-6f);
    EXPECT_NEAR(cam.g_mP._33, 1.00001f, 1e-6f);
    EXPECT_EQ(cam.g_mP._34, 1.0f);
    EXPECT_NEAR(cam.g_mP._43, -0.0100001f, 1e-8f);
    EXPECT_EQ(cam.g_mP._44, 0.0f);
    EXPECT_EQ(cam.g_mV._41, 0.0f);
    EXPECT_EQ(cam.g_mV._42, 0.0f);
    EXPECT_EQ(cam.g_mV._43, 5.0f);
    EXPECT_EQ(cam.g_mV._44, 1.0f);
    EXPECT_EQ(cam.g_CamPos.x, 0.0f);
    EXPECT_TRUE(m->CameraCB.IsDirty);
    EXPECT_TRUE(m->LightCB.IsDirty);

    // The GPU copy still has the construction values (identity view) until the first Write.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(TestD3D::ReadBack(m->CameraCB.Buffer.Buffer, bytes));
    ASSERT_EQ(bytes.size(), 160u);
    cbCamera gpu;
    std::memcpy(&gpu, bytes.data(), sizeof(gpu));
    EXPECT_EQ(gpu.g_mV._43, 0.0f);
    m->CameraCB.Write();
    ASSERT_TRUE(TestD3D::ReadBack(m->CameraCB.Buffer.Buffer, bytes));
    std::memcpy(&gpu, bytes.data(), sizeof(gpu));
    EXPECT_EQ(gpu.g_mV._43, 5.0f);
    EXPECT_FALSE(m->CameraCB.IsDirty);

    // The light block's GPU copy starts with every construction default.
    const cbLight defaults;
    ExpectBufferHolds(m->LightCB.Buffer.Buffer, &defaults, sizeof(defaults));
}

TEST(ShaderManager, ReleaseTwiceThenDestructorReleasesEachObjectOnce)
{
    ASSERT_TRUE(TestD3D::Ensure());
    auto m = std::make_unique<MzShaderManager>();
    m->Init();
    std::vector<IUnknown*> objects = { m->StandardShader.VS, m->StandardShader.PS, m->StandardShader.InputLayout,
                                       m->StandardShader.ObjectCB.Buffer.Buffer, m->StandardShader.MaterialCB.Buffer.Buffer,
                                       m->EffectShader.VS, m->EffectShader.PS, m->EffectShader.InputLayout,
                                       m->EffectShader.InputLayoutModel, m->EffectShader.PerObjectCB.Buffer.Buffer,
                                       m->SpriteShader.VS, m->SpriteShader.PS, m->SpriteShader.InputLayout,
                                       m->SpriteShader.SpriteCB.Buffer.Buffer, m->SpriteShader.ProjectionCB.Buffer.Buffer,
                                       m->CameraCB.Buffer.Buffer, m->LightCB.Buffer.Buffer };
    // (State objects are left out: the device hands out one object for equal descriptions, so others may
    // hold the same ones.) The context's own hold on b7/b8 is dropped first, so only the manager's and
    // ours count.
    ID3D11DeviceContext* ctx = MzDirect3D::GetInstance().GetDevContext();
    ID3D11Buffer* none[2] = { nullptr, nullptr };
    ctx->VSSetConstantBuffers(7, 2, none);
    ctx->PSSetConstantBuffers(7, 2, none);
    for (IUnknown* o : objects)
    {
        ASSERT_NE(o, nullptr);
        o->AddRef();
    }
    m->Release();
    for (IUnknown* o : objects)
        EXPECT_EQ(RefCount(o), 1u);
    EXPECT_EQ(m->CameraCB.Buffer.Buffer, nullptr);
    EXPECT_TRUE(m->CameraCB.IsDirty);
    EXPECT_TRUE(m->LightCB.IsDirty);
    m->Release();
    m.reset();
    for (IUnknown* o : objects)
        EXPECT_EQ(o->Release(), 0u);
}

// A block whose upload fails keeps its dirty flag: the next Write tries again.
TEST(ShaderManager, FailedUploadKeepsTheBlockDirty)
{
    ASSERT_TRUE(TestD3D::Ensure());
    MzConstantBuffer<cbCamera> cb;
    cb.Work().g_CamPos = Vector3(1.0f, 2.0f, 3.0f);
    cb.Write();                       // no buffer yet: nothing mapped, still dirty
    EXPECT_TRUE(cb.IsDirty);

    // An immutable buffer cannot be written: the upload fails and the flag stays.
    D3D11_SUBRESOURCE_DATA data = {};
    data.pSysMem = &cb.CpuData;
    ASSERT_TRUE(cb.Buffer.Create(D3D11_BIND_CONSTANT_BUFFER, sizeof(cbCamera), D3D11_USAGE_IMMUTABLE, &data));
    cb.Write();
    EXPECT_TRUE(cb.IsDirty);

    // Once a writable buffer exists, the retried Write uploads the latest CPU copy and clears the flag.
    ASSERT_TRUE(cb.Create());
    cb.Work().g_CamPos.z = 9.0f;
    cb.Write();
    EXPECT_FALSE(cb.IsDirty);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(TestD3D::ReadBack(cb.Buffer.Buffer, bytes));
    cbCamera gpu;
    std::memcpy(&gpu, bytes.data(), sizeof(gpu));
    EXPECT_EQ(gpu.g_CamPos.z, 9.0f);
}

// GetInstance builds the program's manager on the first call, in its constructed state (nothing created,
// blocks at their defaults and dirty, Init left to the application), and every later call reaches that
// same manager: what one caller writes into a block, the next one reads. (Never initialised here: a
// manager holding GPU objects at exit would outlive the test device.)
TEST(ShaderManager, GetInstanceGivesEveryCallerTheOneConstructedManager)
{
    MzShaderManager& first = MzShaderManager::GetInstance();
    EXPECT_EQ(first.CameraCB.Buffer.Buffer, nullptr);
    EXPECT_EQ(first.LightCB.Buffer.Buffer, nullptr);
    EXPECT_EQ(first.StandardShader.VS, nullptr);
    EXPECT_TRUE(first.CameraCB.IsDirty);
    EXPECT_EQ(first.CameraCB.CpuData.g_mV._43, 0.0f) << "the default view belongs to Init";
    EXPECT_EQ(first.CameraCB.CpuData.g_DistanceFogDensity, 0.001f);
    EXPECT_EQ(first.LightCB.CpuData.g_DL_Dir.y, -1.0f);
    EXPECT_EQ(first.LightCB.CpuData.g_PL_Num, 0);

    first.LightCB.Work().g_PL_Num = 7;
    first.StandardShader.Transform = Matrix::CreateTranslation(1.0f, 2.0f, 3.0f);
    MzShaderManager& later = MzShaderManager::GetInstance();
    EXPECT_EQ(later.LightCB.CpuData.g_PL_Num, 7);
    EXPECT_EQ(later.StandardShader.Transform._42, 2.0f);
    later.LightCB.CpuData.g_PL_Num = 0;
    later.StandardShader.Transform = Matrix::Identity;
}
