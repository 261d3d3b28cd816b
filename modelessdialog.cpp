/*
 * Builds a dialog that stacks a wrapped text, a horizontal rule and a Close button in one vertical
 * sizer. It uses wxWidgets two-step creation: each constructor first calls Init to null the
 * control pointers, and Create then makes the native window, fills it through CreateControls, fits
 * it to the sizer and centres it. The close, destroy and Close-button handlers only skip their
 * events, so wxDialog's own handling decides what follows.
 */
#include "modelessdialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CModelessDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CModelessDialog, wxDialog)
    EVT_CLOSE(CModelessDialog::OnCloseWindow)
    EVT_WINDOW_DESTROY(CModelessDialog::OnDestroy)
    EVT_BUTTON(wxID_CLOSE, CModelessDialog::OnCloseClick)
wxEND_EVENT_TABLE()

CModelessDialog::CModelessDialog()
{
    Init();
}

CModelessDialog::CModelessDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

CModelessDialog::~CModelessDialog() = default;

bool CModelessDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    // Set before the native window exists, so command events from the dialog's controls stop at
    // the dialog instead of travelling on to its parent.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
    CreateControls();
    if (GetSizer()) {
        GetSizer()->SetSizeHints(this);
    }
    Centre();
    return true;
}

void CModelessDialog::Init()
{
    m_text = nullptr;
    m_closeButton = nullptr;
}

void CModelessDialog::CreateControls()
{
    // Controls and sizers belong to the dialog.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    m_text = new wxStaticText(this, wxID_STATIC, _("Static text"));
    m_text->Wrap(350);
    sizer->Add(m_text, wxSizerFlags(1).Expand().Border(wxALL, 5));
    // A 400 by 2 spacer holds the dialog at least 400 pixels wide, so the text, wrapped at 350,
    // fits inside it with its borders.
    sizer->Add(400, 2, wxSizerFlags(0).CenterHorizontal().Border(wxALL, 5));
    sizer->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
               wxSizerFlags(0).Expand().Border(wxALL, 5));
    m_closeButton = new wxButton(this, wxID_CLOSE, _("&Close"));
    sizer->Add(m_closeButton, wxSizerFlags(0).CenterHorizontal().Border(wxALL, 5));
    Bind(wxEVT_DESTROY, &CModelessDialog::OnDestroy, this, 10000);
}

void CModelessDialog::OnCloseWindow(wxCloseEvent& event)
{
    event.Skip();
}

void CModelessDialog::OnDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
}

void CModelessDialog::OnCloseClick(wxCommandEvent& event)
{
    event.Skip();
}

wxBitmap CModelessDialog::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon CModelessDialog::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

bool CModelessDialog::ShowToolTips()
{
    return true;
}
