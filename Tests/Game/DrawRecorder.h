#pragma once
// Records every draw issued on the Direct3D object's immediate context while one DrawRecorder is
// alive, with the state bound at that draw: blend state, depth test and depth write, back-face
// culling, point or filtered sampling, vertex shader, the picture in pixel-shader slot 0 and the
// standard shader's lighting switch. The context's table
// of functions is copied, the copy's Draw and DrawIndexed entries note the state and call on, and
// the copy is put in front of the context; the destructor puts the original table back. The draws
// still reach the device.
#include <d3d11_1.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "System/Core/MzDirect3D.h"
#include "System/Shader/MzShaderManager.h"

struct RecordedDraw
{
    UINT count;                        // vertices, or indices for an indexed draw
    const ID3D11BlendState* blend;     // compared by identity only
    bool depthTest;
    bool depthWrite;
    const ID3D11VertexShader* vs;      // compared by identity only
    const ID3D11ShaderResourceView* picture;
    int lightEnable;                   // g_LightEnable of the standard shader's object block
    bool cullBack;                     // the rasterizer state culls back faces (none bound: it does)
    bool pointSampling;                // sampler 0 of the pixel stage filters by nearest texel
};

class DrawRecorder
{
public:
    std::vector<RecordedDraw> draws;

    DrawRecorder() : ctx_(MzDirect3D::GetInstance().DeviceContext)
    {
        if (!ctx_)
            return;
        original_ = *reinterpret_cast<void***>(ctx_);
        // The immediate context also answers as ID3D11DeviceContext1: keep that whole table.
        table_.assign(original_, original_ + SlotOf(&ID3D11DeviceContext1::DiscardView1) + 1);
        draw_ = reinterpret_cast<DrawFn>(table_[SlotOf(&ID3D11DeviceContext::Draw)]);
        drawIndexed_ = reinterpret_cast<DrawIndexedFn>(table_[SlotOf(&ID3D11DeviceContext::DrawIndexed)]);
        table_[SlotOf(&ID3D11DeviceContext::Draw)] = reinterpret_cast<void*>(&OnDraw);
        table_[SlotOf(&ID3D11DeviceContext::DrawIndexed)] = reinterpret_cast<void*>(&OnDrawIndexed);
        Current() = this;
        *reinterpret_cast<void***>(ctx_) = table_.data();
    }
    ~DrawRecorder()
    {
        if (!ctx_)
            return;
        *reinterpret_cast<void***>(ctx_) = original_;
        Current() = nullptr;
    }
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;

private:
    using DrawFn = void(STDMETHODCALLTYPE*)(ID3D11DeviceContext*, UINT, UINT);
    using DrawIndexedFn = void(STDMETHODCALLTYPE*)(ID3D11DeviceContext*, UINT, UINT, INT);

    ID3D11DeviceContext* ctx_;
    void** original_ = nullptr;
    std::vector<void*> table_;
    DrawFn draw_ = nullptr;
    DrawIndexedFn drawIndexed_ = nullptr;

    // The place of a virtual function in its table: GCC keeps 1 + the byte offset in the first word
    // of a pointer to a virtual member function.
    template <class F>
    static size_t SlotOf(F method)
    {
        static_assert(sizeof(F) == 2 * sizeof(void*), "a pointer to member function of GCC's layout");
        std::uintptr_t word = 0;
        std::memcpy(&word, &method, sizeof word);
        return static_cast<size_t>((word - 1) / sizeof(void*));
    }

    static DrawRecorder*& Current()
    {
        static DrawRecorder* current = nullptr;
        return current;
    }

    static void Note(ID3D11DeviceContext* ctx, UINT count)
    {
        RecordedDraw d{count, nullptr, true, true, nullptr, nullptr, 0, true, false};
        ID3D11BlendState* blend = nullptr;
        FLOAT factor[4];
        UINT mask = 0;
        ctx->OMGetBlendState(&blend, factor, &mask);
        d.blend = blend;
        if (blend)
            blend->Release();
        ID3D11DepthStencilState* depth = nullptr;
        UINT ref = 0;
        ctx->OMGetDepthStencilState(&depth, &ref);
        if (depth)   // none bound: the device's default, test and write on
        {
            D3D11_DEPTH_STENCIL_DESC desc{};
            depth->GetDesc(&desc);
            d.depthTest = desc.DepthEnable != FALSE;
            d.depthWrite = desc.DepthWriteMask == D3D11_DEPTH_WRITE_MASK_ALL;
            depth->Release();
        }
        ID3D11VertexShader* vs = nullptr;
        ctx->VSGetShader(&vs, nullptr, nullptr);
        d.vs = vs;
        if (vs)
            vs->Release();
        ID3D11ShaderResourceView* picture = nullptr;
        ctx->PSGetShaderResources(0, 1, &picture);
        d.picture = picture;
        if (picture)
            picture->Release();
        ID3D11RasterizerState* raster = nullptr;
        ctx->RSGetState(&raster);
        if (raster)
        {
            D3D11_RASTERIZER_DESC desc{};
            raster->GetDesc(&desc);
            d.cullBack = desc.CullMode == D3D11_CULL_BACK;
            raster->Release();
        }
        ID3D11SamplerState* sampler = nullptr;
        ctx->PSGetSamplers(0, 1, &sampler);
        if (sampler)
        {
            D3D11_SAMPLER_DESC desc{};
            sampler->GetDesc(&desc);
            d.pointSampling = desc.Filter == D3D11_FILTER_MIN_MAG_MIP_POINT;
            sampler->Release();
        }
        d.lightEnable = MzShaderManager::GetInstance().StandardShader.ObjectCB.CpuData.g_LightEnable;
        Current()->draws.push_back(d);
    }

    static void STDMETHODCALLTYPE OnDraw(ID3D11DeviceContext* ctx, UINT count, UINT start)
    {
        Note(ctx, count);
        Current()->draw_(ctx, count, start);
    }
    static void STDMETHODCALLTYPE OnDrawIndexed(ID3D11DeviceContext* ctx, UINT count, UINT start, INT base)
    {
        Note(ctx, count);
        Current()->drawIndexed_(ctx, count, start, base);
    }
};
