// A small Direct3D 11 set-up of its own for the shader path tests: a device, a float render target with a
// depth buffer, programs made from the embedded bytecode, and read-back through staging textures.
// Kept apart from MzDirect3D so the tests see exactly the state they set.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

#include <cstddef>
#include <string>
#include <vector>

#include "FloatDepthTarget.h"

struct RigPixel
{
    float r, g, b, a;
};

// Input layout of the basic test vertex: a position and a colour (7 floats).
inline const D3D11_INPUT_ELEMENT_DESC kBasicLayout[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

// One EXPECT_NEAR per channel; `where` names the case in the failure message.
void ExpectPixelNear(const RigPixel& want, const RigPixel& got, float tol, const std::string& where);

class ShaderRig
{
public:
    bool Init(UINT width, UINT height);

    ID3D11Device* Dev() const { return m_dev.Get(); }
    ID3D11DeviceContext* Ctx() const { return m_ctx.Get(); }

    // Creates and binds the stages; the input layout is made against the vertex stage (this checks its
    // container checksum). Returns the first failing HRESULT.
    HRESULT SetProgram(const unsigned char* vs, size_t vsSize, const unsigned char* ps, size_t psSize,
                       const D3D11_INPUT_ELEMENT_DESC* layout, UINT layoutCount);

    // A constant buffer bound at `slot` of both stages (size rounded up to 16 bytes).
    bool SetConstants(UINT slot, const void* data, UINT size);
    // A 2D RGBA32F texture bound at t`slot` of the pixel stage.
    bool SetTexture(UINT slot, UINT width, UINT height, const RigPixel* texels);
    // Point-sampling, clamping sampler at s0.
    bool SetPointSampler();

    void Clear(RigPixel color, float depth);
    // Draws a triangle list with depth test LESS and depth writes on.
    bool Draw(const void* vertices, UINT stride, UINT count);

    bool ReadColor(std::vector<RigPixel>& out);
    // Uploads `constants` to b0, clears to (-7, -7, -7, -7), covers the whole target with basic vertices
    // at depth 0.5 and reads back pixel (0, 0) into `out`.
    bool DrawConstantQuad(const void* constants, UINT size, RigPixel& out);
    bool ReadDepth(std::vector<float>& out);

    UINT Width() const { return m_width; }
    UINT Height() const { return m_height; }

private:
    UINT m_width = 0;
    UINT m_height = 0;
    Microsoft::WRL::ComPtr<ID3D11Device> m_dev;
    Microsoft::WRL::ComPtr<ID3D11DeviceContext> m_ctx;
    FloatDepthTarget m_target;
    Microsoft::WRL::ComPtr<ID3D11VertexShader> m_vs;
    Microsoft::WRL::ComPtr<ID3D11PixelShader> m_ps;
    Microsoft::WRL::ComPtr<ID3D11InputLayout> m_layout;
    Microsoft::WRL::ComPtr<ID3D11Buffer> m_cbs[14];
    Microsoft::WRL::ComPtr<ID3D11ShaderResourceView> m_srvs[4];
    Microsoft::WRL::ComPtr<ID3D11SamplerState> m_sampler;

    bool ReadTexture(ID3D11Texture2D* tex, DXGI_FORMAT format, UINT bytesPerPixel, std::vector<unsigned char>& out);
};

// Draws `constants` with the basic vertex stage and each translation of one pixel program (from the
// phi-free module and from glslang's SSA form) and compares pixel (0, 0) of each with `want`.
void ExpectBothTranslations(ShaderRig& rig, const unsigned char* ps, size_t psSize, const unsigned char* psPhi,
                            size_t psPhiSize, const void* constants, UINT size, const RigPixel& want, float tol,
                            const std::string& where);

// The array and its size, for SetProgram.
#define RIG_BYTES(a) (a), sizeof(a)
