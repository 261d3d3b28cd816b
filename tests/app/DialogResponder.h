#pragma once

#include <wx/modalhook.h>
#include <wx/string.h>

#include <deque>
#include <functional>
#include <vector>

namespace vantorel::testing {

// Answers the modal dialogs of the code under test in place of a person, in order, and
// records each one. A dialog nobody expected is answered with Cancel and recorded as such.
class DialogResponder : public wxModalDialogHook {
public:
    using Answer = std::function<int(wxDialog&)>;

    struct Shown {
        wxString title;
        wxString message;  // message and text-entry dialogs only
        bool expected;
    };

    DialogResponder();
    ~DialogResponder() override;

    void expect(Answer answer);
    const std::vector<Shown>& shown() const { return m_shown; }
    size_t pending() const { return m_answers.size(); }

    static Answer reply(int id);
    static Answer enterText(const wxString& text);

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::deque<Answer> m_answers;
    std::vector<Shown> m_shown;
};

}  // namespace vantorel::testing
