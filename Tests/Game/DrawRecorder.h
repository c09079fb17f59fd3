#pragma once
// Records every draw issued on the Direct3D object's immediate context while one DrawRecorder is
// alive, with the state bound at that draw: blend state, depth test and depth write, back-face
// culling, point or filtered sampling, vertex shader, vertex and index buffer, the picture in
// pixel-shader slot 0, the world matrix and lighting switch of the bound shader's object block.
// The context's table of functions is copied, the copy's entries of every draw call (Draw,
// DrawIndexed, DrawInstanced, DrawIndexedInstanced, DrawAuto, DrawInstancedIndirect,
// DrawIndexedInstancedIndirect) note the state and call on, and the copy is put in front of the
// context; the destructor puts the original table back. The draws still reach the device.
//
// A recorder that cannot install itself (no device context, or another recorder already in place)
// fails the running test at once: an empty list from it would say "nothing was drawn" without
// having looked.
#include <d3d11_1.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "System/Core/MzDirect3D.h"
#include "System/Math/MzMath.h"
#include "System/Shader/MzShaderManager.h"

enum class DrawCall
{
    Draw,
    DrawIndexed,
    DrawInstanced,
    DrawIndexedInstanced,
    DrawAuto,
    DrawInstancedIndirect,
    DrawIndexedInstancedIndirect,
};

struct RecordedDraw
{
    DrawCall call = DrawCall::Draw;
    UINT count = 0;                    // vertices, or indices for an indexed draw, per instance
                                       // (0 for DrawAuto and the indirect draws: the device knows)
    UINT instances = 1;                // 0 for DrawAuto and the indirect draws
    UINT start = 0;                    // first vertex, or first index for an indexed draw
    INT baseVertex = 0;                // added to each index of an indexed draw
    UINT startInstance = 0;
    const ID3D11Buffer* args = nullptr;   // the arguments of an indirect draw, compared by identity
    UINT argsOffset = 0;
    const ID3D11BlendState* blend = nullptr;   // compared by identity only
    bool depthTest = true;
    bool depthWrite = true;
    const ID3D11VertexShader* vs = nullptr;    // compared by identity only
    const ID3D11Buffer* vertexBuffer = nullptr;   // input slot 0, compared by identity only
    const ID3D11Buffer* indexBuffer = nullptr;
    const ID3D11ShaderResourceView* picture = nullptr;
    int lightEnable = 0;               // g_LightEnable of the standard shader's object block
    Matrix world = Matrix::Identity;   // g_mW of the standard or effect shader's object block,
                                       // whichever of them is bound (identity for any other shader)
    bool cullBack = true;              // the rasterizer state culls back faces (none bound: it does)
    bool pointSampling = false;        // sampler 0 of the pixel stage filters by nearest texel
};

class DrawRecorder
{
public:
    std::vector<RecordedDraw> draws;

    DrawRecorder()
    {
        ID3D11DeviceContext* ctx = MzDirect3D::GetInstance().DeviceContext;
        if (!ctx)
        {
            ADD_FAILURE() << "DrawRecorder: Direct3D has no device context to record on, so no draw "
                             "can be observed (is Direct3D up?)";
            return;
        }
        if (Current())
        {
            ADD_FAILURE() << "DrawRecorder: another recorder is already in place on the context; this "
                             "one would observe nothing";
            return;
        }
        ctx_ = ctx;
        ctx_->AddRef();   // kept alive until its own table is back
        original_ = *reinterpret_cast<void***>(ctx_);
        // The immediate context also answers as ID3D11DeviceContext1: keep that whole table.
        table_.assign(original_, original_ + SlotOf(&ID3D11DeviceContext1::DiscardView1) + 1);
        Hook(&ID3D11DeviceContext::Draw, &OnDraw, draw_);
        Hook(&ID3D11DeviceContext::DrawIndexed, &OnDrawIndexed, drawIndexed_);
        Hook(&ID3D11DeviceContext::DrawInstanced, &OnDrawInstanced, drawInstanced_);
        Hook(&ID3D11DeviceContext::DrawIndexedInstanced, &OnDrawIndexedInstanced, drawIndexedInstanced_);
        Hook(&ID3D11DeviceContext::DrawAuto, &OnDrawAuto, drawAuto_);
        Hook(&ID3D11DeviceContext::DrawInstancedIndirect, &OnDrawInstancedIndirect, drawInstancedIndirect_);
        Hook(&ID3D11DeviceContext::DrawIndexedInstancedIndirect, &OnDrawIndexedInstancedIndirect,
             drawIndexedInstancedIndirect_);
        Current() = this;
        *reinterpret_cast<void***>(ctx_) = table_.data();
    }
    ~DrawRecorder()
    {
        if (!ctx_)
            return;
        if (MzDirect3D::GetInstance().DeviceContext != ctx_)
            ADD_FAILURE() << "DrawRecorder: Direct3D changed its device context while recording; draws on "
                             "the new one were not observed";
        *reinterpret_cast<void***>(ctx_) = original_;
        Current() = nullptr;
        ctx_->Release();
    }
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;

    // True when the recorder is in place (the constructor has already failed the test otherwise).
    bool Installed() const { return ctx_ != nullptr; }

private:
    using DrawFn = void(STDMETHODCALLTYPE*)(ID3D11DeviceContext*, UINT, UINT);
    using DrawIndexedFn = void(STDMETHODCALLTYPE*)(ID3D11DeviceContext*, UINT, UINT, INT);
    using DrawInstancedFn = void(STDMETHODCALLTYPE*)(ID3D11DeviceContext*, UINT, UINT, UINT, UINT);
    using DrawIndexedInstancedFn = void(STDMETHODCALLTYPE*)(ID3D11DeviceContext*, UINT, UINT, UINT, INT, UINT);
    using DrawAutoFn = void(STDMETHODCALLTYPE*)(ID3D11DeviceContext*);
    using DrawIndirectFn = void(STDMETHODCALLTYPE*)(ID3D11DeviceContext*, ID3D11Buffer*, UINT);

