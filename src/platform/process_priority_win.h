#pragma once
// The process's priority class.
#include <windows.h>

// A process started at idle priority returns to normal; any other class
// (a player's own choice of high, say) stays. True when it changed.
bool LeaveIdlePriority(HANDLE process = GetCurrentProcess());
