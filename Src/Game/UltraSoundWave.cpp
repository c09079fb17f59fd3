#include "Game/UltraSoundWave.h"

UltraSoundWave::UltraSoundWave(GameScene* owner_) : owner(owner_) {}

UltraSoundWave::~UltraSoundWave()
{
    Release();
}

bool UltraSoundWave::Update()
{
    return false;
}

void UltraSoundWave::Draw() {}

void UltraSoundWave::Release()
{
    vertexBuffer.Release();
}
