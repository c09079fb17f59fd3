#pragma once
// The in-game HUD: house icon, hit-point bar and frame (shaken when a ghost strikes the house),
// candy icon and count, clock face with its second hand, the clear or game-over picture, the black
// overlay that opens and closes a game, and the arrow toward a door that has just broken open.
// Its update runs the opening fade (then the game music), the end sequence after a clear or game
// over (ending in the owner's goResult) and the quit fade after Enter (ending in goTitle).
#include "System/Math/MzMath.h"

class GameScene;
class MzTexture;

class GameUI
{
public:
    GameScene* owner = nullptr;   // the game scene that owns this HUD
    float hudAlpha = 1.0f;
    MzTexture* houseIconTex = nullptr;   // textures are borrowed from the texture cache
    Matrix houseIconMat;
    MzTexture* hpGageFrameTex = nullptr;
    MzTexture* hpGageTex = nullptr;
    Matrix hpGageFrameMat;
    Matrix hpGageMat;
    Matrix shakeMat;
    float hpRatio = 1.0f;
    float shakeX = 0.0f;
    float shakeY = 0.0f;
    MzTexture* candyIconTex = nullptr;
    Matrix candyIconMat;
    Matrix candyCountMat;
    float candyCountScale = 0.8f;
    MzTexture* clockTex = nullptr;
    Matrix clockMat;
    MzTexture* secondHandTex = nullptr;
    Matrix secondHandMat;
    float secondHandStep = 0.05f;
    MzTexture* blackTex = nullptr;
    MzTexture* gameClearTex = nullptr;
    MzTexture* gameOverTex = nullptr;
    Matrix endPictureMat;
    int endHoldFrames = 300;
    int endDelayFrames = 60;
    float fadeAlpha = 1.0f;
    float endAlpha = 0.0f;
    float fadeInSpeed = 0.02f;
    float fadeOutSpeed = 0.04f;
    MzTexture* arrowTex = nullptr;
    Matrix arrowMat;
    Matrix arrowRot;
    Matrix arrowOffset;
    bool arrowShown = false;
    int arrowDoor = 0;
    int arrowFrames = 300;
    float arrowAlpha = 0.0f;
    bool arrowBrighten = false;

    explicit GameUI(GameScene* owner);
    ~GameUI() = default;
    GameUI(const GameUI&) = delete;
    GameUI& operator=(const GameUI&) = delete;

    // One HUD frame: second hand, opening fade and music, end and quit sequences, gauge, arrow,
    // shake decay.
    void Update();
    // Turns, places and blinks the door arrow; hides it when its countdown runs out.
    void UpdateArrow();
    // Every HUD sprite but the arrow; the caller has opened the sprite pass.
    void Draw();
    // The door arrow while it is shown; the caller has opened the sprite pass.
    void DrawArrow();

    // Points the arrow at a door that has just opened and restarts its countdown and blink.
    void AlertDoor(int door)
    {
        arrowShown = true;
        arrowDoor = door;
        arrowFrames = 300;
        arrowAlpha = 0.0f;
        arrowBrighten = false;
    }
    // A ghost's lunge reached the house: a new random offset of the gauge (x 0..19, y 0..9).
    void Shake();
};
