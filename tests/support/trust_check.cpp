// Asks Windows' own signature check, WinVerifyTrust (what the UAC prompt's "verified publisher"
// and AppLocker's publisher rules rest on), whether each file's Authenticode signature is
// trusted, with the given root certificate added to the current user's root store for the run
// and taken out again at its end.
//   trust_check <root.cer> <file>...   prints "<file>: trusted" or "<file>: untrusted 0x<code>"
//                                      for each file; exits 0 when every file is trusted, 1 when
//                                      any is not, 2 when the root cannot be added.
// The names are taken from the wide command line, so any name reaches it whole.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<BYTE> FileBytes(const wchar_t* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LONG VerifyTrust(const wchar_t* path) {
    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = path;
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    // The test root has no revocation list to fetch; the signature and chain are what is asked.
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return status;
}

}  // namespace

int main() {
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr || count < 3) {
        std::fputs("usage: trust_check <root.cer> <file>...\n", stderr);
        return 2;
    }
    const std::vector<BYTE> root = FileBytes(arguments[1]);
    const HCERTSTORE store =
        ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    PCCERT_CONTEXT added = nullptr;
    if (store == nullptr || root.empty() ||
        !::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, root.data(),
                                            static_cast<DWORD>(root.size()),
                                            CERT_STORE_ADD_REPLACE_EXISTING, &added)) {
        std::printf("cannot add the root certificate: error %lu\n", ::GetLastError());
        return 2;
    }
    int result = 0;
    for (int i = 2; i < count; ++i) {
        const LONG status = VerifyTrust(arguments[i]);
        if (status == ERROR_SUCCESS) {
            std::printf("%ls: trusted\n", arguments[i]);
        } else {
            std::printf("%ls: untrusted 0x%08lX\n", arguments[i],
                        static_cast<unsigned long>(status));
            result = 1;
        }
    }
    ::CertDeleteCertificateFromStore(added);
    ::CertCloseStore(store, 0);
    return result;
}
