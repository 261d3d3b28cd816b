#pragma once

#include <wx/string.h>

// Names the run's log file: "vantorel-signer-<date>.log", or with "-<n>" and the first free n.
class LogFileName {
public:
    static wxString Choose(const wxString& directory, const wxString& date);
};
