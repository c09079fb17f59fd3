// ModelManager: the model cache. Each path (compared as an exact byte string) is loaded once and
// the model stays until program exit; a model whose file failed to load stays cached, empty, and
// is never retried. Callers keep the returned pointer and never delete it.
#pragma once

#include <map>
#include <string>

class MzModel;

class ModelManager
{
public:
    std::map<std::string, MzModel*> models;  // owns every model

    static ModelManager& GetInstance();

    // The cached model for the path, loaded on first request. Never null.
    MzModel* GetModel(std::string path);

    // Clears and deletes every cached model and empties the cache. The destructor runs it; a second
    // call does nothing.
    void Release();

    ModelManager() = default;
    ~ModelManager();
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;
};
