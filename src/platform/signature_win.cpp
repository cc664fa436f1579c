/*
 * Has WinVerifyTrust check a file's signature, then copies the signer's encoded certificate out of
 * the state that call leaves behind. Two signers are compared by those bytes, and an empty result
 * stands for no verified signer.
 */
#include "platform/signature_win.h"

#include <softpub.h>
#include <wintrust.h>

#include "platform/text.h"

std::vector<BYTE> VerifiedSignerCertificate(const std::string& path, HANDLE fileHandle) {
    std::wstring widePath = WideFromUtf8(path.c_str());
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = widePath.c_str();
    file.hFile = fileHandle;
    WINTRUST_DATA trust{};
    trust.cbStruct = sizeof trust;
    trust.dwUIChoice = WTD_UI_NONE;
    trust.fdwRevocationChecks = WTD_REVOKE_NONE;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &file;
    // Keep the verifier's state so the signer can be read from it.
    trust.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);

    std::vector<BYTE> certificate;
    if (WinVerifyTrust(noWindow, &action, &trust) == ERROR_SUCCESS) {
        CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(trust.hWVTStateData);
        CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        if (signer && signer->csCertChain > 0 && signer->pasCertChain && signer->pasCertChain[0].pCert) {
            PCCERT_CONTEXT leaf = signer->pasCertChain[0].pCert;
            // The certificate belongs to the verifier's state, so its bytes are copied before that
            // state is closed below.
            certificate.assign(leaf->pbCertEncoded, leaf->pbCertEncoded + leaf->cbCertEncoded);
        }
    }
    // The closing call runs after a failed check too, as the verify call may have left state in
    // either case.
    trust.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(noWindow, &action, &trust);
    return certificate;
}

bool SignedBySameCertificate(const std::string& file, const std::string& reference, HANDLE fileHandle) {
    std::vector<BYTE> signer = VerifiedSignerCertificate(file, fileHandle);
    // Two unsigned files would both give empty results and compare equal, so an empty signer is
    // refused first.
    return !signer.empty() && signer == VerifiedSignerCertificate(reference);
}
