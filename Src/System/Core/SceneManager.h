// Scenes and the switch between them at frame boundaries, the key latch shared by all scenes,
// and the per-frame fade and blink steps.
#pragma once

class Scene
{
public:
    virtual ~Scene() = default;
    virtual void Update() {}
    virtual void Draw() {}
    virtual void SetCamera() {}
    // One frame: Update, clear to opaque blue and depth 1, SetCamera, Draw.
    virtual void Frame();
};

class SceneSwitcher
{
public:
    Scene* nowScene = nullptr;    // owned: the running scene
    Scene* nextScene = nullptr;   // owned: the requested scene; equal to nowScene when none is pending

    SceneSwitcher() = default;
    ~SceneSwitcher();
    SceneSwitcher(const SceneSwitcher&) = delete;
    SceneSwitcher& operator=(const SceneSwitcher&) = delete;

    // Deletes the running scene, then a pending one that never ran, and empties the switcher. The
    // destructor runs it; a second call does nothing.
    void Release();

    // Requests a change at the start of the next Update; the switcher owns the scene from now on.
    // A pending request that is replaced before it took effect is deleted.
    void ChangeScene(Scene* scene);

    // Performs a pending change, then runs one Frame of the current scene.
    void Update();

    // One step of a ping-pong of alpha between 0.3 and 1.0 in steps of 0.01. The direction is one
    // flag for the whole program, shared by every caller.
    static void Blink(float& alpha);
};

class SceneManager
{
public:
    bool keyLatch = false;   // a press that a scene acted on may still be held
    SceneSwitcher switcher;

    static SceneManager& GetInstance();

    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

private:
    SceneManager() = default;
};

// alpha -= speed; below 0 it is clamped to 0 and the result is false.
bool FadeIn(float& alpha, const float& speed);
// alpha += speed; above 1 it is clamped to 1 and the result is false.
bool FadeOut(float& alpha, const float& speed);
