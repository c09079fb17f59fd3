#pragma once
// Releases a COM reference once and nulls the pointer, so that a second call does nothing.

template <class T>
void MzSafeRelease(T*& p)
{
    if (p)
    {
        p->Release();
        p = nullptr;
    }
}
