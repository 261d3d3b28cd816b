/*
 * Tries the plain dated name, then adds -1, -2 and so on, until PrivateFiles::IsTaken finds a name
 * free.
 */
#include "LogFileName.h"

#include "PrivateFiles.h"
#include "Utf8Text.h"

std::string LogFileName::Choose(const DataDirectory& directory, const wxString& date)
{
    std::string name = ToUtf8(wxString::Format("vantorel-signer-%s.log", date));
    for (int number = 1; PrivateFiles::IsTaken(directory, name); ++number) {
        name = ToUtf8(wxString::Format("vantorel-signer-%s-%d.log", date, number));
    }
    return name;
}
