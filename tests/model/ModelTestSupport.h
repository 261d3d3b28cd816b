#pragma once

#include "model/MultipartFormData.h"

#include <cpprest/json.h>

#include <string>
#include <vector>

namespace modeltest {

web::json::value json(const std::string& text);

// Part names in the order the parts were added, read from the written body.
std::vector<std::string> partNames(orchestrator::model::MultipartFormData& multipart);

} // namespace modeltest
