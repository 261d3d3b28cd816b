#pragma once

#include <wx/string.h>

#include <optional>

// The stored server URL, key "/Connection/ServerURL" of the per-user configuration file.
// The file lives in a subdirectory style path so that it does not collide with the data
// directory of the same name; it is reached through the data directory's descriptor, and only
// where it is a regular file of the user's own.
class ServerUrlSetting {
public:
    // The stored value (used unchanged, even empty), or fallback when none is stored.
    static wxString Read(const wxString& fallback);
    // The stored value, or nothing when none is stored.
    static std::optional<wxString> ReadStored();
    // False when the value could not be stored, with the reason where one is known (empty
    // otherwise).
    static bool Write(const wxString& url, wxString& reason);
};
