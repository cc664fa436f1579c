#pragma once
// A plain worker thread that runs on its own: nobody waits for it.
#include <windows.h>

using WorkerProc = unsigned(__stdcall*)(void* parameter);

// Starts `proc(parameter)` at normal priority with the default stack;
// false when the thread could not be made.
bool StartWorkerThread(WorkerProc proc, void* parameter);

// The same, keeping the thread's handle for the caller (who closes it),
// so that someone may learn when it has ended; null when it could not be made.
HANDLE StartWaitableWorkerThread(WorkerProc proc, void* parameter);
