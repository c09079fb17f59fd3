#include "Game/ItemTrail.h"

ItemTrail::ItemTrail(const Matrix& m)
{
    for (Matrix& h : history)
        h = m;
}

ItemTrail::~ItemTrail()
{
    vertexBuffer.Release();
}

void ItemTrail::SetMatrix(const Matrix& m)
{
    history[0] = m;
}

bool ItemTrail::Update()
{
    return !isFinished;
}

void ItemTrail::Draw() {}
