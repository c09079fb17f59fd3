#include "Game/CandyManager.h"

#include "Game/Candy.h"

CandyManager* CandyManager::GetInstance()
{
    static CandyManager instance;
    return &instance;
}

CandyManager::CandyManager()
{
    Init();
}

CandyManager::~CandyManager()
{
    Release();
}

void CandyManager::Init()
{
    collectedCount = 0;
    // The previous game's scene is gone: the candies are deleted without following owner or trail.
    for (Candy* candy : candies)
        delete candy;
    candies.clear();
}

void CandyManager::Update()
{
    // The size is read again at every step: a removed candy's successor moves into its place and
    // is updated in the same pass.
    for (size_t i = 0; i < candies.size(); ++i)
    {
        if (!candies[i]->Update())
        {
            delete candies[i];
            candies.erase(candies.begin() + static_cast<std::ptrdiff_t>(i));
            --i;
        }
    }
}

void CandyManager::Draw()
{
    for (Candy* candy : candies)
        candy->Draw();
}

void CandyManager::Release()
{
    for (Candy* candy : candies)
        delete candy;
    candies.clear();
    candies.shrink_to_fit();
}
