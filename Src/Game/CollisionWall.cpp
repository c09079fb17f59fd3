/*
 * Loads the three collision meshes (stage wall, ghost wall, house) from the model cache once, all
 * placed by the one identity world.
 */
#include "Game/CollisionWall.h"

#include "System/Assets/ModelManager.h"

CollisionWall::CollisionWall()
{
    ModelManager& models = ModelManager::GetInstance();
    wallModel = models.GetModel("Data/Model/Stage/CollisionWall/CollisionWall.gltf");
    enemyWallModel = models.GetModel("Data/Model/Stage/CollisionWall/EnemyCollisionWall.gltf");
    houseModel = models.GetModel("Data/Model/Stage/CollisionWall/CollisionHouse.gltf");
    world = Matrix::Identity;
}
