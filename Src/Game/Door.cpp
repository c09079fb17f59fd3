// The four doors: closed and fallen poses, the fall of a broken door and its break sound.
#include "Game/Door.h"

#include "Game/MatrixHelper.h"
#include "System/Assets/ModelManager.h"
#include "System/Audio/SoundManager.h"
#include "System/Shader/MzShaderManager.h"

namespace
{
Matrix RotX(float degrees) { return Matrix::CreateRotationX(degrees * kDegToRad); }
Matrix RotY(float degrees) { return Matrix::CreateRotationY(degrees * kDegToRad); }
Matrix RotZ(float degrees) { return Matrix::CreateRotationZ(degrees * kDegToRad); }
}  // namespace

Door::Door()
{
    model = ModelManager::GetInstance().GetModel("Data/Model/Stage/Door/Door.gltf");
    collisionModel = ModelManager::GetInstance().GetModel("Data/Model/Stage/CollisionWall/CollisionDoor.gltf");

    float angle = 0.0f;
    // Door k sits at 90k degrees about y. The angle steps with k, so k = 1 is at 90.
    for (int k = 0; k < 4; ++k, angle += 90.0f)
    {
        const Matrix turn = RotY(angle);
        // Leaf B is moved 212 out along +z and then turned, so the turn carries it to door k's
        // direction.
        leafBClosed[k] = Matrix::CreateTranslation(0.0f, 0.0f, 212.0f) * turn;
        // Leaf A is leaf B turned half round about its own origin. Both share the door's position
        // and face opposite ways.
        leafAClosed[k] = RotY(180.0f) * leafBClosed[k];
        // The fallen leaf B is tipped -90 about x and tilted 10 about z. It is then set 0.5 above
        // the base and 12 units nearer the centre than the closed pose.
        leafBFallen[k] = RotZ(10.0f) * RotX(-90.0f) * Matrix::CreateTranslation(0.0f, 0.5f, 200.0f) * turn;
        // Fallen leaf A is built in fallen leaf B's frame, so it always lies relative to B: tilted
        // -20 about z, raised 20, then turned half round.
        leafAFallen[k] = RotY(180.0f) * Matrix::CreateTranslation(0.0f, 20.0f, 0.0f) * RotZ(-20.0f) * leafBFallen[k];
        leafA[k] = leafAClosed[k];
        leafB[k] = leafBClosed[k];
        progress[k] = 0.0f;
        speed[k] = 0.0f;
        isBroken[k] = false;
        soundPlayed[k] = false;
    }

    breakSound = SoundManager::GetInstance()->GetSound("Data/Sound/doorBreak.wav");
}

Door::~Door()
{
    breakSound.reset();
}

bool Door::Update()
{
    for (int k = 0; k < 4; ++k)
    {
        if (!isBroken[k])
            continue;
        // Speed grows 0.002 per update, so progress after n updates is 0.002·n(n+1)/2. That is
        // 0.992 at n = 31 and 1.056 at n = 32, where it is clamped.
        speed[k] += 0.002f;
        progress[k] += speed[k];
        if (progress[k] > 1.0f)
        {
            progress[k] = 1.0f;
            // Progress stays clamped at 1 on every later update, so only this flag keeps the sound
            // from replaying.
            if (!soundPlayed[k])
            {
                soundPlayed[k] = true;
                // The leaves still hold the previous update's pose here; the sound sits near the door.
                const Vector3 at = leafA[k].Translation() + leafB[k].Translation() * 0.5f;
                SoundManager::GetInstance()->Play3D(breakSound, at, 20.0f, 1.0f);
            }
        }
        // Both leaves take the same progress, so they reach their fallen poses on the same update.
        LerpMatrix(leafB[k], leafBClosed[k], leafBFallen[k], progress[k]);
        LerpMatrix(leafA[k], leafAClosed[k], leafAFallen[k], progress[k]);
    }
    return true;
}

bool Door::Draw()
{
    MzStandardShader& shader = MzShaderManager::GetInstance().StandardShader;
    // Each of the eight leaves is drawn with the same leaf model. Only the transform set after
    // SetToDevice differs.
    for (int k = 0; k < 4; ++k)
    {
        shader.SetToDevice();
        shader.Transform = leafB[k];
        shader.DrawModel(model, 1.0f, nullptr);
        shader.SetToDevice();
        shader.Transform = leafA[k];
        shader.DrawModel(model, 1.0f, nullptr);
    }
    return true;
}
