#pragma once
// Owner of the game's shaders and of the shared camera and light blocks.
// For now it holds no shaders yet: Init and Release only mark the start and end of the shader run.

class MzShaderManager
{
public:
    static MzShaderManager& GetInstance();

    void Init();
    void Release();

private:
    MzShaderManager() = default;
    ~MzShaderManager();
    MzShaderManager(const MzShaderManager&) = delete;
    MzShaderManager& operator=(const MzShaderManager&) = delete;
};
