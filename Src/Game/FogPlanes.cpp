#include "Game/FogPlanes.h"

FogPlanes::FogPlanes()
{
    planeCount = kPlaneCount;
    for (int i = 0; i < kPlaneCount; ++i)
        planeWorlds[i] = Matrix::CreateTranslation(0.0f, 50.0f, -470.0f + 3.0f * static_cast<float>(i));
}

FogPlanes::~FogPlanes()
{
    Release();
}

void FogPlanes::Draw()
{
}

void FogPlanes::Release()
{
    vertexBuffer.Release();
}
