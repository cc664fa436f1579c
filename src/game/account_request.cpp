#include "game/account_request.h"

#include <json/json.h>

#include <memory>

#include "config/client_config.h"
#include "support/common.h"

namespace {

// The reply parsed as a JSON object (comments allowed), or nothing.
std::optional<Json::Value> ParseObject(const std::string& reply) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    if (!reader->parse(reply.data(), reply.data() + reply.size(), &root, nullptr)) return std::nullopt;
    if (!root.isObject()) return std::nullopt;
    return root;
}

std::optional<std::string> StringMember(const Json::Value& object, const char* name) {
    if (!object.isObject() || !object.isMember(name)) return std::nullopt;
    const Json::Value& member = object[name];
    if (!member.isString()) return std::nullopt;
    return member.asString();
}

std::optional<std::string> DataMember(const Json::Value& root, const char* member) {
    if (!root.isMember("data")) return std::nullopt;
    return StringMember(root["data"], member);
}

}  // namespace

AccountInterface AccountInterface::FromSettings(const GlobalSettings& s) {
    return {s.urlplatform, s.platform, s.gkey, s.skey, s.sign};
}

std::optional<std::string> ServerKeyOfGameUrl(const std::string& gameUrl) {
    static const std::string kKey = "skey=";
    size_t start = gameUrl.find(kKey);
    if (start == std::string::npos) return std::nullopt;
    start += kKey.size();
    size_t end = gameUrl.find('&', start);
    if (end == std::string::npos) return std::nullopt;
    return gameUrl.substr(start, end - start);
}

std::string SignatureInput(const AccountInterface& a, const std::string& type) {
    return a.platform + a.gkey + a.skey + type + "#" + a.sign;
}

std::string SignedRequestUrl(const AccountInterface& a, const std::string& type) {
    Ccommon md5;
    std::string signature = md5.MD5String(SignatureInput(a, type).c_str());
    return a.urlplatform + "?platform=" + a.platform + "&gkey=" + a.gkey + "&skey=" + a.skey + "&type=" + type +
           "&sign=" + signature;
}

std::string ServerNameRequestUrl(const AccountInterface& a, const std::string& rawServerKey) {
    return a.urlplatform + rawServerKey;
}

std::optional<std::string> UserNameFromReply(const std::string& reply) {
    std::optional<Json::Value> root = ParseObject(reply);
    if (!root) return std::nullopt;
    std::optional<std::string> errorNumber = StringMember(*root, "errno");
    if (!errorNumber || AtoiValue(errorNumber->c_str()) != 0) return std::nullopt;
    return DataMember(*root, "user_name");
}

std::optional<std::string> DataMemberFromReply(const std::string& reply, const char* member) {
    std::optional<Json::Value> root = ParseObject(reply);
    if (!root) return std::nullopt;
    return DataMember(*root, member);
}

std::optional<std::string> ServerNameFromReply(const std::string& reply) {
    std::optional<Json::Value> root = ParseObject(reply);
    if (!root) return std::nullopt;
    return StringMember(*root, "servername");
}