    ID3D11DeviceContext* ctx_ = nullptr;
    void** original_ = nullptr;
    std::vector<void*> table_;
    DrawFn draw_ = nullptr;
    DrawIndexedFn drawIndexed_ = nullptr;
    DrawInstancedFn drawInstanced_ = nullptr;
    DrawIndexedInstancedFn drawIndexedInstanced_ = nullptr;
    DrawAutoFn drawAuto_ = nullptr;
    DrawIndirectFn drawInstancedIndirect_ = nullptr;
    DrawIndirectFn drawIndexedInstancedIndirect_ = nullptr;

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

    // Keeps the original entry of a method in `original` and puts `hook` in its place in the copy.
    template <class F, class Fn>
    void Hook(F method, Fn hook, Fn& original)
    {
        const size_t slot = SlotOf(method);
        original = reinterpret_cast<Fn>(table_[slot]);
        table_[slot] = reinterpret_cast<void*>(hook);
    }

    static DrawRecorder*& Current()
    {
        static DrawRecorder* current = nullptr;
        return current;
    }

    // Notes the state bound at a draw whose own arguments are in `d`.
    static void Note(ID3D11DeviceContext* ctx, RecordedDraw d)
    {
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
        ID3D11Buffer* vertices = nullptr;
        UINT stride = 0, offset = 0;
        ctx->IAGetVertexBuffers(0, 1, &vertices, &stride, &offset);
        d.vertexBuffer = vertices;
        if (vertices)
            vertices->Release();
        ID3D11Buffer* indices = nullptr;
        DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
        ctx->IAGetIndexBuffer(&indices, &indexFormat, &offset);
        d.indexBuffer = indices;
        if (indices)
            indices->Release();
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
        const MzShaderManager& shaders = MzShaderManager::GetInstance();
        d.lightEnable = shaders.StandardShader.ObjectCB.CpuData.g_LightEnable;
        if (vs && vs == shaders.StandardShader.VS)
            d.world = shaders.StandardShader.ObjectCB.CpuData.g_mW;
        else if (vs && vs == shaders.EffectShader.VS)
            d.world = shaders.EffectShader.PerObjectCB.CpuData.g_mW;
        Current()->draws.push_back(d);
    }

    static void STDMETHODCALLTYPE OnDraw(ID3D11DeviceContext* ctx, UINT count, UINT start)
    {
        RecordedDraw d;
        d.call = DrawCall::Draw;
        d.count = count;
        d.start = start;
        Note(ctx, d);
        Current()->draw_(ctx, count, start);
    }
    static void STDMETHODCALLTYPE OnDrawIndexed(ID3D11DeviceContext* ctx, UINT count, UINT start, INT base)
    {
        RecordedDraw d;
        d.call = DrawCall::DrawIndexed;
        d.count = count;
        d.start = start;
        d.baseVertex = base;
        Note(ctx, d);
        Current()->drawIndexed_(ctx, count, start, base);
    }
    static void STDMETHODCALLTYPE OnDrawInstanced(ID3D11DeviceContext* ctx, UINT count, UINT instances, UINT start,
                                                  UINT startInstance)
    {
        RecordedDraw d;
        d.call = DrawCall::DrawInstanced;
        d.count = count;
        d.instances = instances;
        d.start = start;
        d.startInstance = startInstance;
        Note(ctx, d);
        Current()->drawInstanced_(ctx, count, instances, start, startInstance);
    }
    static void STDMETHODCALLTYPE OnDrawIndexedInstanced(ID3D11DeviceContext* ctx, UINT count, UINT instances,
                                                         UINT start, INT base, UINT startInstance)
    {
        RecordedDraw d;
        d.call = DrawCall::DrawIndexedInstanced;
        d.count = count;
        d.instances = instances;
        d.start = start;
        d.baseVertex = base;
        d.startInstance = startInstance;
        Note(ctx, d);
        Current()->drawIndexedInstanced_(ctx, count, instances, start, base, startInstance);
    }
    static void STDMETHODCALLTYPE OnDrawAuto(ID3D11DeviceContext* ctx)
    {
        RecordedDraw d;
        d.call = DrawCall::DrawAuto;
        d.instances = 0;
        Note(ctx, d);
        Current()->drawAuto_(ctx);
    }
    static void STDMETHODCALLTYPE OnDrawInstancedIndirect(ID3D11DeviceContext* ctx, ID3D11Buffer* args, UINT offset)
    {
        RecordedDraw d;
        d.call = DrawCall::DrawInstancedIndirect;
        d.instances = 0;
        d.args = args;
        d.argsOffset = offset;
        Note(ctx, d);
        Current()->drawInstancedIndirect_(ctx, args, offset);
    }
    static void STDMETHODCALLTYPE OnDrawIndexedInstancedIndirect(ID3D11DeviceContext* ctx, ID3D11Buffer* args,
                                                                 UINT offset)
    {
        RecordedDraw d;
        d.call = DrawCall::DrawIndexedInstancedIndirect;
        d.instances = 0;
        d.args = args;
        d.argsOffset = offset;
        Note(ctx, d);
        Current()->drawIndexedInstancedIndirect_(ctx, args, offset);
    }
};
