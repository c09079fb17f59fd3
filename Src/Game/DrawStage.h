#pragma once
// The visible stage model, drawn lit with the identity world.
class MzModel;

class DrawStage
{
public:
    MzModel* model = nullptr;   // owned by the model cache

    DrawStage();
    void Draw();
};
