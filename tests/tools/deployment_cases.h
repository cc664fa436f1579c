#pragma once
// The table of tests/tools/deployment_cases.txt: deployments with pictures
// in the program's other formats or a deployer's mistakes, and what
// validating them prints. Both builds of pack are run on it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct DeploymentCase {
    std::string deployment;  // a folder of make_deployments.py
    int status = 0;
    std::string text;  // the output holds it
    bool absent = false;  // ... or must not hold it
};

inline std::vector<DeploymentCase> ReadDeploymentCases(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<DeploymentCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t first = line.find('\t'), second = line.find('\t', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        DeploymentCase c;
        c.deployment = line.substr(0, first);
        c.status = std::stoi(line.substr(first + 1, second - first - 1));
        c.text = line.substr(second + 1);
        if (!c.text.empty() && c.text[0] == '!') {
            c.absent = true;
            c.text.erase(0, 1);
        }
        cases.push_back(c);
    }
    return cases;
}
