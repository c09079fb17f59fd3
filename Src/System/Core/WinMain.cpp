// The program's entry: COM for a multithreaded apartment, the "japanese" C locale, then the
// application. No command line is read.
#include <windows.h>
#include <objbase.h>

#include <clocale>

#include "System/Core/App.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    setlocale(LC_ALL, "japanese");
    App::GetInstance().Execute();
    CoUninitialize();
    return 0;
}
