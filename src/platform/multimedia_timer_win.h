#pragma once
// The system's multimedia timers (timeSetEvent, timeKillEvent), with their
// library loaded from the system folder when a timer is first asked for.
// Linked at start, that library brings the audio-compression manager,
// which reads its driver list from the registry on every start, and few
// runs ever start a timer.
#include <windows.h>
// after windows.h, which declares the types it uses
#include <mmsystem.h>

// A periodic timer calling `callback` on the timer's own thread every
// `delayMs`; its id, or 0 when none could be started.
UINT StartPeriodicTimer(UINT delayMs, UINT resolutionMs, LPTIMECALLBACK callback, DWORD_PTR user);
// Stops a timer started above (an id of 0 is ignored).
void StopPeriodicTimer(UINT id);
