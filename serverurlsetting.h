#pragma once

#include <wx/string.h>

// The stored server URL, key "/Connection/ServerURL" of the per-user configuration file.
// The file lives in a subdirectory style path so that it does not collide with the data
// directory of the same name.
class ServerUrlSetting
{
public:
    // The stored value (used unchanged, even empty), or fallback when none is stored.
    static wxString Read(const wxString& fallback);
    static bool Write(const wxString& url);
};
