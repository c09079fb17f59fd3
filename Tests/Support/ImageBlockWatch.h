// Watches the pixel blocks that ImageSet allocates while the watch lives: it records the largest
// block asked for and refuses every block above its limit, so a test sees that a refused file
// allocated no image, and a slip that would allocate gigabytes fails with E_OUTOFMEMORY instead of
// taking memory that the other test programs running at the same time need. One watch at a time.
#pragma once

#include "System/Image/ImageSet.h"

#include <atomic>
#include <cstddef>

class ImageBlockWatch {
public:
    explicit ImageBlockWatch(size_t limit = size_t(64) << 20)
    {
        s_limit = limit;
        s_largest = 0;
        SetImagePixelBlockHook(&Hook);
    }
    ~ImageBlockWatch() { SetImagePixelBlockHook(nullptr); }
    ImageBlockWatch(const ImageBlockWatch&) = delete;
    ImageBlockWatch& operator=(const ImageBlockWatch&) = delete;

    // The largest pixel block asked for since the watch began (0: none), refused or not.
    size_t Largest() const { return s_largest; }

private:
    static bool Hook(size_t bytes)
    {
        size_t seen = s_largest.load();
        while (bytes > seen && !s_largest.compare_exchange_weak(seen, bytes)) {
        }
        return bytes <= s_limit;
    }

    static inline std::atomic<size_t> s_largest{ 0 };
    static inline std::atomic<size_t> s_limit{ 0 };
};
