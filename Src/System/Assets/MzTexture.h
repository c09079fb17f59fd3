// MzTexture: the views of a Direct3D 11 2D texture with its description and source file.
// Made from a description, from size/format/data, around an existing texture, or loaded from
// an image file (MzTexture_Load.cpp). The object keeps no pointer to the texture itself: the
// views hold it alive.
#pragma once

#include <d3d11.h>
#include <string>

class MzTexture
{
public:
    ID3D11ShaderResourceView* SRView = nullptr;   // null unless bound as shader resource
    ID3D11RenderTargetView* RTView = nullptr;     // null unless bound as render target
    ID3D11DepthStencilView* DSView = nullptr;     // null unless bound as depth stencil
    D3D11_TEXTURE2D_DESC Desc{};                  // read back after a successful creation or load
    std::string FilePath;                         // file of a successful Load, else empty

    MzTexture() = default;
    ~MzTexture();
    MzTexture(const MzTexture&) = delete;
    MzTexture& operator=(const MzTexture&) = delete;

    // Creates a texture from a description and optional initial data, with the views its bind
    // flags allow.
    bool Create(const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* initData);

    // A shader-resource texture of one mip level, default usage.
    bool Create(UINT width, UINT height, DXGI_FORMAT format, UINT arraySize, const D3D11_SUBRESOURCE_DATA* initData);

    // Makes views around a texture the caller keeps owning (no reference taken or dropped).
    bool Create(ID3D11Texture2D* texture);

    // Loads an image file (name in code page 932) as a shader resource, optionally also as render
    // target and depth stencil, optionally with a generated mip chain.
    bool Load(const std::string& fileName, bool renderTarget, bool depthStencil, bool generateMipChain);

    // Releases the views and empties FilePath; Desc stays.
    void Release();
};

// Makes the views of a texture that its bind flags allow; a null out-pointer asks for no such
// view. On failure the views made so far stay in their out-pointers for the caller to release.
bool MzCreateViewsFromTexture2D(ID3D11Texture2D* texture,
                                ID3D11ShaderResourceView** srv,
                                ID3D11RenderTargetView** rtv,
                                ID3D11DepthStencilView** dsv);

// Decodes an image file (name in code page 932) into a new texture; the caller owns the one
// reference of the result. Null on failure.
ID3D11Texture2D* MzLoadTexture2D(const std::string& fileName, UINT bindFlags, bool generateMipChain,
                                 D3D11_USAGE usage, UINT cpuAccessFlags, UINT miscFlags);
