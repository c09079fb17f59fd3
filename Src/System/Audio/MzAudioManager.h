#pragma once
// Audio engine, 3D listener and play list of the game. This first form runs silent: Init always
// succeeds and Update/Release have nothing to do.

class MzAudioManager
{
public:
    static MzAudioManager& GetInstance();

    bool Init();
    void Update();
    void Release();

private:
    MzAudioManager() = default;
    ~MzAudioManager();
    MzAudioManager(const MzAudioManager&) = delete;
    MzAudioManager& operator=(const MzAudioManager&) = delete;
};
