#include "Game/Player.h"

#include "System/Audio/MzSoundEffect.h"
#include "System/Audio/MzSoundInstance.h"

Player::Player(GameScene* owner_) : owner(owner_)
{
    position = Vector3(0.0f, 30.0f, 60.0f);
    world = Matrix::CreateTranslation(position);
    drawMatrix = world;
    leftWingMatrix = world;
    rightWingMatrix = world;
    prevPosition = position;
}

Player::~Player() = default;

void Player::Update() {}

void Player::Animation() {}

void Player::Draw() {}

Vector3 Player::GetDir()
{
    return Vector3(0.0f, 0.0f, 1.0f);
}

std::shared_ptr<MzSoundInstance> Player::GetSoundInstance()
{
    return chargeLoop;
}
