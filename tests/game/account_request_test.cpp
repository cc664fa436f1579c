// The account interface: server key, signature input and request
// addresses byte for byte, and the rules by which replies count.
#include "game/account_request.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// One address and the key it must yield. std::nullopt means no key was found, which is distinct
// from an empty key.
struct KeyCase {
    const char* url;
    std::optional<std::string> key;
};

// The search is a plain text match, not a parse of the query: in "myskey=12&skey=7&x" the first
// "skey=" lies inside "myskey=", so the key is 12. A closing "&" is required, and percent escapes
// stay as they are.
const KeyCase kKeys[] = {
    {"http://s1.example.com/game/play?skey=7&lang=zh", std::string("7")},
    {"http://s1.example.com/game/play?lang=zh&skey=7", std::nullopt},  // no "&" after it
    {"http://s1.example.com/game/play?skey=&lang=zh", std::string("")},
    {"http://s1.example.com/game/play?lang=zh", std::nullopt},
    {"http://s1.example.com/game/play?SKEY=7&lang=zh", std::nullopt},   // case-sensitive
    {"http://s1.example.com/play?myskey=12&skey=7&x", std::string("12")},  // the first "skey=" counts
    {"http://s1.example.com/play?skey=a%20b&&", std::string("a%20b")},
};

TEST(ServerKey, IsTheTextBetweenSkeyAndTheNextAmpersand) {
    for (const KeyCase& c : kKeys) EXPECT_EQ(ServerKeyOfGameUrl(c.url), c.key) << c.url;
}

// Shared by the signature and request tests. The fields are, in order, the address, platform,
// gkey, skey and the signing key; "secretKEY" appears in no other field, so a search for it in a
// request is conclusive.
AccountInterface Account() {
    return {"http://127.0.0.1:18080/api/user", "p", "g", "s7", "secretKEY"};
}

TEST(Signature, JoinsTheValuesTheTypeAndTheKey) {
    // "p" + "g" + "s7" + type "1" + "#" + "secretKEY", with no separator between the first four.
    // Changing the order or adding a separator changes every signature.
    EXPECT_EQ(SignatureInput(Account(), "1"), "pgs71#secretKEY");
    EXPECT_EQ(SignatureInput(Account(), "2"), "pgs72#secretKEY");
    AccountInterface bare{"http://h/api", "", "", "s7", ""};
    EXPECT_EQ(SignatureInput(bare, "1"), "s71#") << "empty fields contribute nothing";
    // The "#" stays even when the signing key is empty: "s7", "1" and "#" make four characters.
    EXPECT_EQ(SignatureInput(bare, "1").size(), 4u);
}

TEST(Requests, SignedAccountRequestByteForByte) {
    // md5("pgs71#secretKEY") = 635b3911267b80b05943f07442711829
    EXPECT_EQ(SignedRequestUrl(Account(), "1"),
              "http://127.0.0.1:18080/api/user?platform=p&gkey=g&skey=s7&type=1&sign="
              "635b3911267b80b05943f07442711829");
    // md5("s71#") = bfe19faef57e8503f91fa95692423fa0
    AccountInterface bare{"http://h/api", "", "", "s7", ""};
    // An empty field adds nothing to the signature input, yet its parameter name still appears in
    // the address, as "platform=" and "gkey=" show.
    EXPECT_EQ(SignedRequestUrl(bare, "1"),
              "http://h/api?platform=&gkey=&skey=s7&type=1&sign=bfe19faef57e8503f91fa95692423fa0");
}

// Covers both kinds of request: the key may enter the signed one only through the digest, and the
// server name request not at all.
TEST(Requests, NeverCarryTheSigningKey) {
    std::string request = SignedRequestUrl(Account(), "1");
    EXPECT_EQ(request.find("secretKEY"), std::string::npos) << request;
    EXPECT_EQ(ServerNameRequestUrl(Account(), "7").find("secretKEY"), std::string::npos);
}

TEST(Requests, ValuesGoInUnencodedAndWhole) {
    // 600 characters in one field would expose a fixed-size buffer that cuts the address short.
    std::string longKey(600, 'k');
    AccountInterface account{"http://h/api", "a b", "g&x=1", longKey, "k"};
    std::string request = SignedRequestUrl(account, "1");
    // The space and the "&x=1" must come out unchanged, although the latter then reads as a
    // further parameter. Percent-encoding the values would fail here.
    EXPECT_NE(request.find("?platform=a b&gkey=g&x=1&skey=" + longKey + "&type=1&sign="), std::string::npos);
    // The literal is the address without the long key and the digest; 600 is the key's length and
    // 32 the MD5 digest's hex digits.
    EXPECT_EQ(request.size(), std::string("http://h/api?platform=a b&gkey=g&x=1&skey=&type=1&sign=").size() + 600 + 32)
        << "a long address is held whole";
}

TEST(Requests, ServerNameAsksTheBaseFollowedByTheRawKey) {
    // The base address already ends in "sid=", since the key is appended with nothing in between.
    // The key comes from the second argument; the account's own skey is empty here.
    AccountInterface account{"http://127.0.0.1:18080/api/server?sid=", "", "", "", ""};
    EXPECT_EQ(ServerNameRequestUrl(account, "7"), "http://127.0.0.1:18080/api/server?sid=7");
    EXPECT_EQ(ServerNameRequestUrl(account, ""), "http://127.0.0.1:18080/api/server?sid=");
}

