#pragma once

#include <wx/string.h>

#include <string>

class DataDirectory;

// Names the run's log file in the data directory: "vantorel-signer-<date>.log", or with "-<n>" and
// the first n whose name nothing has taken, not even a link that leads nowhere.
class LogFileName {
public:
    static std::string Choose(const DataDirectory& directory, const wxString& date);
};
