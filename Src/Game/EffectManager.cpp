// The effect manager: one update of every effect, deletion of the finished ones, the draw passes.
#include "Game/EffectManager.h"

#include "Game/BodyAttackAura.h"
#include "Game/BodyAttackParticle.h"
#include "Game/GameScene.h"
#include "Game/ItemCatchEffect.h"
#include "Game/ItemTrail.h"
#include "Game/SmokeEffect.h"
#include "Game/UltraSoundWave.h"

namespace
{

void Destroy(UltraSoundWave* wave)
{
    wave->Release();
    delete wave;
}

template <class T>
void Destroy(T* effect)
{
    delete effect;
}

// Updates every element once; a finished one is destroyed and erased, and the element that moves
// into its place is updated in the same pass.
template <class T>
void UpdateList(std::vector<T*>& list)
{
    size_t i = 0;
    while (i < list.size())
    {
        if (list[i]->Update())
        {
            ++i;
            continue;
        }
        Destroy(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

template <class T>
void ReleaseList(std::vector<T*>& list)
{
    for (T* effect : list)
        Destroy(effect);
    std::vector<T*>().swap(list);   // frees the storage too
}

}  // namespace

EffectManager::EffectManager(GameScene* owner_) : owner(owner_) {}

EffectManager::~EffectManager()
{
    Release();
}

void EffectManager::Update()
{
    UpdateList(ultraSoundWaves);
    UpdateList(bodyAttackAuras);
    UpdateList(bodyAttackParticles);
    UpdateList(itemTrails);
    UpdateList(itemCatchEffects);
    UpdateList(smokeEffects);
}

void EffectManager::Draw()
{
    const bool ended = owner && (owner->isClear || owner->isOver);
    if (!ended)
    {
        for (BodyAttackParticle* e : bodyAttackParticles)
            e->Draw();
        for (BodyAttackAura* e : bodyAttackAuras)
            e->Draw();
    }
    for (ItemTrail* e : itemTrails)
        e->Draw();
    for (ItemCatchEffect* e : itemCatchEffects)
        e->Draw();
}

void EffectManager::DrawUltraSound()
{
    for (UltraSoundWave* e : ultraSoundWaves)
        e->Draw();
}

void EffectManager::DrawSmoke()
{
    for (SmokeEffect* e : smokeEffects)
        e->Draw();
}

void EffectManager::Release()
{
    ReleaseList(ultraSoundWaves);
    ReleaseList(bodyAttackAuras);
    ReleaseList(bodyAttackParticles);
    ReleaseList(itemTrails);
    ReleaseList(itemCatchEffects);
    ReleaseList(smokeEffects);
}
