#include "Game/BillboardEffect.h"

BillboardEffect::BillboardEffect(const char*) {}

BillboardEffect::~BillboardEffect()
{
    vertexBuffer.Release();
}

void BillboardEffect::Draw() {}

void BillboardEffect::WriteQuad(float, float) {}

Matrix BillboardEffect::CameraFacing()
{
    return Matrix();
}
