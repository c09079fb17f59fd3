// MzShaderCreate: creation of a shader's pipeline objects from bytecode embedded as a byte array.
// Each function gives true on success; on failure it leaves its out pointer null (the runtime does not
// promise that), so a Release after a failed creation frees exactly what was made.
#pragma once

#include <d3d11.h>

#include <cstddef>

namespace MzShaderCreate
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
} // namespace MzShaderCreate
