#pragma once
// Helpers shared by the title scene, the result scene and the HUD.
#include "System/Math/MzMath.h"

class MzTexture;

// Draws a front-end picture through the sprite shader: the placement goes into the sprite block
// (marked dirty), then the whole texture at its own pixel size, centred on the placement's origin,
// tinted (1, 1, 1, alpha). A null texture draws nothing, and neither does alpha 0 or below (the block
// still takes the tint and is uploaded, as a draw leaves it). The caller has opened the sprite pass.
void DrawFrontEndPicture(const MzTexture* texture, const Matrix& placement, float alpha);

// The front end's left-click rule, shared through SceneManager::keyLatch: only while the game
// window is the active window, a button seen up clears the latch and a press with the latch clear
// sets it and counts as a click (true). While another window is active nothing is looked at.
bool TakeFrontEndClick();

// The closing fade's step of a frame: two FadeOut steps of the black overlay (the first one's result
// is not used). True when the second caps the overlay at 1, the frame in which the scene moves on.
bool CloseFadeStep(float& fadeAlpha, const float& fadeOutSpeed);

// value -= step, held at 0 or more.
void LowerToZero(float& value, float step);

// The scene light the three scenes write: the directional light straight down the y axis
// (shining along +y, as the block stores it), colour (3, 3, 3), ambient (0.3, 0.3, 0.3); uploaded.
void WriteFrontEndSceneLight();
