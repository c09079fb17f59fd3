// Test entry point: the same process set-up as the game's entry (a multithreaded COM apartment
// for WIC and the audio engine, the C locale "japanese"), then every registered test.
#include <gtest/gtest.h>

#include <objbase.h>

#include <clocale>

int main(int argc, char** argv)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    setlocale(LC_ALL, "japanese");
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    CoUninitialize();
    return result;
}
