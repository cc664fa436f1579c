// The account interface's replies are read with cJSON now; jsoncpp read
// them before. This table feeds both the texts on which the two libraries
// differ by nature and shows that the program reads them as it did, or
// states why it deliberately does not.
#include <json/json.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/account_request.h"
#include "config/client_config.h"

namespace {

// --- The earlier reader, as the program had configured it ---------------------

std::optional<Json::Value> EarlierObject(const std::string& reply) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    if (!reader->parse(reply.data(), reply.data() + reply.size(), &root, nullptr)) return std::nullopt;
    if (!root.isObject()) return std::nullopt;
    return root;
}

std::optional<std::string> EarlierString(const Json::Value& object, const char* name) {
    if (!object.isObject() || !object.isMember(name)) return std::nullopt;
    const Json::Value& member = object[name];
    if (!member.isString()) return std::nullopt;
    return member.asString();
}

// What a reader made of a reply: the account name, nothing, or (the earlier
// reader only) an exception out of the parse.
const std::string kThrew = "<exception>";

std::optional<std::string> EarlierUserName(const std::string& reply) {
    try {
        std::optional<Json::Value> root = EarlierObject(reply);
        if (!root) return std::nullopt;
        std::optional<std::string> errorNumber = EarlierString(*root, "errno");
        if (!errorNumber || AtoiValue(errorNumber->c_str()) != 0) return std::nullopt;
        if (!root->isMember("data")) return std::nullopt;
        return EarlierString((*root)["data"], "user_name");
    } catch (const std::exception&) {
        return kThrew;
    }
}

// --- The cases ------------------------------------------------------------------

// A reply whose account name is "p", with `middle` between its members.
std::string Around(const std::string& before, const std::string& middle, const std::string& after) {
    return before + R"({"errno":"0",)" + middle + R"("data":{"user_name":"p"}})" + after;
}

const std::string kZero(1, '\0');

const std::optional<std::string> kNothing = std::nullopt;
const std::optional<std::string> kP = std::string("p");

struct ReaderCase {
    const char* what;
    std::string reply;
    std::optional<std::string> now;      // the account name the program reads
    std::optional<std::string> earlier;  // what jsoncpp gave
    const char* whyDifferent;            // nullptr: both read the same
};

