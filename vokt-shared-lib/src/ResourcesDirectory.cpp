/*
 * Turns the toolkit's resources directory path into a UTF-8 std::string.
 */
#include "ResourcesDirectory.h"

#include <wx/stdpaths.h>

namespace vokt {

std::string resourcesDirectory()
{
    return std::string(wxStandardPaths::Get().GetResourcesDir().utf8_str());
}

}  // namespace vokt
