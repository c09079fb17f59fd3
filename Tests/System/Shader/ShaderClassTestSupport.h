// Helpers shared by the tests of the shader classes: the bindings of the context read back through its
// Get calls, sentinel objects for every slot, and a reference count probe.
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

#include <utility>
#include <vector>

// What the immediate context has bound, read with its Get calls (references dropped at once; the
// pointers are only compared).
struct BoundState
{
    ID3D11VertexShader* vs = nullptr;
    ID3D11PixelShader* ps = nullptr;
    ID3D11InputLayout* layout = nullptr;
    ID3D11Buffer* vsCb[D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT] = {};
    ID3D11Buffer* psCb[D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT] = {};
    ID3D11ShaderResourceView* psSrv[4] = {};
    ID3D11SamplerState* psSampler = nullptr;
    ID3D11Buffer* vb = nullptr;
    D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
    ID3D11BlendState* blend = nullptr;
    ID3D11DepthStencilState* depth = nullptr;
    ID3D11RasterizerState* raster = nullptr;

    static BoundState Read(ID3D11DeviceContext* ctx);
};

// Expects the sampler at s0 and the blend, depth and rasterizer states to be as in `before`: what the
// shader classes leave to their callers.
void ExpectCallerStatesKept(const BoundState& before, const BoundState& after);

// Expects the GPU copy of a constant buffer to hold exactly `size` bytes equal to `data`.
void ExpectBufferHolds(ID3D11Buffer* buffer, const void* data, size_t size);

// Expects what a SetToDevice that binds only its stages, layout and blocks leaves: constant-buffer slot
// i of VS and PS holds the buffer `blocks` gives for i, the other slots and t0..t3, s0, the vertex
// buffer, the topology and the blend, depth and rasterizer states are as in `before`.
void ExpectOnlyBlocksBoundBeside(const BoundState& before, const BoundState& after,
                                 const std::vector<std::pair<UINT, ID3D11Buffer*>>& blocks);

// Distinct objects bound into every slot the shader classes might touch, so that a test sees which
// slots a SetToDevice changed.
class SentinelBindings
{
public:
    bool Bind(ID3D11Device* dev, ID3D11DeviceContext* ctx);
    std::vector<Microsoft::WRL::ComPtr<ID3D11Buffer>> cbs;   // one per constant-buffer slot (VS and PS alike)
    Microsoft::WRL::ComPtr<ID3D11ShaderResourceView> srv[4];
    Microsoft::WRL::ComPtr<ID3D11SamplerState> sampler;
    Microsoft::WRL::ComPtr<ID3D11Buffer> vb;
    Microsoft::WRL::ComPtr<ID3D11BlendState> blend;
    Microsoft::WRL::ComPtr<ID3D11DepthStencilState> depth;
    Microsoft::WRL::ComPtr<ID3D11RasterizerState> raster;
};

// The reference count of a COM object (AddRef then Release).
inline ULONG RefCount(IUnknown* p)
{
    p->AddRef();
    return p->Release();
}
