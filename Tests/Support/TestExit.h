// Steps run when a test program ends: after the last test, before main returns and before COM is
// uninitialised. The test support libraries register the release of what they brought up (the
// Direct3D objects, the window), so that nothing of the graphics or audio libraries is still alive
// when the C runtime starts to tear the program down.
#pragma once

namespace TestExit
{

// A step returns 0, or the exit code the program must end with (a leak it found).
using Step = int (*)();

// Registers a step; steps run newest first, each once however often it was registered.
void AtEnd(Step step);

} // namespace TestExit
