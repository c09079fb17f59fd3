// MzTexture creation and view making. Loading from files lives in MzTexture_Load.cpp.
#include "System/Assets/MzTexture.h"

#include "System/Core/MzDirect3D.h"
#include "System/Core/MzSafeRelease.h"

namespace
{

// Readable forms of the typeless depth formats; anything else has none.
DXGI_FORMAT DepthSrvFormat(DXGI_FORMAT f)
{
    // A typeless depth format cannot be sampled directly; the shader view needs a readable form,
    // and for R24G8 that form exposes only the 24 depth bits.
    switch (f)
    {
    case DXGI_FORMAT_R32_TYPELESS: return DXGI_FORMAT_R32_FLOAT;
    case DXGI_FORMAT_R24G8_TYPELESS: return DXGI_FORMAT_R24_UNORM_X8_TYPELESS;
    case DXGI_FORMAT_R16_TYPELESS: return DXGI_FORMAT_R16_UNORM;
    default: return DXGI_FORMAT_UNKNOWN;
    }
}

// The matching writable formats for a depth-stencil view; R24G8 becomes 24-bit depth plus an 8-bit
// stencil.
DXGI_FORMAT DepthDsvFormat(DXGI_FORMAT f)
{
    switch (f)
    {
    case DXGI_FORMAT_R32_TYPELESS: return DXGI_FORMAT_D32_FLOAT;
    case DXGI_FORMAT_R24G8_TYPELESS: return DXGI_FORMAT_D24_UNORM_S8_UINT;
    case DXGI_FORMAT_R16_TYPELESS: return DXGI_FORMAT_D16_UNORM;
    default: return DXGI_FORMAT_UNKNOWN;
    }
}

} // namespace

MzTexture::~MzTexture()
{
    Release();
}

// Desc is left untouched, so it still describes the last texture after a release.
void MzTexture::Release()
{
    MzSafeRelease(SRView);
    MzSafeRelease(RTView);
    MzSafeRelease(DSView);
    FilePath.clear();
}

bool MzTexture::Create(const D3D11_TEXTURE2D_DESC& desc, const D3D11_SUBRESOURCE_DATA* initData)
{
    // Releasing first lets Create replace an earlier texture; every failure below therefore leaves
    // the object empty.
    Release();

    ID3D11Device* dev = MzDirect3D::GetInstance().GetDev();
    if (!dev)
        return false;
    ID3D11Texture2D* tex = nullptr;
    if (FAILED(dev->CreateTexture2D(&desc, initData, &tex)) || !tex)
        return false;

    // Views already made before a failure are dropped by Release, and the local reference goes
    // too, so nothing from this attempt survives.
    if (!MzCreateViewsFromTexture2D(tex, &SRView, &RTView, &DSView))
    {
        Release();
        tex->Release();
        return false;
    }
    // Desc is read back from the created texture rather than copied from the input, so fields the
    // device fills in are what gets stored.
    tex->GetDesc(&Desc);
    tex->Release();   // the views hold the texture
    return true;
}

bool MzTexture::Create(UINT width, UINT height, DXGI_FORMAT format, UINT arraySize, const D3D11_SUBRESOURCE_DATA* initData)
{
    // One mip, no multisampling and shader-resource binding only, so view creation makes just the
    // shader view and leaves the render-target and depth views null.
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.ArraySize = arraySize;
    desc.Format = format;
    desc.SampleDesc.Count = 1;
    desc.SampleDesc.Quality = 0;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;
    return Create(desc, initData);
}

// The caller's reference to texture is not consumed; the views add their own, and the caller still
// releases its reference.
bool MzTexture::Create(ID3D11Texture2D* texture)
{
    Release();
    if (!texture)
        return false;
    if (!MzCreateViewsFromTexture2D(texture, &SRView, &RTView, &DSView))
    {
        Release();
        return false;
    }
    texture->GetDesc(&Desc);
    return true;
}

