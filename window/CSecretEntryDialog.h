#pragma once

#include "SecretBuffer.h"

#include <wx/textdlg.h>

// The toolkit's password dialog, whose entered text leaves it only as a SecretBuffer.
class CSecretEntryDialog : public wxPasswordEntryDialog {
public:
    CSecretEntryDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style);

    // The entered text as UTF-8. The dialog's own copy is wiped on the way, so a second call
    // gives an empty buffer; the entry field's text is wiped by the toolkit with the dialog.
    SecretBuffer TakeValue();

private:
    void OnCharHook(wxKeyEvent& event);
};
