#include "Game/EffectManager.h"

#include "Game/BodyAttackAura.h"
#include "Game/BodyAttackParticle.h"
#include "Game/ItemCatchEffect.h"
#include "Game/ItemTrail.h"
#include "Game/SmokeEffect.h"
#include "Game/UltraSoundWave.h"

EffectManager::EffectManager(GameScene* owner_) : owner(owner_) {}

EffectManager::~EffectManager()
{
    Release();
}

void EffectManager::Update() {}

void EffectManager::Draw() {}

void EffectManager::DrawUltraSound() {}

void EffectManager::DrawSmoke() {}

void EffectManager::Release()
{
    for (UltraSoundWave* w : ultraSoundWaves)
    {
        w->Release();
        delete w;
    }
    for (BodyAttackAura* e : bodyAttackAuras)
        delete e;
    for (BodyAttackParticle* e : bodyAttackParticles)
        delete e;
    for (ItemTrail* e : itemTrails)
        delete e;
    for (ItemCatchEffect* e : itemCatchEffects)
        delete e;
    for (SmokeEffect* e : smokeEffects)
        delete e;
    std::vector<UltraSoundWave*>().swap(ultraSoundWaves);
    std::vector<BodyAttackAura*>().swap(bodyAttackAuras);
    std::vector<BodyAttackParticle*>().swap(bodyAttackParticles);
    std::vector<ItemTrail*>().swap(itemTrails);
    std::vector<ItemCatchEffect*>().swap(itemCatchEffects);
    std::vector<SmokeEffect*>().swap(smokeEffects);
}
