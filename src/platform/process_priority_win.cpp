/*
 * Raises an idle process to normal; a failed query changes nothing.
 */
#include "platform/process_priority_win.h"

bool LeaveIdlePriority(HANDLE process) {
    return GetPriorityClass(process) == IDLE_PRIORITY_CLASS && SetPriorityClass(process, NORMAL_PRIORITY_CLASS);
}
