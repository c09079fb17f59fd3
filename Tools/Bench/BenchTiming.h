// Timing shared by the benchmark programs of Tools/Bench: a high-resolution clock and the best time
// of several runs of a piece of work.
#pragma once

#include <windows.h>

namespace bench {

// Seconds on the performance counter.
inline double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Best time of `runs` calls of `work`.
template <class Work>
double Best(int runs, Work work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double start = Now();
        work();
        const double t = Now() - start;
        if (t < best) best = t;
    }
    return best;
}

} // namespace bench
