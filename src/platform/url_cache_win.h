#pragma once
// The browser's URL cache (WinINet), as the current user has it.

// Deletes every entry an unfiltered enumeration finds; entries in use stay.
// Returns how many were deleted.
int ClearUrlCache();
