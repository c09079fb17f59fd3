#pragma once
// Stand-in for the in-game HUD until the real one is built: it draws nothing, but keeps the fields the
// game world writes (door arrow, gauge shake) and runs the timing the game scene relies on: the opening
// fade that starts the music, the end sequence that asks for the result scene 377 frames after a clear
// or game over, and the quit fade that asks for the title scene.
class GameScene;

class GameUI
{
public:
    GameScene* owner = nullptr;   // borrowed
    float fadeAlpha = 1.0f;       // black overlay
    float fadeInSpeed = 0.02f;
    float fadeOutSpeed = 0.04f;
    int endDelayFrames = 60;
    int endHoldFrames = 300;
    bool arrowShown = false;
    int arrowDoor = 0;
    int arrowFrames = 300;
    float arrowAlpha = 0.0f;
    bool arrowBrighten = false;
    float shakeX = 0.0f;
    float shakeY = 0.0f;

    explicit GameUI(GameScene* owner);

    void Update();
    void Draw();
    void DrawArrow();

    void AlertDoor(int door)
    {
        arrowShown = true;
        arrowDoor = door;
        arrowFrames = 300;
        arrowAlpha = 0.0f;
        arrowBrighten = false;
    }
    void Shake();
};
