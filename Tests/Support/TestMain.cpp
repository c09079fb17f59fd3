// Test entry point: the same process set-up as the game's entry (a multithreaded COM apartment
// for WIC and the audio engine, the C locale "japanese"), then every registered test, then the
// end steps the test support libraries registered (releasing what they brought up), then COM is
// uninitialised and the process ends with the tests' result.
#include <gtest/gtest.h>

#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <vector>

#include "Support/TestExit.h"

namespace
{
std::vector<TestExit::Step>& Steps()
{
    static std::vector<TestExit::Step> steps;
    return steps;
}
} // namespace

void TestExit::AtEnd(Step step)
{
    auto& steps = Steps();
    if (step && std::find(steps.begin(), steps.end(), step) == steps.end())
        steps.push_back(step);
}

int main(int argc, char** argv)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    setlocale(LC_ALL, "japanese");
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    auto& steps = Steps();
    while (!steps.empty())
    {
        const TestExit::Step step = steps.back();
        steps.pop_back();
        const int code = step();
        if (code != 0 && result == 0)
            result = code;
    }
    CoUninitialize();

    // Everything is released and every result written; the process ends here instead of returning.
    // Under Wine a returning program ends in two halves: its Windows threads first, then the Linux
    // side runs the exit handlers of every library the process loaded (X11, the graphics and audio
    // libraries). Wine's server gives that second half about half a second and then kills the
    // process, so on a machine whose cores are all busy a program that passed everything was now
    // and then reported as killed. Ending the process directly skips those handlers; nothing of
    // ours is left for them.
    std::cout.flush();
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
