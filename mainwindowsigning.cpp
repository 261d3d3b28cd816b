// The end of a run on the GUI thread: PIN entry, signing on the token and upload.
#include "mainwindow.h"

#include "CSecretEntryDialog.h"
#include "ControlCharacters.h"
#include "FinalizeGuard.h"
#include "SessionGuard.h"
#include "StringWipeGuard.h"
#include "Utf8Text.h"
#include "cryptoutils.h"
#include "msg_exception.h"
#include "vantorelsignerapp.h"
#include "vokt.h"

#include <wx/gauge.h>
#include <wx/html/htmlwin.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <exception>

namespace {

constexpr size_t SIGNATURE_CAPACITY = 4096;
// r and s of 32 bytes each: the token's P-256 signing key.
constexpr size_t RAW_SIGNATURE_LENGTH = 64;
constexpr unsigned long MAX_KEYS = 64;
const char* const SIGNING_KEY_LABEL = "vantorel";

msg_exception CodedFailure(const wxString& format, CK_RV rv)
{
    return msg_exception(ToUtf8(wxString::Format(format, static_cast<unsigned>(rv))));
}

}  // namespace

void CMainWindow::OnDocumentReady()
{
    AppendToPane(_("Document ready."));
    m_gauge->SetValue(0);
    ShowWhatIsSigned();

    unsigned long slot = 0;
    for (;;) {
        // GetPIN makes each PIN in this very string (never in a temporary that is moved on), and
        // the guard wipes it over its whole capacity when the pass ends.
        std::string pin = GetPIN(this, slot);
        const StringWipeGuard wipePin(pin);
        if (!pin.empty()) {
            try {
                std::vector<unsigned char> signature(SIGNATURE_CAPACITY, 0);
                AppendToPane(_("Signing."));
                Sign(pin, slot, signature);
                AppendToPane(_("Uploading signature."));
                m_api.UploadDocumentSignature(m_token, signature);
                AppendToPane(_("Done."));
            } catch (const std::exception& error) {
                ShowError(this, wxString::FromUTF8(error.what()));
            }
            break;
        }
        // A locked PIN stays locked: asking again would only repeat the refusal.
        if (m_pinLocked ||
            wxMessageBox(_("Do you want to try again?"), _("Retry"), wxYES_NO | wxCENTRE, this) != wxYES) {
            break;
        }
    }
    m_statusText->SetLabel(wxEmptyString);
    EndRun();
}

std::string CMainWindow::GetPIN(wxWindow* parent, unsigned long& slot)
{
    m_pinLocked = false;
    SecretBuffer pin;
    {
        CSecretEntryDialog dialog(parent, PinPrompt(), _("PIN required"), wxOK | wxCANCEL | wxCENTRE);
        if (dialog.ShowModal() != wxID_OK) {
            return std::string();
        }
        pin = dialog.TakeValue();
    }

    wxString failure;
    if (g_ptr == nullptr) {
        failure = _("Failed to initialize vokt library.");
    } else {
        // Finalised on return even when the initialisation fails.
        const FinalizeGuard library = FinalizeGuard::initializeAlwaysFinalizing();
        CK_RV rv = library.initResult();
        if (rv != CKR_OK) {
            wxLogError("C_Initialize failed: 0x%lx", rv);
            failure = _("Failed to initialize vokt library.");
        } else {
            CCryptoUtils crypto(&wxGetApp());
            unsigned long tokenCount = 0;
            if ((rv = crypto.rvFindSingleTokenSlot(slot, tokenCount)) != CKR_OK) {
                wxLogError("C_GetSlotList failed: 0x%lx", rv);
                failure = _("Failed to find Tessik devices.");
            } else if (tokenCount == 0) {
                failure = _("No Tessik devices found - please insert one and try again.");
            } else {
                ManagedSession session;
                SessionGuard closeSession(session);
                std::string error;
                rv = crypto.rvGetLoggedInSession(session, error, slot, pin, CKU_USER, CKF_SERIAL_SESSION);
                if (rv != CKR_OK) {
                    failure = wxString::FromUTF8(error);
                    m_pinLocked = rv == CKR_PIN_LOCKED;
                }
            }
        }
    }
    if (!failure.empty()) {
        ShowError(parent, failure);
        return std::string();
    }
    // Made in place as the caller's string: the PIN's only std::string form, which the caller wipes.
    return std::string(pin.view());
}

void CMainWindow::Sign(const std::string& pin, unsigned long slot, std::vector<unsigned char>& signature)
{
    if (g_ptr == nullptr) {
        throw msg_exception(ToUtf8(_("Failed to initialize vokt library.")));
    }
    const FinalizeGuard library = FinalizeGuard::initialize();
    if (library.initResult() != CKR_OK) {
        throw CodedFailure(_("Failed to check for existing key pair, code %x"), library.initResult());
    }
    CCryptoUtils crypto(&wxGetApp());
    ManagedSession session;
    SessionGuard closeSession(session);
    std::string error;
    if (crypto.rvGetLoggedInSession(session, error, slot, pin, CKU_USER, CKF_SERIAL_SESSION) != CKR_OK) {
        throw msg_exception(error);
    }
    const CK_OBJECT_HANDLE key = GetKeyHandle(crypto, session, SIGNING_KEY_LABEL);

    CCryptoUtils::EcdsaFailure failure = CCryptoUtils::EcdsaFailure::None;
    const CK_RV rv = crypto.rvSignECDSA(session, key, *m_hash, RAW_SIGNATURE_LENGTH, signature, failure);
    switch (failure) {
    case CCryptoUtils::EcdsaFailure::None:
        break;
    case CCryptoUtils::EcdsaFailure::SignInit:
        throw CodedFailure(_("Failed to initialize signing of document, code %x"), rv);
    case CCryptoUtils::EcdsaFailure::Sign:
        throw CodedFailure(_("Failed to sign document, code %x"), rv);
    case CCryptoUtils::EcdsaFailure::RawLength:
        throw msg_exception(ToUtf8(_("Failed to sign document - invalid signature returned.")));
    case CCryptoUtils::EcdsaFailure::Encoding:
        throw msg_exception(ToUtf8(_("Failed to sign document - unable to encode signature.")));
    }
}

unsigned long CMainWindow::GetKeyHandle(CCryptoUtils& crypto, ManagedSession& session, const std::string& label)
{
    CK_OBJECT_HANDLE handles[MAX_KEYS] = {};
    unsigned long count = MAX_KEYS;
    const CK_RV rv = crypto.rvFindByLabelAndClass(session, CKO_PRIVATE_KEY, handles, &count, label);
    if (rv != CKR_OK) {
        wxLogError("rvFindByLabelAndClass failed: 0x%lx", rv);
        throw msg_exception(ToUtf8(_("Unable to perform Tessik find operation.")));
    }
    if (count > 1) {
        throw msg_exception(ToUtf8(_("Device contains multiple signing keys!")));
    }
    if (count == 0) {
        throw msg_exception(ToUtf8(_("Unable to find the signing key pair on the Tessik device.")));
    }
    return handles[0];
}

void CMainWindow::ShowError(wxWindow* parent, const wxString& message)
{
    // The message may carry a server's text (a reason phrase, a message of its own): nothing in
    // it may turn the dialog's line around or break it, while its words keep their writing.
    wxMessageBox(ControlCharacters::EscapeKeepingSequences(message), _("Error"), wxOK | wxICON_EXCLAMATION | wxCENTRE,
                 parent);
}
