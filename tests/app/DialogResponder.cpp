/*
 * Answers the modal dialogs of the code under test from a queue that expect() fills, and records
 * each dialog's title and message. The constructor registers the hook and the destructor
 * unregisters it, so only dialogs shown while a responder lives reach Enter(), which takes the
 * front answer and returns its id as the dialog's result.
 */
#include "DialogResponder.h"

#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

namespace vantorel::testing {

DialogResponder::DialogResponder()
{
    Register();
}

DialogResponder::~DialogResponder()
{
    Unregister();
}

void DialogResponder::expect(Answer answer)
{
    m_answers.push_back(std::move(answer));
}

DialogResponder::Answer DialogResponder::reply(int id)
{
    return [id](wxDialog&) { return id; };
}

DialogResponder::Answer DialogResponder::enterText(const wxString& text)
{
    return [text](wxDialog& dialog) {
        // The reference cast throws std::bad_cast when the dialog is not a text entry dialog.
        auto& entry = dynamic_cast<wxTextEntryDialog&>(dialog);
        entry.SetValue(text);
        return static_cast<int>(wxID_OK);
    };
}

namespace {

// The message of a dialog that shows it as static text, one control per line.
wxString StaticText(const wxWindow& window)
{
    wxString text;
    for (const wxWindow* child : window.GetChildren()) {
        if (const auto* label = dynamic_cast<const wxStaticText*>(child)) {
            // Labels are joined with newlines, and child windows are searched recursively; a
            // branch with no text adds no separator, so labels "a" and "b" give "a\nb".
            text += (text.empty() ? "" : "\n") + label->GetLabelText();
        } else {
            const wxString inner = StaticText(*child);
            text += (text.empty() || inner.empty() ? "" : "\n") + inner;
        }
    }
    return text;
}

}  // namespace

int DialogResponder::Enter(wxDialog* dialog)
{
    // Whether the dialog was expected is taken before the queue is touched.
    Shown shown{dialog->GetTitle(), wxString(), !m_answers.empty()};
    if (auto* message = dynamic_cast<wxMessageDialogBase*>(dialog)) {
        shown.message = message->GetMessage();
    } else if (dynamic_cast<wxTextEntryDialog*>(dialog) != nullptr) {
        shown.message = StaticText(*dialog);
    }
    m_shown.push_back(shown);
    if (m_answers.empty()) {
        // An unexpected dialog gets Cancel.
        return wxID_CANCEL;
    }
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer(*dialog);
}

void DialogResponder::Exit(wxDialog*) {}

}  // namespace vantorel::testing
