// Folders of a test program's own under the temporary directory, one per stem:
// <temp>\<stem>_<process id>\. A folder is made on first use and emptied then (process ids come
// round again, and an earlier run of the same id may have left files). A test program ends its
// process without running static destructors, so one end step empties and removes every folder made.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Support/TestExit.h"

namespace TestTempFolder
{

// Deletes the files directly inside dir (a path ending with its separator).
inline void Empty(const std::string& dir)
{
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((dir + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
    {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileA((dir + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

inline std::vector<std::string>& Made()
{
    static std::vector<std::string> made;
    return made;
}

inline int RemoveAll()
{
    for (const std::string& dir : Made())
    {
        Empty(dir);
        RemoveDirectoryA(dir.c_str());
    }
    Made().clear();
    return 0;
}

// Makes and empties the folder of this stem and returns its path, ending with its separator. Call it
// once per stem and keep the path.
inline std::string Make(const std::string& stem)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string dir = std::string(temp) + stem + "_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    Empty(dir);
    Made().push_back(dir);
    TestExit::AtEnd(RemoveAll);
    return dir;
}

} // namespace TestTempFolder
