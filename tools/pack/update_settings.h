#pragma once
// Whether the update settings of a package let its clients update: the one
// set of rules `pack validate` reports and `pack publish` enforces.
//
// Errors are settings with which a client can never update (the URL it
// builds is broken, or it cannot name its download). Warnings are settings
// that work, though not as a deployer means them (a version that compares
// as another); publish refuses both, so no published package carries them.
#include <vector>

#include "config/client_config.h"
#include "deployment_check.h"

std::vector<Finding> UpdateSettingFindings(const GlobalSettings& settings);