// The five values differ from each other, so a swapped pair of fields would change the address or
// the signature. The input signed is "plat9" + "gameKey" + "s7" + "2" + "#" + "k".
TEST(Requests, FromSettingsTakesTheFiveFields) {
    GlobalSettings s;
    std::snprintf(s.urlplatform, sizeof s.urlplatform, "http://h/api");
    std::snprintf(s.platform, sizeof s.platform, "plat9");
    std::snprintf(s.gkey, sizeof s.gkey, "gameKey");
    std::snprintf(s.skey, sizeof s.skey, "s7");
    std::snprintf(s.sign, sizeof s.sign, "k");
    AccountInterface account = AccountInterface::FromSettings(s);
    // md5("plat9gameKeys72#k") = 1eac9a560afa46ade95a0a30c3278453
    EXPECT_EQ(SignedRequestUrl(account, "2"),
              "http://h/api?platform=plat9&gkey=gameKey&skey=s7&type=2&sign=1eac9a560afa46ade95a0a30c3278453");
}

// --- Replies ------------------------------------------------------------------

struct ReplyCase {
    const char* name;
    const char* reply;
    // std::nullopt stands for a reply that must not count, for whichever reason `name` gives.
    std::optional<std::string> userName;
};

// Two checks decide each row: errno must be a string that reads as the number 0, which "" and "0
// ok" do and "1001" does not, and data must be an object with a string user_name. A numeric errno
// of 0 fails on its type.
const ReplyCase kReplies[] = {
    {"errno the string 0", R"({"errno":"0","data":{"user_name":"player1"}})", std::string("player1")},
    {"errno the empty string", R"({"errno":"","data":{"user_name":"player1"}})", std::string("player1")},
    {"errno a string reading as 0", R"({"errno":"0 ok","data":{"user_name":"p"}})", std::string("p")},
    {"errno the number 0 does not count", R"({"errno":0,"data":{"user_name":"player1"}})", std::nullopt},
    {"errno not 0", R"({"errno":"1001","data":{"user_name":"player1"}})", std::nullopt},
    {"errno missing", R"({"data":{"user_name":"player1"}})", std::nullopt},
    {"data missing", R"({"errno":"0"})", std::nullopt},
    {"data not an object", R"({"errno":"0","data":"player1"})", std::nullopt},
    {"data an array", R"({"errno":"0","data":["player1"]})", std::nullopt},
    {"user_name missing", R"({"errno":"0","data":{"name":"player1"}})", std::nullopt},
    {"user_name a number", R"({"errno":"0","data":{"user_name":17}})", std::nullopt},
    {"UTF-8 name kept as bytes", "{\"errno\":\"0\",\"data\":{\"user_name\":\"\xE7\x8E\xA9\xE5\xAE\xB6\"}}",
     std::string("\xE7\x8E\xA9\xE5\xAE\xB6")},
    {"escaped name", R"({"errno":"0","data":{"user_name":"\u73a9\u5bb6"}})",
     std::string("\xE7\x8E\xA9\xE5\xAE\xB6")},
    {"comments are allowed", "/* account */ {\"errno\":\"0\", // ok\n\"data\":{\"user_name\":\"p\"}}",
     std::string("p")},
    {"not JSON", "<html>Bad Gateway</html>", std::nullopt},
    {"an array root", R"([{"errno":"0","data":{"user_name":"p"}}])", std::nullopt},
    {"empty reply", "", std::nullopt},
};

class AccountReplies : public testing::TestWithParam<ReplyCase> {};

TEST_P(AccountReplies, FollowTheErrnoAndDataRules) {
    // The row's name is printed on failure, since the generated test names carry only an index.
    EXPECT_EQ(UserNameFromReply(GetParam().reply), GetParam().userName) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(, AccountReplies, testing::ValuesIn(kReplies));

// The string sits at the root, not under data, and an "error" member beside it does not reject the
// reply. A root that is itself a string, or a servername that is a number, gives nothing.
TEST(ServerNameReplies, TakeTheServernameString) {
    EXPECT_EQ(ServerNameFromReply(R"({"servername":"S1 Dawn","error":5})"), std::string("S1 Dawn"));
    EXPECT_EQ(ServerNameFromReply(R"({"error":"no such server"})"), std::nullopt);
    EXPECT_EQ(ServerNameFromReply(R"({"servername":1})"), std::nullopt);
    EXPECT_EQ(ServerNameFromReply(R"("servername")"), std::nullopt);
    EXPECT_EQ(ServerNameFromReply("not json"), std::nullopt);
}

// Unlike UserNameFromReply, this lookup accepts a missing errno and even "1". The type rules still
// hold: data must be an object and the member a string.
TEST(DataMembers, IgnoreErrnoForTheChatPageLookup) {
    EXPECT_EQ(DataMemberFromReply(R"({"data":{"gsurl":"http://gm.example.com/chat"}})", "gsurl"),
              std::string("http://gm.example.com/chat"));
    EXPECT_EQ(DataMemberFromReply(R"({"errno":"1","data":{"gsurl":"http://x/"}})", "gsurl"), std::string("http://x/"));
    EXPECT_EQ(DataMemberFromReply(R"({"data":"http://x/"})", "gsurl"), std::nullopt);
    EXPECT_EQ(DataMemberFromReply(R"({"data":{"gsurl":7}})", "gsurl"), std::nullopt);
}

}  // namespace
