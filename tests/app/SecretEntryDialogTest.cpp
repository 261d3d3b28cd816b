// Enter in the PIN dialog answers it as a click on OK does, and at once: GTK's own answer to
// Enter would show the default button pressed for a quarter of a second first.
#include "CSecretEntryDialog.h"

#include <gtest/gtest.h>

#include <wx/defs.h>
#include <wx/event.h>

#include <ostream>

namespace {

struct EnterCase {
    const char* title;
    int keyCode;
    int modifiers;
    int answer;
};

std::ostream& operator<<(std::ostream& out, const EnterCase& enterCase)
{
    return out << enterCase.title;
}

class SecretEntryDialogKey : public ::testing::TestWithParam<EnterCase> {};

TEST_P(SecretEntryDialogKey, AnswersTheDialog)
{
    const EnterCase& key = GetParam();
    CSecretEntryDialog dialog(nullptr, "Please enter the Tessik device PIN", "PIN required", wxOK | wxCANCEL);
    dialog.CallAfter([&dialog, &key] {
        dialog.SetValue("2468");
        wxKeyEvent press(wxEVT_CHAR_HOOK);
        press.m_keyCode = key.keyCode;
        press.m_shiftDown = (key.modifiers & wxMOD_SHIFT) != 0;
        press.SetEventObject(&dialog);
        dialog.ProcessWindowEvent(press);
        // A key that does not answer leaves the dialog open: nobody else will.
        if (dialog.IsModal()) {
            dialog.EndModal(wxID_CANCEL);
        }
    });

    ASSERT_EQ(dialog.ShowModal(), key.answer);
    if (key.answer == wxID_OK) {
        EXPECT_EQ(dialog.TakeValue().view(), "2468");
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, SecretEntryDialogKey,
                         ::testing::Values(EnterCase{"Return", WXK_RETURN, wxMOD_NONE, wxID_OK},
                                           EnterCase{"keypad Enter", WXK_NUMPAD_ENTER, wxMOD_NONE, wxID_OK},
                                           EnterCase{"Shift and Return", WXK_RETURN, wxMOD_SHIFT, wxID_CANCEL},
                                           EnterCase{"a digit", '5', wxMOD_NONE, wxID_CANCEL}));

}  // namespace
