// MzShaderManager: creation of the shaders and the shared blocks, their binding at b7/b8, release.
#include "System/Shader/MzShaderManager.h"

#include "System/Assets/MzTexture.h"
#include "System/Core/MzDirect3D.h"
#include "System/Shader/MzShaderObjects.h"

namespace
{
// Creates the block's buffer from its CPU copy and binds it at slot to VS and PS when there is a
// context.
template <class T>
void CreateAndBind(MzConstantBuffer<T>& block, UINT slot, ID3D11DeviceContext* ctx)
{
    D3D11_SUBRESOURCE_DATA data = {};
    data.pSysMem = &block.CpuData;
    block.Buffer.Create(D3D11_BIND_CONSTANT_BUFFER, sizeof(T), D3D11_USAGE_DYNAMIC, &data);
    if (ctx)
        MzShaderObjects::BindBlock(ctx, slot, block.Buffer.Buffer);
}
} // namespace

MzShaderManager& MzShaderManager::GetInstance()
{
    static MzShaderManager instance;
    return instance;
}

// The members go in reverse order: the light block, the camera block, then the shaders (each of which
// runs its own Release first). After Release nothing is left for them to free.
MzShaderManager::~MzShaderManager() = default;

void MzShaderManager::SetDefaultCamera(float aspect)
{
    cbCamera& cam = CameraCB.Work();
    cam.g_mV = Matrix::CreateTranslation(0.0f, 0.0f, -5.0f);
    cam.g_mV = cam.g_mV.Invert();
    cam.g_mP = Matrix::CreatePerspectiveFovLH(60.0f * 0.017453292f, aspect, 0.01f, 1000.0f);
}

void MzShaderManager::Init()
{
    // A shader that fails keeps null objects; the others and the blocks still work.
    StandardShader.Init();
    EffectShader.Init();
    SpriteShader.Init();

    MzDirect3D& d3d = MzDirect3D::GetInstance();
    ID3D11DeviceContext* ctx = d3d.GetDevContext();

    // The blocks start on the GPU with their construction values and stay dirty: the first Write of a
    // scene uploads what it has written since.
    CreateAndBind(CameraCB, kCameraSlot, ctx);

    float aspect = 1280.0f / 720.0f;
    if (d3d.BackBuffer && d3d.BackBuffer->Desc.Height != 0)
        aspect = static_cast<float>(d3d.BackBuffer->Desc.Width) / static_cast<float>(d3d.BackBuffer->Desc.Height);
    SetDefaultCamera(aspect);

    CreateAndBind(LightCB, kLightSlot, ctx);
}

void MzShaderManager::Release()
{
    StandardShader.Release();
    EffectShader.Release();
    SpriteShader.Release();
    CameraCB.Release();
    LightCB.Release();
}
