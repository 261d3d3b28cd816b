#include "CSecretEntryDialog.h"

#include <wx/strconv.h>

// The wipe below writes into the string's own wide characters.
static_assert(wxUSE_UNICODE_WCHAR, "the toolkit's strings must hold wide characters");

namespace {

// UTF-8 of the text straight into the secret's storage, with no converted copy in between.
SecretBuffer Utf8Secret(const wxString& text)
{
    const wxMBConv& utf8 = wxConvUTF8;
    const size_t length = utf8.FromWChar(nullptr, 0, text.wc_str(), text.length());
    if (length == wxCONV_FAILED || length == 0) {
        return SecretBuffer();
    }
    SecretBuffer secret(length);
    if (utf8.FromWChar(reinterpret_cast<char*>(secret.data()), secret.size(), text.wc_str(), text.length()) != length) {
        return SecretBuffer();
    }
    return secret;
}

// Overwrites the characters of a string over its whole capacity and empties it.
void WipeText(wxString& text)
{
    // Growing within the capacity keeps the storage where it is.
    text.resize(text.capacity());
    wipeMemory(const_cast<wchar_t*>(text.wc_str()), text.length() * sizeof(wchar_t));
    text.clear();
}

}  // namespace

CSecretEntryDialog::CSecretEntryDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style)
    : wxPasswordEntryDialog(parent, message, caption, wxEmptyString, style)
{
    Bind(wxEVT_CHAR_HOOK, &CSecretEntryDialog::OnCharHook, this);
}

void CSecretEntryDialog::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // On Enter GTK shows the default button pressed for a quarter of a second before it acts:
    // Enter answers at once instead, the same way as a click on OK.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && event.GetModifiers() == wxMOD_NONE &&
        EmulateButtonClickIfPresent(wxID_OK)) {
        return;
    }
    event.Skip();
}

SecretBuffer CSecretEntryDialog::TakeValue()
{
    SecretBuffer secret = Utf8Secret(m_value);
    WipeText(m_value);
    return secret;
}
