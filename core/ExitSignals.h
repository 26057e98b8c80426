#pragma once
// SIGTERM (a desktop session ending), SIGINT (Ctrl+C in a terminal) and SIGHUP
// (the terminal gone) end the run as "Выход" does. The signal handler itself only
// writes the signal's number into a pipe; the main thread reads it from its event
// loop and runs the program's ending there.
#include <functional>

// Takes the three signals for the program, and again after a library may have
// taken them for itself (the database client does at its first attachment); the
// database client is also asked to leave them alone. onSignal runs in the main
// thread, once per signal received, with the signal's number.
void TakeExitSignals(std::function<void(int)> onSignal);

