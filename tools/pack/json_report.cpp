/*
 * Turns findings and package facts into JSON text through cJSON trees. FindingsJson and ListJson
 * each build one root object, hang an array and its items below it and hand it to Printed. The
 * root alone is owned by a Json pointer: what is added to it belongs to it, so the list and item
 * pointers are borrowed and freed with the root, also when Printed throws.
 */
#include "json_report.h"

#include <cjson/cJSON.h>

#include <memory>
#include <stdexcept>

namespace {

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

// cJSON_Print allocates the text, so it is copied into a string and then given back through
// cJSON_free; the tree stays with the caller.
std::string Printed(const Json& json) {
    char* text = cJSON_Print(json.get());
    if (!text) throw std::runtime_error("cannot write the JSON report");
    std::string printed = std::string(text) + "\n";
    cJSON_free(text);
    return printed;
}

const char* SeverityName(Finding::Severity severity) {
    return severity == Finding::kError ? "error" : severity == Finding::kWarning ? "warning" : "note";
}

}  // namespace

std::string FindingsJson(const std::string& deployment, bool ok, const std::vector<Finding>& findings) {
    Json root(cJSON_CreateObject());
    cJSON_AddStringToObject(root.get(), "deployment", deployment.c_str());
    cJSON_AddBoolToObject(root.get(), "ok", ok);
    cJSON* list = cJSON_AddArrayToObject(root.get(), "findings");
    for (const Finding& f : findings) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddItemToArray(list, item);
        cJSON_AddStringToObject(item, "severity", SeverityName(f.severity));
        // "file [section] key": the parts Where() joined.
        size_t open = f.where.find(" [");
        // For "config/cg.txt [ui] width", open is 13 and close is 17: the section is the 2
        // characters from 15, the key starts at 19. Without " [", both are npos and the file is
        // the whole text.
        size_t close = open == std::string::npos ? std::string::npos : f.where.find(']', open);
        cJSON_AddStringToObject(item, "file", f.where.substr(0, open).c_str());
        if (f.line > 0) cJSON_AddNumberToObject(item, "line", f.line);
        if (close != std::string::npos) {
            cJSON_AddStringToObject(item, "section", f.where.substr(open + 2, close - open - 2).c_str());
            if (close + 2 < f.where.size()) cJSON_AddStringToObject(item, "key", f.where.substr(close + 2).c_str());
        }
        cJSON_AddStringToObject(item, "message", f.message.c_str());
    }
    return Printed(root);
}

std::string ListJson(const std::vector<ListedMember>& members, const std::string& version, const PackageFacts& facts) {
    Json root(cJSON_CreateObject());
    cJSON* list = cJSON_AddArrayToObject(root.get(), "members");
    for (const ListedMember& m : members) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddItemToArray(list, item);
        cJSON_AddStringToObject(item, "name", m.name.c_str());
        if (m.size >= 0)
            cJSON_AddNumberToObject(item, "size", double(m.size));
        else
            cJSON_AddBoolToObject(item, "damaged", true);
    }
    cJSON_AddStringToObject(root.get(), "version", version.c_str());
    cJSON_AddStringToObject(root.get(), "machine", facts.machine.c_str());
    cJSON_AddBoolToObject(root.get(), "signed", facts.isSigned);
    // "signer" and "timestamped" are left out for an unsigned package, so a reader must look at
    // "signed" first.
    if (facts.isSigned) {
        cJSON_AddStringToObject(root.get(), "signer", facts.signer.c_str());
        cJSON_AddBoolToObject(root.get(), "timestamped", facts.timestamped);
    }
    return Printed(root);
}
