#include "signature_check.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <memory>

#include "config/pe_image.h"
#include "platform/signature_win.h"

namespace fs = std::filesystem;

namespace {

struct MessageClose {
    void operator()(void* message) const { CryptMsgClose(message); }
};

// A classic countersignature (osslsigncode -t) or an RFC 3161 one (-ts)
// among the unsigned attributes of the first signer.
bool IsTimestamped(const fs::path& file) {
    HCRYPTMSG raw = nullptr;
    if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, file.wstring().c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                          CERT_QUERY_FORMAT_FLAG_BINARY, 0, nullptr, nullptr, nullptr, nullptr, &raw, nullptr))
        return false;
    std::unique_ptr<void, MessageClose> message(raw);
    DWORD size = 0;
    if (!CryptMsgGetParam(raw, CMSG_SIGNER_UNAUTH_ATTR_PARAM, 0, nullptr, &size) || size == 0) return false;
    std::vector<BYTE> buffer(size);
    if (!CryptMsgGetParam(raw, CMSG_SIGNER_UNAUTH_ATTR_PARAM, 0, buffer.data(), &size)) return false;
    const auto* attributes = reinterpret_cast<const CRYPT_ATTRIBUTES*>(buffer.data());
    for (DWORD i = 0; i < attributes->cAttr; ++i) {
        const char* oid = attributes->rgAttr[i].pszObjId;
        if (oid && (std::strcmp(oid, "1.2.840.113549.1.9.6") == 0 || std::strcmp(oid, "1.3.6.1.4.1.311.3.3.1") == 0))
            return true;
    }
    return false;
}

}  // namespace

SignatureCheck CheckSignature(const fs::path& file, const std::vector<uint8_t>& bytes) {
    SignatureCheck check;
    if (!HasCertificateTable(bytes.data(), bytes.size())) return check;
    // The very check the clients make of a download.
    std::vector<BYTE> signer = VerifiedSignerCertificate(file.u8string());
    if (signer.empty()) {
        check.result = SignatureCheck::kDoesNotVerify;
        check.problem = "its signature does not verify (the system's verifier refuses it: changed after signing, "
                        "damaged, or its certificate is not trusted here)";
        return check;
    }
    check.result = SignatureCheck::kVerifies;
    check.signer.assign(signer.begin(), signer.end());
    check.timestamped = IsTimestamped(file);
    return check;
}
