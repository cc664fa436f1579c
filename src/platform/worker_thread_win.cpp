#include "platform/worker_thread_win.h"

#include <process.h>

#include "platform/handles.h"

bool StartWorkerThread(WorkerProc proc, void* parameter) {
    UniqueKernelHandle thread(StartWaitableWorkerThread(proc, parameter));
    return bool(thread);
}

HANDLE StartWaitableWorkerThread(WorkerProc proc, void* parameter) {
    // The C runtime's own thread start, so the thread may use the library.
    return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, proc, parameter, 0, nullptr));
}
