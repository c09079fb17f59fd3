// A copy of some bytes placed so that they end exactly where a page the process may not touch
// begins: a reader that reads even one byte past the end faults at once, instead of quietly
// reading whatever the heap holds there (which may even look like valid data).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<uint8_t>& bytes) : Size(bytes.size())
    {
        SYSTEM_INFO system = {};
        GetSystemInfo(&system);
        const size_t page = system.dwPageSize;
        const size_t body = (Size + page - 1) / page * page;
        Base = static_cast<uint8_t*>(VirtualAlloc(nullptr, body + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (Base == nullptr) return;
        DWORD old = 0;
        VirtualProtect(Base + body, page, PAGE_NOACCESS, &old);
        Start = Base + body - Size;
        if (Size != 0) std::memcpy(Start, bytes.data(), Size);
    }
    ~GuardedBytes()
    {
        if (Base != nullptr) VirtualFree(Base, 0, MEM_RELEASE);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const uint8_t* data() const { return Start; }
    size_t size() const { return Size; }

private:
    size_t Size;
    uint8_t* Base = nullptr;
    uint8_t* Start = nullptr;
};
