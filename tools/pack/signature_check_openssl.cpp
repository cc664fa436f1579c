#include "signature_check.h"

#include <fcntl.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "config/pe_image.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The PKCS#7 blob of the file's certificate table (behind the 8-byte
// WIN_CERTIFICATE header); empty when there is none.
std::vector<uint8_t> SignatureBlob(const std::vector<uint8_t>& file) {
    auto read = [&](size_t at, size_t bytes, uint32_t& value) {
        if (at > file.size() || file.size() - at < bytes) return false;
        value = 0;
        for (size_t i = bytes; i-- > 0;) value = value << 8 | file[at + i];
        return true;
    };
    uint32_t nt = 0, magic = 0, offset = 0, length = 0;
    if (!read(0x3C, 4, nt) || !read(size_t(nt) + 24, 2, magic)) return {};
    // The security directory, the fifth data directory entry.
    size_t entry = size_t(nt) + 24 + (magic == 0x20B ? 112 : 96) + 4 * 8;
    if (!read(entry, 4, offset) || !read(entry + 4, 4, length) || length <= 8 || offset > file.size() ||
        file.size() - offset < length)
        return {};
    return {file.begin() + offset + 8, file.begin() + offset + length};
}

struct Pkcs7Free {
    void operator()(PKCS7* p) const { PKCS7_free(p); }
};
struct SignerStackFree {
    void operator()(STACK_OF(X509) * s) const { sk_X509_free(s); }  // the certificates belong to the PKCS7
};

// A scratch file that goes with its owner.
class ScratchFile {
public:
    ScratchFile() {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pack-signature-XXXXXX";
        int fd = mkstemp(path_.data());
        if (fd < 0) throw std::runtime_error("cannot make a scratch file in " + path_);
        close(fd);
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The exit status of a program, its output (both streams) in `output`.
int Run(const std::vector<std::string>& args, const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error("cannot run " + args[0] + " to check the signature: install it (Debian's package " +
                                 args[0] + ")");
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The digest and the signature, checked by osslsigncode. Whether a client
// trusts the certificate is its system's business: the certificates the
// signature carries count as trusted here, besides the system's.
std::string VerificationProblem(const fs::path& file, PKCS7* p7) {
    ScratchFile trusted, output;
    {
        std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(trusted.Path().c_str(), "w"), std::fclose);
        if (!out) throw std::runtime_error("cannot write " + trusted.Path());
        std::string system = ReadText("/etc/ssl/certs/ca-certificates.crt");
        std::fwrite(system.data(), 1, system.size(), out.get());
        STACK_OF(X509)* certificates = p7->d.sign->cert;
        for (int i = 0; certificates && i < sk_X509_num(certificates); ++i)
            PEM_write_X509(out.get(), sk_X509_value(certificates, i));
    }
    int status = Run({"osslsigncode", "verify", "-CAfile", trusted.Path(), "-ignore-crl", "-ignore-cdp", "-in",
                      file.string()},
                     output.Path());
    if (status == 0) return "";
    std::string said = ReadText(output.Path());
    if (said.find("MISMATCH") != std::string::npos)
        return "the executable was changed after it was signed (its digest no longer matches the signature)";
    return "its signature does not verify (osslsigncode verify fails)";
}

bool HasUnsignedAttribute(PKCS7_SIGNER_INFO* signer, const char* oid) {
    std::unique_ptr<ASN1_OBJECT, void (*)(ASN1_OBJECT*)> object(OBJ_txt2obj(oid, 1), ASN1_OBJECT_free);
    return object && X509at_get_attr_by_OBJ(signer->unauth_attr, object.get(), -1) >= 0;
}

}  // namespace

SignatureCheck CheckSignature(const fs::path& file, const std::vector<uint8_t>& bytes) {
    SignatureCheck check;
    if (!HasCertificateTable(bytes.data(), bytes.size())) return check;
    check.result = SignatureCheck::kDoesNotVerify;
    std::vector<uint8_t> blob = SignatureBlob(bytes);
    const unsigned char* at = blob.data();
    std::unique_ptr<PKCS7, Pkcs7Free> p7(blob.empty() ? nullptr : d2i_PKCS7(nullptr, &at, long(blob.size())));
    if (!p7 || !PKCS7_type_is_signed(p7.get()) || !p7->d.sign) {
        check.problem = "its certificate table holds no readable signature";
        return check;
    }
    std::unique_ptr<STACK_OF(X509), SignerStackFree> signers(PKCS7_get0_signers(p7.get(), nullptr, 0));
    STACK_OF(PKCS7_SIGNER_INFO)* infos = PKCS7_get_signer_info(p7.get());
    if (!signers || sk_X509_num(signers.get()) < 1 || !infos || sk_PKCS7_SIGNER_INFO_num(infos) < 1) {
        check.problem = "its signature names no signer it carries the certificate of";
        return check;
    }
    unsigned char* der = nullptr;
    int length = i2d_X509(sk_X509_value(signers.get(), 0), &der);
    if (length > 0) check.signer.assign(der, der + length);
    OPENSSL_free(der);
    // A classic countersignature (osslsigncode -t) or an RFC 3161 one (-ts).
    PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(infos, 0);
    check.timestamped =
        HasUnsignedAttribute(signer, "1.2.840.113549.1.9.6") || HasUnsignedAttribute(signer, "1.3.6.1.4.1.311.3.3.1");
    check.problem = VerificationProblem(file, p7.get());
    if (check.problem.empty()) check.result = SignatureCheck::kVerifies;
    return check;
}
