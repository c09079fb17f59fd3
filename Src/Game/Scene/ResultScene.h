#pragma once
// Stand-in for the result scene until the real one is built: a scene that shows the cleared screen.
#include "System/Core/SceneManager.h"

class ResultScene : public Scene
{
public:
    ResultScene() {}
    ~ResultScene() override {}

    void Update() override {}
    void Draw() override {}
    void SetCamera() override {}
};
