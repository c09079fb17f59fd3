#pragma once
// Owner of every candy of the running game and keeper of the collected count. It outlives the
// game scene, so the result screen can show the count; the next game's Init clears both.
#include <vector>

class Candy;

class CandyManager
{
public:
    static CandyManager* GetInstance();

    // collectedCount to 0, then every candy deleted (left from the previous game).
    void Init();
    // Every candy once, in list order; a finished candy is deleted at once.
    void Update();
    void Draw();
    // Deletes every candy and frees the list.
    void Release();

    std::vector<Candy*> candies;     // owned, in creation order; creators push_back
    int collectedCount = 0;          // candies picked since the last Init

private:
    CandyManager();
    ~CandyManager();
    CandyManager(const CandyManager&) = delete;
    CandyManager& operator=(const CandyManager&) = delete;
};
