#pragma once
// The table of tests/tools/deployment_cases.txt: deployments with pictures
// in the program's other formats or a deployer's mistakes, the status
// validating them ends with and every finding it prints. Both builds of
// pack are run on it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct DeploymentCase {
    std::string deployment;  // a folder of make_deployments.py
    int status = 0;
    std::vector<std::string> findings;  // "error: config/style.png: cannot be decoded", in order
};

inline std::vector<DeploymentCase> ReadDeploymentCases(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<DeploymentCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t first = line.find('\t'), second = line.find('\t', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string deployment = line.substr(0, first);
        if (cases.empty() || cases.back().deployment != deployment) {
            cases.push_back({deployment, std::stoi(line.substr(first + 1, second - first - 1)), {}});
        }
        cases.back().findings.push_back(line.substr(second + 1));
    }
    return cases;
}

// The findings of pack's output as the table writes them: the lines
// "pack: error|warning|note: ...", without "pack: "; `deployments` (the
// folder of the table's deployments, as this build names it) and the rest
// of a quoted path under it written "<deployments>/..."; the reason after
// "cannot be decoded" dropped.
inline std::vector<std::string> TableFindings(const std::string& output, const std::string& deployments) {
    std::vector<std::string> findings;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("pack: ", 0) != 0) continue;
        line.erase(0, 6);
        if (line.rfind("error: ", 0) != 0 && line.rfind("warning: ", 0) != 0 && line.rfind("note: ", 0) != 0) continue;
        for (size_t at = 0; (at = line.find(deployments, at)) != std::string::npos;) {
            line.replace(at, deployments.size(), "<deployments>");
            for (size_t c = at + 13; c < line.size() && line[c] != '"'; ++c)
                if (line[c] == '\\') line[c] = '/';
        }
        const std::string undecodable = "cannot be decoded";
        size_t cut = line.find(undecodable);
        if (cut != std::string::npos) line.erase(cut + undecodable.size());
        findings.push_back(line);
    }
    return findings;
}

// For failure messages: one finding a line.
inline std::string Lines(const std::vector<std::string>& findings) {
    std::string text;
    for (const std::string& f : findings) text += f + "\n";
    return text;
}