const ReaderCase kCases[] = {
    // Comments (the chat lookup's replies may carry them).
    {"block comment before the root", Around("/* account */ ", "", ""), kP, kP, nullptr},
    {"line comment between members", Around("", "// ok\n", ""), kP, kP, nullptr},
    {"line comment ended by CR", Around("", "// ok\r", ""), kP, kP, nullptr},
    {"comment between colon and value", R"({"errno":/*e*/"0","data":{"user_name":"p"}})", kP, kP, nullptr},
    {"comment right after a value", R"({"errno":"0"/**/,"data":{"user_name":"p"/**/}})", kP, kP, nullptr},
    {"only a comment", "/* nothing */", kNothing, kNothing, nullptr},
    {"unfinished comment inside the value", R"({"errno":"0", /* "data":{"user_name":"p"}})", kNothing, kNothing,
     nullptr},
    {"unfinished comment behind the value", Around("", "", " /* trailing"), kP, kP, nullptr},
    {"lone slash inside the value", R"({"errno":"0",/"data":{"user_name":"p"}})", kNothing, kNothing, nullptr},
    {"comment between the letters of true", Around("", R"("x":tr/**/ue,)", ""), kNothing, kNothing, nullptr},
    {"comment between two numbers", Around("", R"("x":1/**/2,)", ""), kNothing, kNothing, nullptr},
    {"// inside a string is no comment", R"({"errno":"0","data":{"user_name":"http://a/*b*/c//d"}})",
     std::string("http://a/*b*/c//d"), std::string("http://a/*b*/c//d"), nullptr},
    {"escaped quote before // in a string", R"({"errno":"0","data":{"user_name":"a\"//b"}})",
     std::string("a\"//b"), std::string("a\"//b"), nullptr},
    // A repeated member: the later one counts.
    {"repeated user_name", R"({"errno":"0","data":{"user_name":"first","user_name":"last"}})",
     std::string("last"), std::string("last"), nullptr},
    {"repeated errno, the later 0", R"({"errno":"1","errno":"0","data":{"user_name":"p"}})", kP, kP, nullptr},
    {"repeated errno, the later 1", R"({"errno":"0","errno":"1","data":{"user_name":"p"}})", kNothing, kNothing,
     nullptr},
    {"repeated data, the later a string", R"({"errno":"0","data":{"user_name":"p"},"data":"x"})", kNothing, kNothing,
     nullptr},
    // Names match by exact case.
    {"Errno in another case", R"({"Errno":"0","data":{"user_name":"p"}})", kNothing, kNothing, nullptr},
    {"USER_NAME in another case", R"({"errno":"0","data":{"USER_NAME":"p"}})", kNothing, kNothing, nullptr},
    // \u0000 and raw bytes below 0x20.
    {"errno \\u0000 then 1 reads as 0", R"({"errno":"\u00001","data":{"user_name":"p"}})", kP, kP, nullptr},
    {"name holding \\u0000", R"({"errno":"0","data":{"user_name":"ab\u0000cd"}})", std::string("ab"),
     "ab" + kZero + "cd", "the text ends at the zero: every field the name goes into is a C string"},
    {"name holding a raw zero byte", R"({"errno":"0","data":{"user_name":"ab)" + kZero + R"(cd"}})",
     std::string("ab"), "ab" + kZero + "cd", "as \\u0000"},
    {"raw zero byte between members", Around("", kZero, ""),
     kNothing, kNothing, nullptr},
    {"raw zero byte behind the value", Around("", "", kZero + "garbage"), kP, kP, nullptr},
    {"form feed between members", Around("", "\f", ""), kNothing, kNothing, nullptr},
    {"control byte behind the value", Around("", "", "\x01"), kP, kP, nullptr},
    {"raw tab inside a string", "{\"errno\":\"0\",\"data\":{\"user_name\":\"a\tb\"}}", std::string("a\tb"),
     std::string("a\tb"), nullptr},
    // Text after the root value is ignored.
    {"garbage behind the value", Around("", "", " <html>"), kP, kP, nullptr},
    {"a second object behind the value", Around("", "", R"({"errno":"1"})"), kP, kP, nullptr},
    {"an unfinished string behind the value", Around("", "", R"( "open)"), kP, kP, nullptr},
    {"the value cut short", R"({"errno":"0","data":{"user_name":"p"})", kNothing, kNothing, nullptr},
    // Byte-order mark, trailing commas, roots that are no object.
    {"UTF-8 byte-order mark", Around("\xEF\xBB\xBF", "", ""), kP, kP, nullptr},
    {"byte-order mark not at the start", Around(" \xEF\xBB\xBF", "", ""), kNothing, kNothing, nullptr},
    {"trailing commas", R"({"errno":"0","data":{"user_name":"p",},"x":[1,2,],})", kP, kP, nullptr},
    {"trailing comma before a comment and }", Around("", R"("x":{"a":1, /**/ },)", ""), kP, kP, nullptr},
    {"a comma alone in an array", Around("", R"("x":[,],)", ""), kNothing, kNothing, nullptr},
    {"a comma alone in an object", Around("", R"("x":{,},)", ""), kNothing, kNothing, nullptr},
    {"two trailing commas", Around("", R"("x":[1,,],)", ""), kNothing, kNothing, nullptr},
    {"a comma after a colon", Around("", R"("x":,)", ""), kNothing, kNothing, nullptr},
    {"an array root", R"([{"errno":"0","data":{"user_name":"p"}}])", kNothing, kNothing, nullptr},
    {"a string root", R"("p")", kNothing, kNothing, nullptr},
    {"empty", "", kNothing, kNothing, nullptr},
    {"blanks only", " \r\n\t", kNothing, kNothing, nullptr},
    // Escapes.
    {"a surrogate pair", R"({"errno":"0","data":{"user_name":"\ud83c\udfae"}})", std::string("\xF0\x9F\x8E\xAE"),
     std::string("\xF0\x9F\x8E\xAE"), nullptr},
    {"a bad escape", R"({"errno":"0","data":{"user_name":"\q"}})", kNothing, kNothing, nullptr},
    {"a lone low surrogate", R"({"errno":"0","data":{"user_name":"a\udc00"}})", kNothing, std::string("a\xED\xB0\x80"),
     "refused: jsoncpp made bytes that are no UTF-8 of them"},
    {"a high surrogate before no low one", R"({"errno":"0","data":{"user_name":"\ud800\u0041"}})", kNothing,
     std::string("\xF0\x90\x81\x81"), "refused: jsoncpp made up a character from the two"},
    // Numbers, which no reply member the program reads is, only decide
    // whether a reply parses at all.
    {"ordinary numbers", Around("", R"("x":[0,-1,2.5,1e3,-0.5E-2],)", ""), kP, kP, nullptr},
    {"a number beyond double", Around("", R"("x":1e999,)", ""), kP, kNothing,
     "read: jsoncpp refused the whole reply over a number the program never reads"},
    {"a minus without digits", Around("", R"("x":-,)", ""), kNothing, kP, "refused: not a number"},
    {"a number with a plus sign", Around("", R"("x":+1,)", ""), kNothing, kP, "refused: not JSON"},
    // The earlier reader's quirks around comments.
    {"comment between a name and its colon", R"({"errno"/**/:"0","data":{"user_name":"p"}})", kP, kNothing,
     "read: a comment counts as a blank everywhere"},
    {"stray token after a comment", R"({"errno":"0" /**/ x "data":{"user_name":"p"}})", kNothing, kP,
     "refused: jsoncpp took any token after a comment for the comma"},
    {"trailing comma and comment in an array", Around("", R"("x":[1, /**/ ],)", ""), kP, kNothing,
     "read: the same trailing comma as without the comment"},
    {"a member name holding \\u0000", R"({"errno":"0","data":{"user_name\u0000x":"p"}})", kP, kNothing,
     "read: names are C strings too, so this one is user_name"},
    {"nested 1200 deep", Around("", "\"x\":" + std::string(1200, '[') + std::string(1200, ']') + ",", ""),
     kNothing, kThrew, "refused: jsoncpp threw out of the parse, which ended the program"},
};

