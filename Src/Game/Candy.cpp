#include "Game/Candy.h"

Candy::Candy(GameScene* owner, const Matrix& spawn) : owner(owner), world(spawn), startWorld(spawn) {}

Candy::~Candy() = default;

bool Candy::Update()
{
    return true;
}

void Candy::Draw() {}
