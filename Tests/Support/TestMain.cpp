// Test entry point: the same process set-up as the game's entry (a multithreaded COM apartment
// for WIC and the audio engine, the C locale "japanese"), then every registered test, then the
// end-of-program check the test support library may have installed.
#include <gtest/gtest.h>

#include <objbase.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "Support/TestExit.h"

namespace
{
TestExit::Check g_check;

void RunEndCheck()
{
    if (!g_check.atEnd)
        return;
    const int code = g_check.atEnd();
    if (code != 0)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }
}
} // namespace

void TestExit::Install(const Check& check)
{
    g_check = check;
}

int main(int argc, char** argv)
{
    // Registered before any function-local static exists, so it runs after all their destructors.
    std::atexit(RunEndCheck);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    setlocale(LC_ALL, "japanese");
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (g_check.afterTests)
        g_check.afterTests();
    CoUninitialize();
    return result;
}