void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.what; }

class JsonReaders : public testing::TestWithParam<ReaderCase> {};

TEST_P(JsonReaders, ReadRepliesAsBeforeOrDifferOnPurpose) {
    const ReaderCase& c = GetParam();
    EXPECT_EQ(UserNameFromReply(c.reply), c.now) << c.what;
    EXPECT_EQ(EarlierUserName(c.reply), c.earlier) << c.what << ": the table misstates the earlier reader";
    if (c.whyDifferent)
        EXPECT_NE(c.now, c.earlier) << c.what << ": both read the same, the stated difference is gone";
    else
        EXPECT_EQ(c.now, c.earlier) << c.what << ": a difference must state why";
}

INSTANTIATE_TEST_SUITE_P(, JsonReaders, testing::ValuesIn(kCases));

// The other two lookups share the parse and the member look-up: the server
// name and the chat page read the same texts the same way.
TEST(JsonReaderLookups, ServerNameAndChatPageFollowTheSameRules) {
    EXPECT_EQ(ServerNameFromReply("\xEF\xBB\xBF/* s */{\"servername\":\"a\",\"servername\":\"S1//x\",} tail"),
              std::string("S1//x"));
    EXPECT_EQ(ServerNameFromReply(R"({"Servername":"S1"})"), std::nullopt);
    EXPECT_EQ(DataMemberFromReply("// chat\n{\"data\":{\"gsurl\":\"http://gm/chat\",},}", "gsurl"),
              std::string("http://gm/chat"));
    EXPECT_EQ(DataMemberFromReply(R"({"data":{"gsurl":"http://gm/"},"data":{}})", "gsurl"), std::nullopt);
}

}  // namespace
