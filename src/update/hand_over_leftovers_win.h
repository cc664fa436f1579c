#pragma once
// What a hand-over leaves in the working directory, dealt with at start.
#include <string>

#include "update/update_rules.h"

// Reads the working directory, puts a missing executable back from the
// backup and removes the hand-over's own files (see PlanLeftovers); a
// batch that may still run is left alone. `exeUrl` names the downloads.
// Returns the plan carried out; whether this run may update is in it.
LeftoverPlan CleanHandOverLeftovers(const std::string& exeUrl);
