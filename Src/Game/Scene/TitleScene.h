#pragma once
// The title scene. This first form only clears the screen: its Update and Draw do nothing, and the
// frame it shows is the switcher's cleared back buffer.
#include "System/Core/SceneManager.h"

class TitleScene : public Scene
{
public:
    TitleScene() {}
    ~TitleScene() override {}

    void Update() override {}
    void Draw() override {}
    void SetCamera() override {}
};
