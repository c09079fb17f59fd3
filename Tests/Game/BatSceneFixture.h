#pragma once
// A game scene for the bat and effect tests: the real scene with Direct3D up and a scripted
// platform, its ground, wall and door meshes replaced by single triangles built in memory, and a
// recording stand-in for the bat's sound calls. Steps frames the way the scene does: the bat's
// Update and Animation, then the effect manager.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Game/CollisionGround.h"
#include "Game/CollisionWall.h"
#include "Game/Door.h"
#include "Game/EffectManager.h"
#include "Game/GameScene.h"
#include "Game/Player.h"
#include "Game/ScriptedPlatform.h"
#include "System/Assets/MzModel.h"
#include "System/Audio/SoundManager.h"
#include "Support/TestD3D.h"

namespace BatTest
{

// One sound request of the bat, with the frame it came in.
struct SoundEvent
{
    enum Kind { Play, Loop, Stop, Other } kind;
    const void* what;   // the effect played (null for Loop and Stop)
    int frame;
    float vol;          // the volume asked for (Play and Loop)
};

inline std::vector<SoundEvent>& Calls()
{
    static std::vector<SoundEvent> calls;
    return calls;
}

inline int& Frame()
{
    static int frame = 0;
    return frame;
}

// Records every request to the sound manager while alive (the requests still run).
class SoundRecorder
{
public:
    SoundRecorder()
    {
        Calls().clear();
        SoundManager::GetInstance()->callObserver = [](const SoundCall& c) {
            const SoundEvent::Kind kind = c.op == SoundOp::Play       ? SoundEvent::Play
                                          : c.op == SoundOp::PlayLoop ? SoundEvent::Loop
                                          : c.op == SoundOp::Stop     ? SoundEvent::Stop
                                                                      : SoundEvent::Other;
            Calls().push_back(
                {kind, c.op == SoundOp::Play ? static_cast<const void*>(c.effect) : nullptr, Frame(), c.vol});
        };
    }
    ~SoundRecorder() { SoundManager::GetInstance()->callObserver = nullptr; }
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;
};

// A model of one node holding one triangle.
inline std::unique_ptr<MzModel> Triangle(const Vector3& a, const Vector3& b, const Vector3& c)
{
    auto model = std::make_unique<MzModel>();
    MzModel::Node node;
    node.NodeIndex = 0;
    node.Transform = Matrix::Identity;
    node.Mesh = std::make_shared<MzMesh>();
    node.Mesh->Positions = {a, b, c};
    MzMeshFace face;
    face.Idx[0] = 0;
    face.Idx[1] = 1;
    face.Idx[2] = 2;
    node.Mesh->Faces.push_back(face);
    model->Nodes.push_back(node);
    return model;
}

class BatScene : public ::testing::Test
{
protected:
    ScriptedPlatform platform;
    SoundRecorder sounds;
    std::unique_ptr<GameScene> scene;
    // The flat ground y = 0, far larger than the stage.
    std::unique_ptr<MzModel> ground = Triangle(Vector3(-1000, 0, -1000), Vector3(-1000, 0, 3000), Vector3(3000, 0, -1000));
    std::unique_ptr<MzModel> noWall = std::make_unique<MzModel>();
    // A panel in the local plane z = 0 whose hit side faces -z (the side the bat comes from).
    std::unique_ptr<MzModel> doorPanel = Triangle(Vector3(-100, -100, 0), Vector3(-100, 300, 0), Vector3(300, -100, 0));
    Player* player = nullptr;
    EffectManager* effects = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(TestD3D::Ensure());
        Frame() = 0;
        scene = std::make_unique<GameScene>();
        // The scene owns what it creates; what it has not created yet is handed to it here.
        if (!scene->player)
            scene->player = new Player(scene.get());
        if (!scene->effectManager)
            scene->effectManager = new EffectManager(scene.get());
        player = scene->player;
        effects = scene->effectManager;
        scene->collisionGround->model = ground.get();
        scene->collisionWall->wallModel = noWall.get();
        scene->door->collisionModel = noWall.get();
    }

    void TearDown() override
    {
        if (scene)
            effects->Release();
        scene.reset();
    }

    // One frame as the scene runs it.
    void Step()
    {
        ++Frame();
        player->Update();
        player->Animation();
        effects->Update();
    }

};

}  // namespace BatTest
