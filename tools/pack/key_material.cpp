#include "key_material.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool StartsWith(const std::vector<uint8_t>& bytes, const char* text, size_t length) {
    return bytes.size() >= length && std::memcmp(bytes.data(), text, length) == 0;
}

// "-----BEGIN <LABEL>-----" anywhere: PEM keys, certificates, requests, and
// the texts tools print around them ("Bag Attributes" before the key).
bool HasPemBlock(const std::vector<uint8_t>& bytes) {
    static const char kBegin[] = "-----BEGIN ";
    const size_t beginLength = sizeof kBegin - 1;
    auto at = bytes.begin();
    while ((at = std::search(at, bytes.end(), kBegin, kBegin + beginLength)) != bytes.end()) {
        auto label = at + std::ptrdiff_t(beginLength);
        auto end = label;
        while (end != bytes.end() && (std::isupper(*end) || std::isdigit(*end) || *end == ' ')) ++end;
        if (end != label && bytes.end() - end >= 5 && std::equal(end, end + 5, "-----")) return true;
        at = label;
    }
    return false;
}

// One DER element: its tag, and where its contents lie.
struct Element {
    uint8_t tag = 0;
    size_t contents = 0;  // offset of the contents
    size_t length = 0;
    size_t End() const { return contents + length; }
};

// The element at `at`, inside [at, end); nothing when the bytes are no
// definite-length DER element there.
std::optional<Element> ReadElement(const std::vector<uint8_t>& bytes, size_t at, size_t end) {
    if (end - at < 2 || (bytes[at] & 0x1F) == 0x1F) return std::nullopt;  // multi-byte tags: not in keys
    Element e;
    e.tag = bytes[at];
    size_t first = bytes[at + 1];
    size_t next = at + 2;
    if (first < 0x80) {
        e.length = first;
    } else {
        size_t count = first & 0x7F;
        if (count == 0 || count > 4 || end - next < count) return std::nullopt;
        for (size_t i = 0; i < count; ++i) e.length = (e.length << 8) | bytes[next + i];
        next += count;
    }
    if (end - next < e.length) return std::nullopt;
    e.contents = next;
    return e;
}

constexpr uint8_t kInteger = 0x02, kBitString = 0x03, kOctetString = 0x04, kObjectId = 0x06, kSequence = 0x30;

// The small INTEGER an element holds, or -1.
int SmallInteger(const std::vector<uint8_t>& bytes, const Element& e) {
    return e.tag == kInteger && e.length == 1 ? bytes[e.contents] : -1;
}

// A whole file that is one DER SEQUENCE of the shapes keys and certificates
// have: its outer length must be the file's, and its elements must parse.
bool IsDerKeyOrCertificate(const std::vector<uint8_t>& bytes) {
    std::optional<Element> outer = ReadElement(bytes, 0, bytes.size());
    if (!outer || outer->tag != kSequence || outer->End() != bytes.size()) return false;
    std::vector<Element> parts;
    for (size_t at = outer->contents; at < outer->End();) {
        std::optional<Element> part = ReadElement(bytes, at, outer->End());
        if (!part) return false;
        parts.push_back(*part);
        at = part->End();
    }
    auto tags = [&](std::initializer_list<uint8_t> expected) {
        if (parts.size() < expected.size()) return false;
        size_t i = 0;
        for (uint8_t tag : expected)
            if (parts[i++].tag != tag) return false;
        return true;
    };
    const int version = parts.empty() ? -1 : SmallInteger(bytes, parts[0]);
    // Certificate, certificate request, CRL: to-be-signed, algorithm, signature.
    if (parts.size() == 3 && tags({kSequence, kSequence, kBitString})) return true;
    // PKCS#8 private key (version 0, or 1 with a public key): version, algorithm, key.
    if ((version == 0 || version == 1) && tags({kInteger, kSequence, kOctetString})) return true;
    // Encrypted PKCS#8: encryption algorithm, encrypted key.
    if (parts.size() == 2 && tags({kSequence, kOctetString})) return true;
    // RSA (PKCS#1: version and eight numbers) and DSA (version and five) private keys.
    if (version == 0 && parts.size() >= 6 &&
        std::all_of(parts.begin(), parts.end(), [](const Element& e) { return e.tag == kInteger; }))
        return true;
    // EC private key (SEC1): version 1, the key, then its curve and public key.
    if (version == 1 && tags({kInteger, kOctetString})) return true;
    // PKCS#12: version 3, then the contents.
    if (version == 3 && tags({kInteger, kSequence})) return true;
    // PKCS#7 / CMS (a .p7b certificate bundle, a signature): the OID 1.2.840.113549.1.7.x, then [0].
    static const uint8_t kPkcs7[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07};
    if (parts.size() == 2 && parts[0].tag == kObjectId && parts[1].tag == 0xA0 &&
        parts[0].length == sizeof kPkcs7 + 1 &&
        std::equal(kPkcs7, kPkcs7 + sizeof kPkcs7, bytes.begin() + std::ptrdiff_t(parts[0].contents)))
        return true;
    return false;
}

// PKCS#12 as Windows writes it, with indefinite lengths: a SEQUENCE whose
// first element is the version 3.
bool IsBerPkcs12(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 8 || bytes[0] != kSequence) return false;
    size_t at = bytes[1] <= 0x80 ? 2 : 2 + (bytes[1] & 0x7F);
    return at + 3 <= bytes.size() && bytes[at] == kInteger && bytes[at + 1] == 0x01 && bytes[at + 2] == 0x03;
}

}  // namespace

bool HasKeyOrCertificateName(const std::string& name) {
    static const char* const kEndings[] = {".key",  ".pfx", ".p12", ".pkcs12", ".pem", ".crt",  ".cer",
                                           ".der",  ".spc", ".pvk", ".ppk",    ".p8",  ".pk8",  ".jks",
                                           ".jceks", ".keystore", ".snk", ".p7b", ".p7c", ".p7s"};
    const std::string lower = Lower(name);
    for (const char* ending : kEndings) {
        const size_t length = std::strlen(ending);
        if (lower.size() >= length && lower.compare(lower.size() - length, length, ending) == 0) return true;
    }
    return false;
}

bool HasKeyOrCertificateContent(const std::vector<uint8_t>& bytes) {
    if (HasPemBlock(bytes) || IsDerKeyOrCertificate(bytes) || IsBerPkcs12(bytes)) return true;
    if (StartsWith(bytes, "PuTTY-User-Key-File-", 20)) return true;                 // .ppk
    if (StartsWith(bytes, "\xFE\xED\xFE\xED", 4) || StartsWith(bytes, "\xCE\xCE\xCE\xCE", 4))
        return true;                                                                 // Java key stores
    if (StartsWith(bytes, "\x1E\xF1\xB5\xB0", 4)) return true;                       // .pvk
    // A Windows private key blob (.snk): PRIVATEKEYBLOB, version 2, then "RSA2".
    if (bytes.size() >= 12 && bytes[0] == 0x07 && bytes[1] == 0x02 && std::memcmp(bytes.data() + 8, "RSA2", 4) == 0)
        return true;
    return false;
}
