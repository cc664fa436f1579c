#include "package_facts.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "config/pe_image.h"

namespace {

uint32_t Little(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

// One DER element: its tag and its content, within the bytes given.
struct Der {
    uint8_t tag = 0;
    const uint8_t* content = nullptr;
    size_t length = 0;
    const uint8_t* end = nullptr;  // the byte after the element
};

std::optional<Der> ReadDer(const uint8_t* at, const uint8_t* limit) {
    if (limit - at < 2) return std::nullopt;
    Der der;
    der.tag = at[0];
    size_t length = at[1];
    const uint8_t* content = at + 2;
    if (length & 0x80) {
        size_t count = length & 0x7F;
        if (count == 0 || count > 4 || size_t(limit - content) < count) return std::nullopt;
        length = 0;
        for (size_t i = 0; i < count; ++i) length = length << 8 | content[i];
        content += count;
    }
    if (size_t(limit - content) < length) return std::nullopt;
    der.content = content;
    der.length = length;
    der.end = content + length;
    return der;
}

// The elements inside a constructed element.
std::vector<Der> Children(const Der& parent) {
    std::vector<Der> children;
    for (const uint8_t* at = parent.content; at < parent.end;) {
        std::optional<Der> child = ReadDer(at, parent.end);
        if (!child) break;
        children.push_back(*child);
        at = child->end;
    }
    return children;
}

bool Holds(const Der& der, const std::vector<uint8_t>& pattern) {
    return std::search(der.content, der.end, pattern.begin(), pattern.end()) != der.end;
}

bool SameBytes(const Der& a, const Der& b) { return a.length == b.length && std::equal(a.content, a.end, b.content); }

// The common name (2.5.4.3) of a Name.
std::string CommonName(const Der& name) {
    for (const Der& set : Children(name))
        for (const Der& pair : Children(set)) {
            std::vector<Der> parts = Children(pair);
            static const uint8_t kCommonName[] = {0x55, 0x04, 0x03};
            if (parts.size() == 2 && parts[0].tag == 0x06 && parts[0].length == 3 &&
                std::equal(parts[0].content, parts[0].end, kCommonName))
                return std::string(parts[1].content, parts[1].end);
        }
    return "";
}

// The signer and timestamp of a PKCS#7 SignedData in a WIN_CERTIFICATE.
void ReadSignature(const uint8_t* der, size_t size, PackageFacts& facts) {
    std::optional<Der> contentInfo = ReadDer(der, der + size);
    if (!contentInfo) return;
    std::vector<Der> info = Children(*contentInfo);
    if (info.size() < 2) return;
    std::vector<Der> explicitSigned = Children(info[1]);
    if (explicitSigned.empty()) return;
    std::vector<Der> signedData = Children(explicitSigned[0]);
    const Der* certificates = nullptr;
    const Der* signerInfos = nullptr;
    for (const Der& part : signedData) {
        if (part.tag == 0xA0) certificates = &part;
        if (part.tag == 0x31) signerInfos = &part;  // the last SET: digest algorithms come first
    }
    if (!signerInfos) return;
    std::vector<Der> signers = Children(*signerInfos);
    if (signers.empty()) return;
    std::vector<Der> signer = Children(signers[0]);
    if (signer.size() < 2) return;
    std::vector<Der> issuerAndSerial = Children(signer[1]);
    // Countersignature (1.2.840.113549.1.9.6) or RFC 3161 token (1.3.6.1.4.1.311.3.3.1).
    static const std::vector<uint8_t> kCounterSignature = {0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x06};
    static const std::vector<uint8_t> kTimestampToken = {0x06, 0x0A, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x03, 0x03, 0x01};
    for (const Der& part : signer)
        if (part.tag == 0xA1 && (Holds(part, kCounterSignature) || Holds(part, kTimestampToken))) facts.timestamped = true;
    if (!certificates || issuerAndSerial.size() != 2) return;
    for (const Der& certificate : Children(*certificates)) {
        std::vector<Der> outer = Children(certificate);
        if (outer.empty()) continue;
        std::vector<Der> tbs = Children(outer[0]);
        size_t at = !tbs.empty() && tbs[0].tag == 0xA0 ? 1 : 0;  // the version is optional
        if (tbs.size() < at + 5) continue;
        if (SameBytes(tbs[at], issuerAndSerial[1]) && SameBytes(tbs[at + 2], issuerAndSerial[0])) {
            facts.signer = CommonName(tbs[at + 4]);
            return;
        }
    }
}

}  // namespace

PackageFacts ReadPackageFacts(const uint8_t* file, size_t size) {
    PackageFacts facts;
    if (size < 0x40) return facts;
    uint32_t header = Little(file + 0x3C, 4);
    if (header > size || size - header < 24) return facts;
    uint32_t machine = Little(file + header + 4, 2);
    facts.machine = machine == 0x14C ? "i686" : machine == 0x8664 ? "x86_64" : "machine " + std::to_string(machine);
    facts.isSigned = HasCertificateTable(file, size);
    if (!facts.isSigned) return facts;
    // The security directory (the fifth) of the optional header.
    size_t optional = size_t(header) + 24;
    if (size - optional < 2) return facts;
    uint32_t magic = Little(file + optional, 2);
    size_t directory = optional + (magic == 0x20B ? 112 : 96) + 4 * 8;
    if (size < 8 || directory > size - 8) return facts;
    uint32_t offset = Little(file + directory, 4), length = Little(file + directory + 4, 4);
    if (offset > size || length > size - offset || length < 8) return facts;
    // WIN_CERTIFICATE: length, revision, type, then the PKCS#7 bytes.
    ReadSignature(file + offset + 8, length - 8, facts);
    return facts;
}
