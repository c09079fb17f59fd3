#include "Game/DrawStage.h"

#include "System/Assets/ModelManager.h"

DrawStage::DrawStage()
{
    model = ModelManager::GetInstance().GetModel("Data/Model/Stage/DrawStage/DrawStage.gltf");
}

void DrawStage::Draw()
{
}
