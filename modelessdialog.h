/*
 * Declares a wxWidgets dialog that is built in two steps. The default constructor leaves the
 * window uncreated, as the dynamic class system needs. Create, called directly or by the second
 * constructor, makes the window and its controls. m_text and m_closeButton point at child windows
 * the dialog owns and stay null until CreateControls runs.
 */
#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/icon.h>

class wxButton;
class wxStaticText;

// The dialog's default window id, and also the id that the destroy binding in CreateControls
// listens for.
constexpr int ID_CMODELESSDIALOG = 10000;

// A small dialog with a text and a Close button. The workflow closes it on worker events when
// one is open; nothing opens it.
class CModelessDialog : public wxDialog {
public:
    CModelessDialog();
    CModelessDialog(wxWindow* parent, wxWindowID id = ID_CMODELESSDIALOG, const wxString& caption = wxEmptyString,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_DIALOG_STYLE);
    ~CModelessDialog() override;

    bool Create(wxWindow* parent, wxWindowID id = ID_CMODELESSDIALOG, const wxString& caption = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE);
    void Init();
    void CreateControls();

    void OnCloseWindow(wxCloseEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);
    void OnCloseClick(wxCommandEvent& event);

    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips();

    wxStaticText* m_text;
    wxButton* m_closeButton;

private:
    wxDECLARE_DYNAMIC_CLASS(CModelessDialog);
    wxDECLARE_EVENT_TABLE();
};
