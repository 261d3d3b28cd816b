#pragma once

#include <wx/string.h>
#include <wx/wfstream.h>

#include <memory>

// The data directory holds the user's log files and configuration, which tell of the user's
// signing runs and server: they are the user's alone, whatever the umask.
class PrivateFiles {
public:
    // Creates the directory (one level) with mode 0700, or takes group's and others' access
    // away from an existing one of the user's. False when it neither exists nor can be created.
    static bool PrepareDirectory(const wxString& directory);

    // Opens the file for writing, created or emptied, readable and writable by the user alone.
    // None for a file that cannot be opened, with the reason; nothing is logged, so that no
    // record goes to a target that would show it in a dialog.
    static std::unique_ptr<wxFileOutputStream> OpenForWriting(const wxString& path, wxString& reason);

    // Takes group's and others' access away from an existing file of the user's.
    static void Tighten(const wxString& path);
};
