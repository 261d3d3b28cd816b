// The baseline of the start-up benchmark: the least a wxWidgets program does to show a window,
// one empty frame with the client's title.
#include <wx/app.h>
#include <wx/frame.h>

// Not in an unnamed namespace: wxIMPLEMENT_APP defines wxGetApp() for the class, unused here.
class MinimalFrameApp : public wxApp {
public:
    bool OnInit() override
    {
        // Top-level windows belong to the toolkit.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Vantorel Vaduru", wxDefaultPosition, wxSize(-1, 500));
        frame->Show(true);
        return true;
    }
};

wxIMPLEMENT_APP(MinimalFrameApp);
