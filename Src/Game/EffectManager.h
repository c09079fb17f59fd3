#pragma once
// Owner of the game scene's short-lived effects. Producers create an effect with new and push it
// onto the matching public list; from then on the manager alone updates, draws and deletes it.
// Lists keep push order; ghosts take the first wave in range, so that order is observable.
#include <vector>

class GameScene;
class UltraSoundWave;
class BodyAttackParticle;
class BodyAttackAura;
class ItemTrail;
class ItemCatchEffect;
class SmokeEffect;

class EffectManager
{
public:
    explicit EffectManager(GameScene* owner);
    ~EffectManager();
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // Updates every effect once and deletes the finished ones.
    void Update();
    // Additive pass: charge sparks and auras (not after a clear or game over), trails, sparkles.
    void Draw();
    // Alpha pass with depth writes: the waves.
    void DrawUltraSound();
    // Alpha pass without depth writes: the smoke.
    void DrawSmoke();
    // Deletes every effect and frees the lists; harmless when repeated.
    void Release();

    GameScene* owner = nullptr;   // borrowed
    std::vector<UltraSoundWave*> ultraSoundWaves;
    std::vector<BodyAttackParticle*> bodyAttackParticles;
    std::vector<BodyAttackAura*> bodyAttackAuras;
    std::vector<ItemTrail*> itemTrails;
    std::vector<ItemCatchEffect*> itemCatchEffects;
    std::vector<SmokeEffect*> smokeEffects;
};
