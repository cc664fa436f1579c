/*
 * Reads an executable's Authenticode signature with OpenSSL and has osslsigncode verify it. One
 * reader takes the PKCS#7 blob out of the certificate table and finds the signer and the
 * timestamp, and both public functions build on it. The listing function stops there, while the
 * check goes on to run the external program on the file itself. The signer's certificate is
 * borrowed from the parsed PKCS#7 object, so the two travel together in one struct.
 */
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

// The child process gets this program's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The PKCS#7 blob of the file's certificate table (behind the 8-byte
// WIN_CERTIFICATE header); empty when there is none.
std::vector<uint8_t> SignatureBlob(const uint8_t* file, size_t size) {
    CertificateTableSpan table = FindCertificateTable(file, size);
    // A table of 8 bytes or fewer is a bare header at most, and is treated like a missing one.
    if (table.length <= 8) return {};
    return {file + table.offset + 8, file + table.offset + table.length};
}

// Lets unique_ptr release OpenSSL's object through its own free function.
struct Pkcs7Free {
    void operator()(PKCS7* p) const { PKCS7_free(p); }
};
struct SignerStackFree {
    void operator()(STACK_OF(X509) * s) const { sk_X509_free(s); }  // the certificates belong to the PKCS7
};

// A scratch file that goes with its owner.
class ScratchFile {
public:
    // mkstemp replaces the X's in `path_` with a unique name and creates the file, so afterwards
    // `path_` is the real name. The descriptor is closed at once because the users open the file
    // by name.
    ScratchFile() {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pack-signature-XXXXXX";
        int fd = mkstemp(path_.data());
        if (fd < 0) throw std::runtime_error("cannot make a scratch file in " + path_);
        close(fd);
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    // A copy would remove the same file a second time, or while the other owner still uses it.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// The exit status of a program, its output (both streams) in `output`.
int Run(const std::vector<std::string>& args, const std::string& output) {
    // The pointers lead into the strings of `args`, which live until the call returns. The list
    // has to end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is opened first and then duplicated to standard error, so both streams share
    // one file and one position. There is no O_CREAT, so `output` must exist already, as a scratch
    // file does.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // Looks the program up in PATH and returns an error number, zero for success, instead of
    // setting errno.
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error("cannot run " + args[0] + " to check the signature: install it (Debian's package " +
                                 args[0] + ")");
    int status = 0;
    // A signal can interrupt the wait, so it is repeated.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A child ended by a signal has no exit status; 128 stands in, which callers see as a failure
    // because it is not 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// A file that cannot be opened gives an empty text. For the system's certificate bundle this means
// that just the signature's own certificates are written to the trusted list.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The digest and the signature, checked by osslsigncode. Whether a client
// trusts the certificate is its system's business: the certificates the
// signature carries count as trusted here, besides the system's.
std::string VerificationProblem(const fs::path& file, PKCS7* p7) {
    // Returns an empty string when the signature verifies and the reason otherwise. `p7` must have
    // passed the reader's tests, since its signed data is used here without another look.
    ScratchFile trusted, output;
    {
        // The block closes the file, and so writes out its buffer, before osslsigncode opens it by
        // name.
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
    // The exit status says that verification failed but not why; the program's output is searched
    // to tell a changed executable from other failures.
    if (said.find("MISMATCH") != std::string::npos)
        return "the executable was changed after it was signed (its digest no longer matches the signature)";
    return "its signature does not verify (osslsigncode verify fails)";
}

bool HasUnsignedAttribute(PKCS7_SIGNER_INFO* signer, const char* oid) {
    // The 1 accepts dotted numbers alone, not names.
    std::unique_ptr<ASN1_OBJECT, void (*)(ASN1_OBJECT*)> object(OBJ_txt2obj(oid, 1), ASN1_OBJECT_free);
    // The search starts before the first attribute (-1) and gives an index, so 0 is a hit and a
    // negative result means not found.
    return object && X509at_get_attr_by_OBJ(signer->unauth_attr, object.get(), -1) >= 0;
}

// A signature as OpenSSL reads it: its first signer's certificate and
// whether a timestamp countersigns it.
struct ReadSignature {
    // Owns the certificate that `signer` points to: keep the struct for as long as `signer` is
    // used.
    std::unique_ptr<PKCS7, Pkcs7Free> p7;
    X509* signer = nullptr;  // belongs to p7
    bool timestamped = false;
    std::string problem;  // why it cannot be read
};

// On failure `signer` stays null and `problem` says why; callers test `signer` to tell the two
// outcomes apart.
ReadSignature Read(const uint8_t* file, size_t size) {
    ReadSignature read;
    std::vector<uint8_t> blob = SignatureBlob(file, size);
    const unsigned char* at = blob.data();
    // d2i_PKCS7 moves the pointer it is given, so it gets `at` and not the vector's own pointer.
    // An empty blob is not parsed at all.
    read.p7.reset(blob.empty() ? nullptr : d2i_PKCS7(nullptr, &at, long(blob.size())));
    if (!read.p7 || !PKCS7_type_is_signed(read.p7.get()) || !read.p7->d.sign) {
        read.problem = "its certificate table holds no readable signature";
        return read;
    }
    // With no extra certificates passed in (nullptr), the signer has to be among those the
    // signature carries. The stack is new and is freed here, while the certificates in it stay
    // with `p7`.
    std::unique_ptr<STACK_OF(X509), SignerStackFree> signers(PKCS7_get0_signers(read.p7.get(), nullptr, 0));
    STACK_OF(PKCS7_SIGNER_INFO)* infos = PKCS7_get_signer_info(read.p7.get());
    if (!signers || sk_X509_num(signers.get()) < 1 || !infos || sk_PKCS7_SIGNER_INFO_num(infos) < 1) {
        read.problem = "its signature names no signer it carries the certificate of";
        return read;
    }
    read.signer = sk_X509_value(signers.get(), 0);
    // A classic countersignature (osslsigncode -t) or an RFC 3161 one (-ts).
    PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(infos, 0);
    // Either attribute is enough. It is looked up among the unsigned ones because a
    // countersignature is added after the signature was made.
    read.timestamped =
        HasUnsignedAttribute(signer, "1.2.840.113549.1.9.6") || HasUnsignedAttribute(signer, "1.3.6.1.4.1.311.3.3.1");
    return read;
}

// The common name of a certificate's subject, in UTF-8.
std::string CommonName(X509* certificate) {
    X509_NAME* subject = X509_get_subject_name(certificate);
    // Starting at -1 finds the first common name; a subject with several is known by that one.
    int at = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
    ASN1_STRING* text = at >= 0 ? X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)) : nullptr;
    unsigned char* utf8 = nullptr;
    // OpenSSL allocates the UTF-8 buffer, which is copied into the string and then freed. Without
    // a common name the pointer stays null, which OPENSSL_free accepts.
    int length = text ? ASN1_STRING_to_UTF8(&utf8, text) : -1;
    std::string name = length > 0 ? std::string(reinterpret_cast<char*>(utf8), size_t(length)) : std::string();
    OPENSSL_free(utf8);
    return name;
}

}  // namespace

SignatureFacts ReadSignatureFacts(const uint8_t* file, size_t size) {
    SignatureFacts facts;
    // Set from the table alone: a file whose signature cannot be read is still reported as signed,
    // with an empty signer and no timestamp.
    facts.isSigned = HasCertificateTable(file, size);
    if (!facts.isSigned) return facts;
    ReadSignature read = Read(file, size);
    if (read.signer) facts.signer = CommonName(read.signer);
    facts.timestamped = read.timestamped;
    return facts;
}

// `file` and `bytes` must be the same executable: the signer and timestamp are read from `bytes`,
// while osslsigncode opens `file`.
SignatureCheck CheckSignature(const fs::path& file, const std::vector<uint8_t>& bytes) {
    SignatureCheck check;
    if (!HasCertificateTable(bytes.data(), bytes.size())) return check;
    // From here on the result is a failure until the last step clears it, so an early return
    // cannot report success.
    check.result = SignatureCheck::kDoesNotVerify;
    ReadSignature read = Read(bytes.data(), bytes.size());
    if (!read.signer) {
        check.problem = read.problem;
        return check;
    }
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_X509 allocates the buffer itself, and it has to be freed here
    // after the copy.
    int length = i2d_X509(read.signer, &der);
    if (length > 0) check.signer.assign(der, der + length);
    OPENSSL_free(der);
    check.timestamped = read.timestamped;
    // The signer and the timestamp are filled in by now, so they are available even when
    // verification fails.
    check.problem = VerificationProblem(file, read.p7.get());
    if (check.problem.empty()) check.result = SignatureCheck::kVerifies;
    return check;
}
