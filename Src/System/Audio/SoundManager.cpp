/*
 * Every public operation reports its call to callObserver before any check, then acts through the
 * voice's own methods. One-shot Play and Play3D make a fresh voice from the effect each time and
 * leave its lifetime to the play list. The other operations drive a voice the caller keeps and
 * calls again, such as once per frame for a fade, with the caller's vol carried between calls.
 */
#include "System/Audio/SoundManager.h"

namespace {

// From 0, FadeInBGM reaches 1 after about 20 calls; from 0.12, FadeOutBGM gives 0.07, then 0.02,
// then 0 and stops the voice on that third call.
constexpr float kFadeStep = 0.05f;

void Report(SoundManager& manager, SoundOp op, const MzSoundEffect* effect, const MzSoundInstance* inst, float vol,
            Vector3 pos = Vector3())
{
    if (manager.callObserver)
        manager.callObserver(SoundCall{op, effect, inst, pos, vol});
}

} // namespace

SoundManager* SoundManager::GetInstance()
{
    static SoundManager instance;
    return &instance;
}

std::shared_ptr<MzSoundEffect> SoundManager::GetSound(std::string path)
{
    auto found = cache.find(path);
    if (found != cache.end())
        return found->second;
    auto effect = std::make_shared<MzSoundEffect>();
    effect->Load(path);   // a failed load stays cached, silent
    cache.emplace(path, effect);
    return effect;
}

void SoundManager::Play(const std::shared_ptr<MzSoundEffect>& effect, const float& vol)
{
    Report(*this, SoundOp::Play, effect.get(), nullptr, vol);
    if (!effect)
        return;
    // Empty for an effect cached after a failed load, so such a sound plays nothing.
    std::shared_ptr<MzSoundInstance> inst = effect->CreateInstance(false);
    if (!inst)
        return;
    // The volume is set before Play so that the voice starts at vol.
    inst->SetVolume(vol);
    inst->Play(false, true);
}

void SoundManager::Play3D(const std::shared_ptr<MzSoundEffect>& effect, Vector3 pos, const float& curveScale,
                          const float& vol)
{
    Report(*this, SoundOp::Play3D, effect.get(), nullptr, vol, pos);
    if (!effect)
        return;
    std::shared_ptr<MzSoundInstance> inst = effect->CreateInstance(true);
    if (!inst)
        return;
    inst->SetVolume(vol);
    // Set before Play3D, whose Apply3D sends it together with the position.
    inst->SetCurveDistanceScaler(curveScale);
    inst->Play3D(pos, false, true);
}

void SoundManager::PlayLoop(const std::shared_ptr<MzSoundInstance>& inst, const float& vol)
{
    Report(*this, SoundOp::PlayLoop, nullptr, inst.get(), vol);
    if (!inst || inst->IsPlaying())
        return;
    inst->SetVolume(vol);
    inst->Play(true, true);
}

void SoundManager::Play3DIfIdle(const std::shared_ptr<MzSoundInstance>& inst, Vector3 pos, bool loop,
                                const float& curveScale, const float& vol)
{
    Report(*this, SoundOp::Play3DIfIdle, nullptr, inst.get(), vol, pos);
    if (!inst || inst->IsPlaying())
        return;
    inst->SetVolume(vol);
    inst->SetCurveDistanceScaler(curveScale);
    inst->Play3D(pos, loop, true);
}

void SoundManager::Stop(const std::shared_ptr<MzSoundInstance>& inst)
{
    Report(*this, SoundOp::Stop, nullptr, inst.get(), 0.0f);
    if (!inst || !inst->IsPlaying())
        return;
    inst->Instance->Stop(true);
}

void SoundManager::FadeInBGM(const std::shared_ptr<MzSoundInstance>& inst, float& vol)
{
    Report(*this, SoundOp::FadeInBGM, nullptr, inst.get(), vol);
    if (inst && !inst->IsPlaying())
    {
        // A voice that was idle starts at the caller's vol from before the step, then gets the
        // raised value later in the same call.
        inst->SetVolume(vol);
        inst->Play(true, true);
    }
    vol += kFadeStep;
    if (vol > 1.0f)
        vol = 1.0f;
    if (inst)
        inst->SetVolume(vol);
}

void SoundManager::FadeOutBGM(const std::shared_ptr<MzSoundInstance>& inst, float& vol)
{
    Report(*this, SoundOp::FadeOutBGM, nullptr, inst.get(), vol);
    vol -= kFadeStep;
    if (vol < 0.0f)
        vol = 0.0f;
    if (!inst)
        return;
    inst->SetVolume(vol);
    // The exact compare holds because the clamp above writes exactly 0.
    if (inst->IsPlaying() && vol == 0.0f)
        inst->Instance->Stop(true);
}
