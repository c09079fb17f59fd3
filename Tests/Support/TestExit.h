// A check run when a test program ends, after main has returned and every static object of the
// program has been destroyed. The test support library installs one when it brings Direct3D up.
#pragma once

namespace TestExit
{

struct Check
{
    // Called once all tests have run, while the program's objects still exist.
    void (*afterTests)() = nullptr;
    // Called at the very end; a non-zero result ends the program with that exit code.
    int (*atEnd)() = nullptr;
};

// Replaces the check (one per program).
void Install(const Check& check);

} // namespace TestExit
