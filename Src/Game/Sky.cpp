#include "Game/Sky.h"

#include "System/Assets/ModelManager.h"

Sky::Sky()
{
    model = ModelManager::GetInstance().GetModel("Data/Model/Sky/Sky.gltf");
    world = Matrix::CreateScale(80.0f);
}

void Sky::Draw()
{
}
