#include "signature_check.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <iterator>
#include <memory>

#include "config/pe_image.h"
#include "platform/signature_win.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

struct MessageClose {
    void operator()(void* message) const { CryptMsgClose(message); }
};
struct StoreClose {
    void operator()(void* store) const { CertCloseStore(store, 0); }
};
struct CertificateFree {
    void operator()(const CERT_CONTEXT* certificate) const { CertFreeCertificateContext(certificate); }
};
using Message = std::unique_ptr<void, MessageClose>;

// The PKCS#7 signature of the file's certificate table (behind the 8-byte
// WIN_CERTIFICATE header), decoded by the system; null when it has none
// or it does not decode.
Message OpenSignature(const uint8_t* file, size_t size) {
    CertificateTableSpan table = FindCertificateTable(file, size);
    if (table.length <= 8) return nullptr;
    Message message(CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr));
    if (!message || !CryptMsgUpdate(message.get(), file + table.offset + 8, DWORD(table.length - 8), TRUE))
        return nullptr;
    return message;
}

// A parameter of the first signer, in a buffer of its size.
std::vector<BYTE> SignerParameter(void* message, DWORD parameter) {
    DWORD size = 0;
    if (!CryptMsgGetParam(message, parameter, 0, nullptr, &size) || size == 0) return {};
    std::vector<BYTE> buffer(size);
    if (!CryptMsgGetParam(message, parameter, 0, buffer.data(), &size)) return {};
    return buffer;
}

// A classic countersignature (osslsigncode -t) or an RFC 3161 one (-ts)
// among the unsigned attributes of the first signer.
bool IsTimestamped(void* message) {
    std::vector<BYTE> buffer = SignerParameter(message, CMSG_SIGNER_UNAUTH_ATTR_PARAM);
    if (buffer.empty()) return false;
    const auto* attributes = reinterpret_cast<const CRYPT_ATTRIBUTES*>(buffer.data());
    for (DWORD i = 0; i < attributes->cAttr; ++i) {
        const char* oid = attributes->rgAttr[i].pszObjId;
        if (oid && (std::strcmp(oid, szOID_RSA_counterSign) == 0 || std::strcmp(oid, "1.3.6.1.4.1.311.3.3.1") == 0))
            return true;
    }
    return false;
}

// The common name of the first signer's certificate, among those the
// signature carries, in UTF-8.
std::string SignerName(void* message) {
    std::vector<BYTE> info = SignerParameter(message, CMSG_SIGNER_CERT_INFO_PARAM);
    if (info.empty()) return "";
    std::unique_ptr<void, StoreClose> store(CertOpenStore(CERT_STORE_PROV_MSG, kEncoding, 0, 0, message));
    if (!store) return "";
    std::unique_ptr<const CERT_CONTEXT, CertificateFree> signer(
        CertGetSubjectCertificateFromStore(store.get(), kEncoding, reinterpret_cast<CERT_INFO*>(info.data())));
    if (!signer) return "";
    wchar_t name[256] = {};
    DWORD length = CertGetNameStringW(signer.get(), CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(szOID_COMMON_NAME),
                                      name, DWORD(std::size(name)));
    return length > 1 ? Utf8FromWide(name) : "";
}

}  // namespace

SignatureFacts ReadSignatureFacts(const uint8_t* file, size_t size) {
    SignatureFacts facts;
    facts.isSigned = HasCertificateTable(file, size);
    if (!facts.isSigned) return facts;
    Message message = OpenSignature(file, size);
    if (!message) return facts;
    facts.signer = SignerName(message.get());
    facts.timestamped = IsTimestamped(message.get());
    return facts;
}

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
    Message message = OpenSignature(bytes.data(), bytes.size());
    check.timestamped = message && IsTimestamped(message.get());
    return check;
}
