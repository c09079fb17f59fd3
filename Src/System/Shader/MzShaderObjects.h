// MzShaderObjects: creation of a shader's pipeline objects from bytecode embedded as a byte array, and
// their binding. Each creation gives true on success; on failure it leaves its out pointer null (the
// runtime does not promise that), so a Release after a failed creation frees exactly what was made.
#pragma once

#include <d3d11.h>

#include <cstddef>

namespace MzShaderObjects
{
// Nulls object when hr failed and tells whether hr succeeded.
template <class T>
bool Made(HRESULT hr, T*& object)
{
    if (FAILED(hr))
        object = nullptr;
    return SUCCEEDED(hr);
}

template <size_t CodeSize>
bool VertexShader(ID3D11Device* dev, const unsigned char (&code)[CodeSize], ID3D11VertexShader*& out)
{
    return Made(dev->CreateVertexShader(code, CodeSize, nullptr, &out), out);
}

// The layout is checked against the vertex program's bytecode.
template <size_t ElementCount, size_t CodeSize>
bool InputLayout(ID3D11Device* dev, const D3D11_INPUT_ELEMENT_DESC (&layout)[ElementCount],
                 const unsigned char (&vsCode)[CodeSize], ID3D11InputLayout*& out)
{
    return Made(dev->CreateInputLayout(layout, static_cast<UINT>(ElementCount), vsCode, CodeSize, &out), out);
}

template <size_t CodeSize>
bool PixelShader(ID3D11Device* dev, const unsigned char (&code)[CodeSize], ID3D11PixelShader*& out)
{
    return Made(dev->CreatePixelShader(code, CodeSize, nullptr, &out), out);
}

// Binds the vertex stage, the input layout and the pixel stage, in that order.
inline void BindStages(ID3D11DeviceContext* ctx, ID3D11VertexShader* vs, ID3D11InputLayout* layout,
                       ID3D11PixelShader* ps)
{
    ctx->VSSetShader(vs, nullptr, 0);
    ctx->IASetInputLayout(layout);
    ctx->PSSetShader(ps, nullptr, 0);
}

// Binds one constant buffer at slot of the vertex stage, then of the pixel stage.
inline void BindBlock(ID3D11DeviceContext* ctx, UINT slot, ID3D11Buffer* buffer)
{
    ctx->VSSetConstantBuffers(slot, 1, &buffer);
    ctx->PSSetConstantBuffers(slot, 1, &buffer);
}
} // namespace MzShaderObjects
