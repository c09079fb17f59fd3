// The game's input, time and randomness doors: a scripted platform is seen while installed and
// the platform's own functions come back afterwards.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Game/GamePlatform.h"
#include "Game/ScriptedPlatform.h"

TEST(GamePlatform, ScriptedDoorsAreSeenAndThePlatformComesBack)
{
    {
        ScriptedPlatform platform;
        platform.Press('W');
        platform.time = 4242;
        EXPECT_NE(GamePlatform::GetAsyncKeyState('W') & 0x8000, 0);
        EXPECT_EQ(GamePlatform::GetAsyncKeyState('S'), 0);
        EXPECT_EQ(GamePlatform::TimeGetTime(), 4242u);

        POINT p{640, 360};
        platform.clientOrigin = POINT{3, 22};
        GamePlatform::ClientToScreen(nullptr, &p);
        GamePlatform::SetCursorPos(p.x, p.y);
        platform.MoveMouse(4, -2);
        POINT seen{};
        GamePlatform::GetCursorPos(&seen);
        EXPECT_EQ(seen.x, 647);
        EXPECT_EQ(seen.y, 380);
        EXPECT_EQ(GamePlatform::ShowCursor(FALSE), -1);

        platform.randScript = [] { return 7; };
        EXPECT_EQ(GamePlatform::Rand(), 7);
        GamePlatform::Srand(99);
        EXPECT_EQ(platform.lastSeed, 99u);
    }
    // Back on the C library: a seed gives its own sequence.
    GamePlatform::Srand(1234);
    const int first = GamePlatform::Rand();
    std::srand(1234);
    EXPECT_EQ(first, std::rand());
    EXPECT_GT(GamePlatform::TimeGetTime(), 0u);
}
