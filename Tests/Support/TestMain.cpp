// Test entry point: the same process set-up as the game's entry (a multithreaded COM apartment
// for WIC and the audio engine, the C locale "japanese"), then every registered test, then the
// end steps the test support libraries registered (releasing what they brought up), then COM is
// uninitialised and main returns.
#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <clocale>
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
    return result;
}
