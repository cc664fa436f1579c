/*
 * Looks names up in one sorted rule table: exact rules by binary search, rules beneath a name by a
 * scan from the start.
 */
#include "public_suffix.h"

#include <algorithm>
#include <iterator>

namespace {
#include "public_suffix_rules.inc"  // kPublicSuffixRules, sorted

bool Listed(const std::string& rule) {
    return std::binary_search(std::begin(kPublicSuffixRules), std::end(kPublicSuffixRules), rule,
                              [](const std::string& a, const std::string& b) { return a < b; });
}
}  // namespace

bool IsPublicSuffix(const std::string& host) {
    size_t dot = host.find('.');
    if (dot == std::string::npos) return true;
    // Exceptions go first, because a wildcard rule would otherwise match the same host.
    if (Listed("!" + host)) return false;
    return Listed(host) || Listed("*" + host.substr(dot));
}

std::string PublicSuffixBelow(const std::string& host) {
    // The leading dot makes the match start at a label: ".jp" fits "co.jp" but not "xjp".
    const std::string tail = "." + host;
    for (const std::string rule : kPublicSuffixRules) {
        if (rule.empty() || rule[0] == '!') continue;  // an exception names no suffix
        if (rule.size() > tail.size() && rule.compare(rule.size() - tail.size(), tail.size(), tail) == 0)
            return rule;
    }
    return {};
}
