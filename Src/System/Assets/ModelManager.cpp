/*
 * Keeps one model per path in a map: GetModel returns the cached one or loads and caches a new
 * one.
 */
#include "System/Assets/ModelManager.h"

#include "System/Assets/MzModel.h"

ModelManager& ModelManager::GetInstance()
{
    static ModelManager instance;
    return instance;
}

MzModel* ModelManager::GetModel(std::string path)
{
    const auto found = models.find(path);
    if (found != models.end()) {
        return found->second;
    }
    MzModel* model = new MzModel();
    model->Load(path);  // a failed load leaves the model empty; it stays cached all the same
    models[path] = model;
    return model;
}

ModelManager::~ModelManager()
{
    Release();
}

void ModelManager::Release()
{
    for (auto& entry : models) {
        if (entry.second) {
            entry.second->Clear();
            delete entry.second;
            entry.second = nullptr;
        }
    }
    // Once the map is empty, any later Release, including the destructor's, has nothing left to
    // delete.
    models.clear();
}
