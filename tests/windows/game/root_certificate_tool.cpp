// Adds a certificate to, or removes it from, the current user's trusted
// roots of the Wine prefix it runs in. The https lookup test runs it as a
// process of its own: a process reads the trusted roots once, when it
// first checks a certificate.
//     root_certificate_tool add|remove <certificate.der>
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    FILE* file = std::fopen(argv[2], "rb");
    if (!file) return 3;
    std::vector<BYTE> der(16384);
    size_t size = std::fread(der.data(), 1, der.size(), file);
    std::fclose(file);
    HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!root) return 4;
    bool done = false;
    if (std::strcmp(argv[1], "add") == 0) {
        done = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), DWORD(size),
                                                CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
    } else {
        PCCERT_CONTEXT wanted = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), DWORD(size));
        PCCERT_CONTEXT found = wanted ? CertFindCertificateInStore(root, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING,
                                                                   wanted, nullptr)
                                      : nullptr;
        done = found && CertDeleteCertificateFromStore(found);
        if (wanted) CertFreeCertificateContext(wanted);
    }
    CertCloseStore(root, 0);
    return done ? 0 : 1;
}
