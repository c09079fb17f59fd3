#pragma once
// The four breakable doors in the ring around the house (door k at 90k degrees about y, radius 212;
// door 0 on +z, 1 on +x, 2 on -z, 3 on -x). Each door has two leaves drawn with one leaf model. A
// door broken by the enemy manager falls flat in 32 updates and plays its break sound once near
// itself; from the frame it breaks its collision mesh no longer blocks anything.
#include <memory>

#include "System/Math/MzMath.h"

class MzModel;
class MzSoundEffect;

class Door
{
public:
    MzModel* model = nullptr;          // one leaf; owned by the model cache
    Matrix leafA[4];                   // current world of leaf A of door k
    Matrix leafB[4];                   // current world of leaf B of door k
    Matrix leafAClosed[4];
    Matrix leafBClosed[4];             // constant; its translation is the position of door k
    Matrix leafAFallen[4];
    Matrix leafBFallen[4];
    float progress[4]{};               // fall progress 0..1
    bool isBroken[4]{};                // set by the enemy manager, never cleared
    float speed[4]{};
    std::shared_ptr<MzSoundEffect> breakSound;
    bool soundPlayed[4]{};
    MzModel* collisionModel = nullptr; // collision mesh of one closed door, placed by leafBClosed[k]

    Door();
    ~Door();

    // Runs the fall of every broken door; always true.
    bool Update();
    // Draws leaf B then leaf A of doors 0 to 3; always true.
    bool Draw();

    Door(const Door&) = delete;
    Door& operator=(const Door&) = delete;
};
