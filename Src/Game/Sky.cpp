/*
 * Loads the sky model once through the model cache, scales it by 80, and draws it with the
 * standard shader.
 */
#include "Game/Sky.h"

#include "System/Assets/ModelManager.h"
#include "System/Shader/MzShaderManager.h"

Sky::Sky()
{
    model = ModelManager::GetInstance().GetModel("Data/Model/Sky/Sky.gltf");
    world = Matrix::CreateScale(80.0f);
}

void Sky::Draw()
{
    MzStandardShader& shader = MzShaderManager::GetInstance().StandardShader;
    shader.SetToDevice();
    shader.Transform = world;
    shader.DrawModel(model, 1.0f, nullptr);
}
