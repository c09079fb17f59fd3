// The candy manager: one instance for the run, reset by each game's Init.
#include <gtest/gtest.h>

#include "Game/Candy.h"
#include "Game/CandyManager.h"

TEST(CandyManager, InitClearsTheCountAndTheCandiesOfTheLastGame)
{
    CandyManager* manager = CandyManager::GetInstance();
    ASSERT_EQ(manager, CandyManager::GetInstance());
    manager->collectedCount = 42;
    manager->candies.push_back(new Candy(nullptr, Matrix::CreateTranslation(1.0f, 2.0f, 3.0f)));
    manager->Init();
    EXPECT_EQ(manager->collectedCount, 0);
    EXPECT_TRUE(manager->candies.empty());
}
