#pragma once
// A plain worker thread that runs on its own: nobody waits for it.
#include <windows.h>

using WorkerProc = unsigned(__stdcall*)(void* parameter);

// Starts `proc(parameter)` at normal priority with the default stack;
// false when the thread could not be made.
bool StartWorkerThread(WorkerProc proc, void* parameter);
