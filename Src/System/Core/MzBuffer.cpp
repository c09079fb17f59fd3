// MzBuffer: creation by usage and the write path chosen by usage.
#include "System/Core/MzBuffer.h"

#include "System/Core/MzDirect3D.h"

#include <algorithm>
#include <cstring>
#include <vector>

MzBuffer::~MzBuffer()
{
    Release();
}

void MzBuffer::Release()
{
    if (Buffer)
    {
        Buffer->Release();
        Buffer = nullptr;
    }
    BufSize = 0;
    BufUsage = D3D11_USAGE_DEFAULT;
}

bool MzBuffer::Create(uint32_t bindFlags, uint32_t size, D3D11_USAGE usage, const D3D11_SUBRESOURCE_DATA* initData)
{
    // From here on a failure leaves the object empty: the old buffer is gone.
    Release();

    if (bindFlags == D3D11_BIND_CONSTANT_BUFFER && (size % 16) != 0)
        return false;

    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = size;
    desc.Usage = usage;
    desc.BindFlags = bindFlags;
    desc.MiscFlags = 0;
    desc.StructureByteStride = 0;
    switch (usage)
    {
    case D3D11_USAGE_DYNAMIC:
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
        break;
    case D3D11_USAGE_STAGING:
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
        desc.BindFlags = 0;   // staging buffers cannot be bound
        break;
    default:
        desc.CPUAccessFlags = 0;
        break;
    }

    ID3D11Device* dev = MzDirect3D::GetInstance().GetDev();
    if (!dev)
        return false;
    if (FAILED(dev->CreateBuffer(&desc, initData, &Buffer)))
    {
        Buffer = nullptr;
        return false;
    }
    BufUsage = usage;
    BufSize = size;
    return true;
}

bool MzBuffer::WriteData(const void* src, uint32_t byteCount)
{
    if (!Buffer)
        return false;
    ID3D11DeviceContext* ctx = MzDirect3D::GetInstance().GetDevContext();
    if (!ctx)
        return false;

    switch (BufUsage)
    {
    case D3D11_USAGE_DYNAMIC:
    case D3D11_USAGE_STAGING:
    {
        // A count larger than the buffer is cut to the buffer; a null source with a count is refused.
        if (!src && byteCount != 0)
            return false;
        const uint32_t count = std::min(byteCount, BufSize);
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        const D3D11_MAP mapType = (BufUsage == D3D11_USAGE_DYNAMIC) ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_READ_WRITE;
        if (FAILED(ctx->Map(Buffer, 0, mapType, 0, &mapped)))
            return false;
        if (count != 0)
            std::memcpy(mapped.pData, src, count);
        ctx->Unmap(Buffer, 0);
        return true;
    }
    case D3D11_USAGE_DEFAULT:
    {
        // UpdateSubresource always reads the whole buffer. A source shorter than the buffer is
        // copied into a zero-filled buffer-sized block first so that it is never read past its end.
        if (!src)
            return false;
        if (byteCount >= BufSize)
        {
            ctx->UpdateSubresource(Buffer, 0, nullptr, src, 0, 0);
        }
        else
        {
            std::vector<uint8_t> whole(BufSize, 0);
            std::memcpy(whole.data(), src, byteCount);
            ctx->UpdateSubresource(Buffer, 0, nullptr, whole.data(), 0, 0);
        }
        return true;
    }
    default:   // immutable: nothing can be written
        return false;
    }
}
