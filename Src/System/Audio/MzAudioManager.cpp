#include "System/Audio/MzAudioManager.h"

MzAudioManager& MzAudioManager::GetInstance()
{
    static MzAudioManager instance;
    return instance;
}

MzAudioManager::~MzAudioManager()
{
    Release();
}

bool MzAudioManager::Init()
{
    return true;
}

void MzAudioManager::Update()
{
}

void MzAudioManager::Release()
{
}
