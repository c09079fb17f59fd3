/*
 * Loads the ground collision mesh from the model cache and places it at the identity world.
 */
#include "Game/CollisionGround.h"

#include "System/Assets/ModelManager.h"

CollisionGround::CollisionGround()
{
    model = ModelManager::GetInstance().GetModel("Data/Model/Stage/CollisionGround/CollisionGround.gltf");
    world = Matrix::Identity;
}
