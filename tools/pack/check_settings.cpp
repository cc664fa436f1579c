// Checks of the settings text on its own: numbers written as the program
// reads them and in range, texts that fit their fields and are there when a
// window needs them, counts and the sections they name.
#include <algorithm>
#include <climits>
#include <cstring>
#include <regex>
#include <vector>

#include "app/shortcut_name.h"
#include "browser/external_trust.h"
#include "browser/login_host.h"
#include "check_context.h"
#include "config/settings_keys.h"
#include "game/script_commands.h"
#include "public_suffix.h"
#include "settings_encoding.h"
#include "text_codec.h"

namespace {

// --- Numbers -----------------------------------------------------------------

// The program reads numbers as C's atoi does: "0xFF" is 0, "12px" is 12.
void CheckNumbersAreDecimal(CheckContext& check) {
    // Compiled once and kept for later calls. The match must cover the whole text, so "-5" and
    // "+7" pass, while "12px", "0xFF" and an empty text do not.
    static const std::regex decimal("[+-]?[0-9]+");
    // Goes by the recorded reads rather than by the settings text, so a key that was not asked for
    // gets no finding here.
    for (const CClientConfig::KeyRead& read : check.keysAsked) {
        if (!read.number) continue;
        std::optional<std::string> written = check.Written(read.section, read.key.c_str());
        // A key that is not written has no text to judge, so it is passed over here;
        // CheckNumberRanges still looks at the default it falls back on.
        if (!written || std::regex_match(*written, decimal)) continue;
        std::string reads = std::to_string(AtoiValue(written->c_str()));
        check.Warn(Where(read.section, read.key),
                   written->empty() ? "empty: reads as 0"
                                    : "\"" + DisplayText(*written) + "\" reads as " + reads +
                                          ": write numbers in decimal");
    }
}

// Worked example: red 255, green 128, blue 0 is 255 + 256 x 128 = 33023. The top of the range is
// all three at 255. The text starts with a verb because CheckNumberRanges puts the value in front
// of it.
constexpr char kNoColour[] =
    "is no colour: red + 256 x green + 65536 x blue, 0 ... 16777215, written in decimal";

// What a number outside the settings table's range means, key by key.
struct NumberRule {
    // Must be spelled as in the settings table, because it is also the key for the lookup there,
    // besides being matched against the section that was read.
    const char* section;  // "global", or the format of numbered sections
    const char* key;
    Finding::Severity severity;
    // Follows the value and a space in the finding, as in "0 is no TCP port: ...", so it has to
    // read on from a number.
    const char* outside;
};

// Holds only the meaning and the severity; the limits themselves come from the settings table. A
// new row therefore needs an entry with the same section and key in that table, as
// CheckNumberRanges takes its bounds from the entry it finds.
const NumberRule kNumberRules[] = {
    {"global", "port", Finding::kError, "is no TCP port: the update server cannot be reached"},
    {"global", "titleColor", Finding::kWarning, kNoColour},
    {"global", "minGameWidth", Finding::kError, "leaves the normal game window without a width"},
    {"global", "minGameHeight", Finding::kError, "leaves the normal game window without a height"},
    {"global", "menuCount", Finding::kWarning, "reads no [menu%d] section"},
    {"global", "picCount", Finding::kWarning, "reads no [gamePic%d] section"},
    {"global", "gameButtonCount", Finding::kWarning, "reads no [gamebutton%d] section"},
    {"global", "serverCount", Finding::kWarning, "reads no [server%d] section: the server list is empty"},
    {"link%d", "type", Finding::kWarning,
     "makes no element: 1 link button, 2 minimise button, 3 close button, 4 web area"},
    {"gamebutton%d", "type", Finding::kWarning, "is no button type: the button does nothing"},
    {"gamebutton%d", "shortCut", Finding::kWarning, "binds no key: 1 ... 12 are F1 ... F12, 9 is Alt+D"},
    {"gamebutton%d", "color", Finding::kWarning, kNoColour},
};

// Whether `section` is "global" or one of the numbered sections of `format`.
bool SectionMatches(const char* format, const std::string& section) {
    // For "link%d" the prefix is the 4 characters before the "%d". "link12" matches; "link" fails
    // because a digit must follow, and "link1a" fails because only digits may. A format without
    // "%d" has to equal the section name exactly.
    const char* number = std::strstr(format, "%d");
    if (!number) return section == format;
    size_t prefix = size_t(number - format);
    return section.size() > prefix && section.compare(0, prefix, format, prefix) == 0 &&
           section.find_first_not_of("0123456789", prefix) == std::string::npos;
}

// Pairs each recorded read with the rules for its key and judges the value in force, whether it
// was written or is a default.
void CheckNumberRanges(CheckContext& check) {
    for (const CClientConfig::KeyRead& read : check.keysAsked)
        for (const NumberRule& rule : kNumberRules) {
            if (read.key != rule.key || !SectionMatches(rule.section, read.section)) continue;
            // An absent numbered section is reported as such, not key by key.
            if (check.config.GetSectionSize(read.section.c_str()) < 0) continue;
            // The default recorded with the read is passed in again, so an absent key is judged by
            // the value that the read fell back on.
            int32_t value = check.config.GetInt(read.section.c_str(), read.key.c_str(), AtoiValue(read.defaultText.c_str()));
            // Looked up by the rule's format, not by the section that was read: the table has one
            // entry for "link%d", none for "link3".
            const SettingKey* entry = FindSettingKey(rule.section, rule.key);
            // Both bounds belong to the range: a value equal to least or most is accepted.
            if (value < entry->least || value > entry->most) {
                std::string where = Where(read.section, read.key);
                std::string message = std::to_string(value) + " " + rule.outside;
                rule.severity == Finding::kError ? check.Error(where, message) : check.Warn(where, message);
            }
        }
    // Checked apart from the rules because the accepted values have a gap: 0 and 7 ... 11 pass,
    // but 5 does not, which a single least and most cannot express.
    int mode = check.config.Settings().documentMode;
    if (mode != 0 && (mode < 7 || mode > 11))
        check.Error(Where("global", "documentMode"),
                    std::to_string(mode) + " is no document mode: 7 ... 11, or 0 to leave the browser's own");
}

// --- Texts -------------------------------------------------------------------

// Every fixed-width text field of the section, as the settings table gives it.
void CheckFieldWidths(CheckContext& check, const std::string& section) {
    // The table lists numbered sections by their format, so the section's own name is turned into
    // that format before the fields are compared with it.
    const std::string format = SettingSectionFormat(section);
    for (const SettingKey& field : kSettingKeys) {
        // A width of 0 marks a text without a fixed-size field, which has nothing to overflow.
        if (field.kind != SettingKind::kText || field.width == 0 || format != field.section) continue;
        // Counted in bytes, not characters: a Chinese character in GBK takes two. An absent key
        // counts as length 0 and so raises nothing.
        size_t length = check.Written(section, field.key).value_or("").size();
        // One byte of the width is kept for the closing zero. With a width of 32, a text of 31
        // bytes fits, and one of 32 is reported as "the field holds 31".
        if (length >= field.width)
            check.Warn(Where(section, field.key), std::to_string(length) + " bytes; the field holds " +
                                                      std::to_string(field.width - 1) + ", the rest is cut");
    }
}

// The desktop shortcut is named after the title, made safe as a file name.
void CheckShortcutName(CheckContext& check) {
    const char* title = check.config.Settings().title;
    // A title that cannot be decoded from GBK is treated as empty from here on.
    std::u16string characters = DecodeText(title, TextEncoding::kGbk).value_or(u"");
    std::u16string name = ShortcutFileName(characters);
    std::string shown = EncodeText(name + u".lnk", TextEncoding::kUtf8).value_or("");
    // Compared before ".lnk" comes into it, so any difference is a change made to the title
    // itself. An unchanged name is only noted, for information.
    if (name == characters)
        check.Note(Where("global", "title"), "the desktop shortcut is named \"" + shown + "\"");
    else
        check.Warn(Where("global", "title"),
                   "unfit for a file name as it is: the desktop shortcut is named \"" + shown + "\"");
}

// Each entry trusts a host and every host under it with window.external.
void CheckTrustedHosts(CheckContext& check) {
    // The order of the tests matters, as each entry gets only the first finding that fits. Bytes
    // of 0x80 and above come first, to give the xn-- advice instead of the general one. The
    // single-label test comes before the suffix list, so a bare "com" is reported as a label, and
    // the two suffix tests see only well-formed names with a dot.
    for (const std::string& host : check.config.Settings().trustedHosts) {
        std::string entry = "\"" + DisplayText(host) + "\"";
        if (!IsHostName(host) && std::any_of(host.begin(), host.end(), [](unsigned char c) { return c >= 0x80; }))
            check.Error(Where("global", "trustedHosts"),
                        entry + " is not a host name: write an international name in its xn-- form, as browsers "
                                "send it (the program never trusts a host in another script)");
        else if (!IsHostName(host))
            check.Error(Where("global", "trustedHosts"),
                        entry + " is not a host name (letters, digits, hyphens and dots): it would trust nothing");
        else if (host.find('.') == std::string::npos)
            check.Error(Where("global", "trustedHosts"),
                        entry + " is a single label: the program ignores it, it would trust a whole top-level domain");
        else if (IsPublicSuffix(host))
            check.Error(Where("global", "trustedHosts"),
                        entry + " is a public suffix (public suffix list): it would trust every site registered "
                                "under it; name your own domain");
        else if (std::string below = PublicSuffixBelow(host); !below.empty())
            check.Error(Where("global", "trustedHosts"),
                        entry + " has the public suffix \"" + below +
                            "\" under it (public suffix list): its subdomains would take in every site registered "
                            "there; name your own domain");
    }
}

// The game platform's login host, when the deployment names its own: its
// pages may call window.external, and its login page reveals the game.
void CheckLoginHost(CheckContext& check) {
    std::optional<std::string> written = check.Written("global", "loginHost");
    // Without the key the build setting applies, and there is nothing to report.
    if (!written) return;
    const std::string where = Where("global", "loginHost");
    // The value in force, which can differ from the written text. The two suffix tests use it, and
    // they are reached only once the written text has proved to be one host name with a dot.
    const std::string host = check.config.Settings().loginHost;
    const std::string entry = "\"" + DisplayText(*written) + "\"";
    // Belongs to the first two findings only. A public suffix is not replaced by the build
    // setting, so those findings warn of what it would open up instead.
    const std::string fallsBack = ": the program takes the build setting \"" + std::string(kLoginHost) + "\" instead";
    std::vector<std::string> entries = SplitHostList(written->c_str());
    // Split like a list of hosts so that several names are noticed: this key takes exactly one.
    if (entries.size() != 1 || !IsHostName(entries[0]))
        check.Error(where, entry + " is not one host name (letters, digits, hyphens and dots)" + fallsBack);
    else if (entries[0].find('.') == std::string::npos)
        check.Error(where, entry + " is a single label" + fallsBack);
    else if (IsPublicSuffix(host))
        check.Error(where, entry + " is a public suffix (public suffix list): every site registered under it could "
                                   "call window.external; name the platform's own host");
    else if (std::string below = PublicSuffixBelow(host); !below.empty())
        check.Error(where, entry + " has the public suffix \"" + below +
                               "\" under it (public suffix list): its subdomains would take in every site registered "
                               "there; name the platform's own host");
    else
        check.Note(where, "the login host is \"" + host + "\", not the build setting \"" + kLoginHost + "\"");
}

// Schemes page script may give the customer-service link besides http(s).
void CheckLinkSchemes(CheckContext& check) {
    // Matches the whole entry in lower case only. "mailto" passes, "mailto:" fails on the colon,
    // and "3d" fails on its first character. The hyphen stands last in the brackets so that it
    // means itself and not a range.
    static const std::regex scheme("[a-z][a-z0-9+.-]*");
    for (const std::string& listed : check.config.Settings().linkSchemes) {
        std::string entry = "\"" + DisplayText(listed) + "\"";
        if (!std::regex_match(listed, scheme))
            check.Error(Where("global", "linkSchemes"),
                        entry + " is not a scheme (a letter, then letters, digits, \"+\", \"-\" or \".\"; no \":\"): "
                                "it allows nothing");
        else if (IsRefusedLinkScheme(listed))
            check.Warn(Where("global", "linkSchemes"),
                       entry + " opens local programs, files or script: the program never takes it from a page");
    }
}

void CheckGlobalTexts(CheckContext& check) {
    const GlobalSettings& s = check.config.Settings();
    // The same limit of 2 bytes decides in CheckLauncher whether the launcher runs, so the two
    // must change together. An empty firstUrl is the ordinary case and gets no finding; a length
    // of 1 or 2 does.
    size_t firstUrl = std::strlen(s.firstUrl);
    if (!s.title[0]) check.Warn(Where("global", "title"), "empty: the windows have no title");
    CheckShortcutName(check);
    if (firstUrl > 0 && firstUrl <= 2)
        check.Warn(Where("global", "firstUrl"),
                   "ignored: only an address longer than 2 bytes opens the game window without the launcher");
    if (!s.closeMsg[0]) check.Warn(Where("global", "closeMsg"), "empty: the close confirmations ask nothing");
    if (!s.notityTitle[0]) check.Warn(Where("global", "notityTitle"), "empty: the tray icon has no tip");
    CheckTrustedHosts(check);
    CheckLoginHost(check);
    CheckLinkSchemes(check);
}

// The account interface of the game platform, asked by the game window.
void CheckAccountSettings(CheckContext& check) {
    const GlobalSettings& s = check.config.Settings();
    std::string address = s.urlplatform;
    if (address.empty()) {
        check.Note(Where("global", "urlplatform"), "empty: the game window looks up no account or server names");
        // The remaining values serve only the requests to this address, so without it their being
        // empty does not matter.
        return;
    }
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0)
        check.Warn(Where("global", "urlplatform"), "not an http:// or https:// address: every lookup fails");
    // Pairs each value with its key name, so that the finding can point at the key that is empty.
    const std::pair<const char*, const char*> signedValues[] = {
        {"platform", s.platform}, {"gkey", s.gkey}, {"sign", s.sign}};
    for (const auto& [key, value] : signedValues)
        if (!value[0]) check.Warn(Where("global", key), "empty: the platform cannot match the signed account requests");
}

