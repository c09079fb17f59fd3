// The house: hit points, and the shake, sinking and smoke of its collapse.
#include "Game/House.h"

#include "Game/GamePlatform.h"
#include "Game/GameScene.h"
#include "Game/EffectManager.h"
#include "Game/MatrixHelper.h"
#include "Game/SmokeEffect.h"
#include "System/Assets/ModelManager.h"
#include "System/Shader/MzShaderManager.h"

// Both constructors share Build. With no owner, Update only clamps hp and returns.
House::House(GameScene* ownerScene) : owner(ownerScene)
{
    Build();
}

House::House() : owner(nullptr)
{
    Build();
}

// Build calls NewShakeTarget, which takes two Rand values, so constructing a House uses up random
// numbers. shakeFrom stays the identity, so every swing runs from no offset to a random lean.
void House::Build()
{
    world = shake = lift = shakeFrom = shakeTo = Matrix::Identity;
    maxHp = 1200.0f;
    smokeCount = 50;
    model = ModelManager::GetInstance().GetModel("Data/Model/Stage/House/House.gltf");
    height = 25.0f;
    hp = maxHp;
    shakeFrom = Matrix::Identity;
    NewShakeTarget();
    lift = Matrix::CreateTranslation(0.0f, height, 0.0f);
    shake = shakeFrom;
    shakeT = 0.0f;
    shakeReturning = false;
    smokeSpawned = false;
    // The house stands 25 up with no shake until the collapse starts overwriting world in Update.
    world = Matrix::CreateTranslation(0.0f, 25.0f, 0.0f);
}

void House::NewShakeTarget()
{
    // x is drawn first; both lean toward + only (0.5 .. 1.4).
    const float x = static_cast<float>(GamePlatform::Rand() % 10 + 5) * 0.1f;
    // Rand() % 10 gives 0..9; adding 5 and scaling by 0.1 gives 0.5..1.4.
    const float z = static_cast<float>(GamePlatform::Rand() % 10 + 5) * 0.1f;
    shakeTo = Matrix::CreateTranslation(x, 0.0f, z);
}

void House::Update()
{
    // hp is clamped to 0 every frame, before the owner check, so damage past zero never leaves it
    // negative.
    if (hp < 0.0f)
        hp = 0.0f;
    if (!owner || !owner->isOver)
        return;

    if (!shakeReturning)
    {
        // Each half-swing moves shakeT by 0.2 a frame, about five frames each way. At the end of
        // each return to 0 a new target is drawn, so consecutive swings lean differently.
        shakeT += 0.2f;
        if (shakeT > 1.0f)
        {
            shakeT = 1.0f;
            shakeReturning = true;
        }
    }
    else
    {
        shakeT -= 0.2f;
        if (shakeT < 0.0f)
        {
            shakeT = 0.0f;
            shakeReturning = false;
            NewShakeTarget();
        }
    }
    LerpMatrix(shake, shakeFrom, shakeTo, shakeT);

    // The sinking has no lower limit: from 25 the house passes 0 after about 125 frames. shake and
    // lift are both translations, so their product adds the lean to the sink.
    height -= 0.2f;
    lift = Matrix::CreateTranslation(0.0f, height, 0.0f);
    world = shake * lift;

    if (!smokeSpawned)
    {
        // The flag is set even when there is no effect manager, so the puffs are never tried
        // again. Puff i of smokeCount is told both numbers.
        smokeSpawned = true;
        if (owner->effectManager)
        {
            for (int i = 0; i < smokeCount; ++i)
                owner->effectManager->smokeEffects.push_back(new SmokeEffect(owner, smokeCount, i));
        }
    }
}

void House::Draw()
{
    MzStandardShader& shader = MzShaderManager::GetInstance().StandardShader;
    shader.SetToDevice();
    shader.Transform = world;
    shader.DrawModel(model, 1.0f, nullptr);
}
