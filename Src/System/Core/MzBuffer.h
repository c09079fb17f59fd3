// One Direct3D 11 buffer with its size and usage, and a constant block kept on the CPU
// beside its GPU buffer so that it is uploaded only after a change.
#pragma once

#include <d3d11.h>
#include <cstdint>

class MzBuffer
{
public:
    ID3D11Buffer* Buffer = nullptr;               // owned reference
    uint32_t BufSize = 0;                         // bytes, set by a successful Create
    D3D11_USAGE BufUsage = D3D11_USAGE_DEFAULT;   // selects the path of WriteData

    MzBuffer() = default;
    ~MzBuffer();
    MzBuffer(const MzBuffer&) = delete;
    MzBuffer& operator=(const MzBuffer&) = delete;

    // (Re)creates the buffer; a failure leaves the object empty. A constant buffer must be a
    // multiple of 16 bytes.
    bool Create(uint32_t bindFlags, uint32_t size, D3D11_USAGE usage, const D3D11_SUBRESOURCE_DATA* initData);

    // Copies up to BufSize bytes of the source into the buffer by the path of its usage.
    // Never copies more than BufSize bytes and never reads more than byteCount bytes of the source.
    // False when nothing was written (no buffer or context, a refused source, a failed map, an
    // immutable buffer).
    bool WriteData(const void* src, uint32_t byteCount);

    void Release();
};

template <class T>
class MzConstantBuffer
{
public:
    MzBuffer Buffer;
    T CpuData{};
    bool IsDirty = true;

    // Copies a whole block of initial data when given, then makes a dynamic constant buffer
    // holding CpuData. The dirty flag is left as it is.
    bool Create(const T* initData = nullptr)
    {
        if (initData)
            CpuData = *initData;
        D3D11_SUBRESOURCE_DATA data = {};
        data.pSysMem = &CpuData;
        return Buffer.Create(D3D11_BIND_CONSTANT_BUFFER, static_cast<uint32_t>(sizeof(T)), D3D11_USAGE_DYNAMIC, &data);
    }

    T& Work()
    {
        IsDirty = true;
        return CpuData;
    }

    // Uploads the whole block when dirty. A block without a buffer, or an upload that fails, stays
    // dirty, so the next Write tries again instead of leaving the GPU copy stale.
    void Write()
    {
        if (!IsDirty || !Buffer.Buffer)
            return;
        if (Buffer.WriteData(&CpuData, Buffer.BufSize))
            IsDirty = false;
    }

    void Release()
    {
        Buffer.Release();
        IsDirty = true;
    }
};