// --- Counts and numbered sections --------------------------------------------

// The count the program reads: a larger one is cut to the most it reads.
int CheckedCount(CheckContext& check, const char* countKey) {
    // The number as written, or 0 when the key is absent, set against the count that GetCount lets
    // through. If 25 is written and GetCount gives 10, the finding says that only 10 sections
    // count. A written number below the count is not reported here.
    int written = check.config.GetInt("global", countKey, 0);
    int count = check.config.GetCount(countKey);
    if (written > count)
        check.Warn(Where("global", countKey), std::to_string(written) + " is more than the program reads: only " +
                                                  std::to_string(count) + " sections count");
    return count;
}

// Numbered sections the counts name; an absent one reads as defaults.
void CheckNumbered(CheckContext& check, const char* format, const char* countKey) {
    // The loop below runs to the limited count, so sections beyond what the program reads are
    // neither looked for nor checked.
    int count = CheckedCount(check, countKey);
    // Absent sections in a row are one finding: a count too high by
    // thousands is one mistake.
    int firstAbsent = 0;
    // Closes the current run of absent sections, with `last` as its final number, and does nothing
    // when no run is open. With a count of 5 and only sections 1 and 4 present, reaching 4 reports
    // 2 up to 3 ("2 in all"), and the call after the loop reports 5 alone.
    auto reportAbsent = [&](int last) {
        if (!firstAbsent) return;
        const std::string from = Numbered(format, firstAbsent);
        const std::string said = std::string(" though ") + countKey + " is " + std::to_string(count);
        check.Warn(Where(from), last == firstAbsent
                                    ? "absent," + said + ": its defaults apply"
                                    : "absent, and so are the sections up to [" + Numbered(format, last) + "] (" +
                                          std::to_string(last - firstAbsent + 1) + " in all)," + said +
                                          ": their defaults apply");
        // Back to 0, meaning no open run; otherwise the next section present would report the same
        // run again.
        firstAbsent = 0;
    };
    for (int n = 1; n <= count; ++n) {
        std::string section = Numbered(format, n);
        // A negative size means the section is absent. Only the first absent number is kept, as
        // the run's end is known once a present section or the end of the count is reached.
        if (check.config.GetSectionSize(section.c_str()) < 0) {
            if (!firstAbsent) firstAbsent = n;
            continue;
        }
        reportAbsent(n - 1);
        CheckFieldWidths(check, section);
    }
    // A run that reaches the last section has no present one after it to close it. With a count of
    // 0 this does nothing.
    reportAbsent(count);
}

void CheckSections(CheckContext& check) {
    for (const NumberedSection& numbered : kNumberedSections) CheckNumbered(check, numbered.format, numbered.countKey);
}

}  // namespace

// The two number checks go through check.keysAsked, so the settings must have been read through
// check.config before this is called. The widths of "global" are checked on their own here, since
// CheckSections reaches only the numbered sections.
void CheckSettingValues(CheckContext& check) {
    CheckNumbersAreDecimal(check);
    CheckNumberRanges(check);
    CheckFieldWidths(check, "global");
    CheckGlobalTexts(check);
    CheckAccountSettings(check);
    CheckSections(check);
}
