/*
 * Loads the visible stage model once and draws it with the standard shader at the identity world
 * and opacity 1.
 */
#include "Game/DrawStage.h"

#include "System/Assets/ModelManager.h"
#include "System/Shader/MzShaderManager.h"

DrawStage::DrawStage()
{
    model = ModelManager::GetInstance().GetModel("Data/Model/Stage/DrawStage/DrawStage.gltf");
}

void DrawStage::Draw()
{
    MzStandardShader& shader = MzShaderManager::GetInstance().StandardShader;
    shader.SetToDevice();
    shader.Transform = Matrix::Identity;
    shader.DrawModel(model, 1.0f, nullptr);
}
