#pragma once

#include <string>

namespace vokt {

// The application's resources directory (UTF-8) as the GUI toolkit's standard paths give it.
std::string resourcesDirectory();

}  // namespace vokt
