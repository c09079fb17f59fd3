#include "System/Shader/MzShaderManager.h"

MzShaderManager& MzShaderManager::GetInstance()
{
    static MzShaderManager instance;
    return instance;
}

MzShaderManager::~MzShaderManager()
{
    Release();
}

void MzShaderManager::Init()
{
}

void MzShaderManager::Release()
{
}