bool MzCreateViewsFromTexture2D(ID3D11Texture2D* texture,
                                ID3D11ShaderResourceView** srv,
                                ID3D11RenderTargetView** rtv,
                                ID3D11DepthStencilView** dsv)
{
    if (!texture)
        return false;
    ID3D11Device* dev = MzDirect3D::GetInstance().GetDev();
    if (!dev)
        return false;

    D3D11_TEXTURE2D_DESC td = {};
    texture->GetDesc(&td);
    // The depth bind flag decides both the shader-view format mapping and whether a depth-stencil
    // view is made.
    const bool isDepth = (td.BindFlags & D3D11_BIND_DEPTH_STENCIL) != 0;

    // A view is made only when the caller asks for it and the texture carries the matching bind
    // flag; otherwise the pointer is left as it was.
    if (rtv && (td.BindFlags & D3D11_BIND_RENDER_TARGET))
    {
        D3D11_RENDER_TARGET_VIEW_DESC vd = {};
        vd.Format = td.Format;
        // ArraySize 1 gives a plain 2D view; anything larger gives an array view over all slices
        // at mip 0.
        if (td.ArraySize == 1)
        {
            vd.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2D;
            vd.Texture2D.MipSlice = 0;
        }
        else
        {
            vd.ViewDimension = D3D11_RTV_DIMENSION_TEXTURE2DARRAY;
            vd.Texture2DArray.MipSlice = 0;
            vd.Texture2DArray.FirstArraySlice = 0;
            vd.Texture2DArray.ArraySize = td.ArraySize;
        }
        // Returning at once leaves views created earlier in this call in the caller's pointers,
        // which is why the Create overloads call Release on failure.
        if (FAILED(dev->CreateRenderTargetView(texture, &vd, rtv)))
        {
            *rtv = nullptr;
            return false;
        }
    }

    if (srv && (td.BindFlags & D3D11_BIND_SHADER_RESOURCE))
    {
        D3D11_SHADER_RESOURCE_VIEW_DESC vd = {};
        vd.Format = isDepth ? DepthSrvFormat(td.Format) : td.Format;
        if (td.ArraySize == 1)
        {
            vd.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
            vd.Texture2D.MostDetailedMip = 0;
            // A MipLevels of 0 becomes -1, which makes the view cover every mip from the most
            // detailed down.
            vd.Texture2D.MipLevels = td.MipLevels ? td.MipLevels : static_cast<UINT>(-1);
        }
        else if (td.MiscFlags & D3D11_RESOURCE_MISC_TEXTURECUBE)
        {
            vd.ViewDimension = D3D11_SRV_DIMENSION_TEXTURECUBE;
            vd.TextureCube.MostDetailedMip = 0;
            vd.TextureCube.MipLevels = td.MipLevels;
        }
        else
        {
            vd.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2DARRAY;
            vd.Texture2DArray.MostDetailedMip = 0;
            vd.Texture2DArray.MipLevels = td.MipLevels;
            vd.Texture2DArray.FirstArraySlice = 0;
            vd.Texture2DArray.ArraySize = td.ArraySize;
        }
        if (FAILED(dev->CreateShaderResourceView(texture, &vd, srv)))
        {
            *srv = nullptr;
            return false;
        }
    }

    // The depth view depends only on the depth bind flag, not on a render-target flag.
    if (dsv && isDepth)
    {
        D3D11_DEPTH_STENCIL_VIEW_DESC vd = {};
        vd.Format = DepthDsvFormat(td.Format);
        vd.Flags = 0;
        if (td.ArraySize == 1)
        {
            vd.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2D;
            vd.Texture2D.MipSlice = 0;
        }
        else
        {
            vd.ViewDimension = D3D11_DSV_DIMENSION_TEXTURE2DARRAY;
            vd.Texture2DArray.MipSlice = 0;
            vd.Texture2DArray.FirstArraySlice = 0;
            vd.Texture2DArray.ArraySize = td.ArraySize;
        }
        if (FAILED(dev->CreateDepthStencilView(texture, &vd, dsv)))
        {
            *dsv = nullptr;
            return false;
        }
    }
    // True even when no view was made, e.g. for a texture with none of the three bind flags.
    return true;
}
