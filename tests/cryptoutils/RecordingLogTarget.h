#pragma once

#include "ILogTarget.h"

#include <string>
#include <utility>
#include <vector>

// Log target that keeps every record, formatted, for exact comparison.
class RecordingLogTarget final : public corvalin::ILogTarget {
public:
    using Record = std::pair<int, std::string>;

    void log(int level, const std::string& text) override;
    void log(int level, const char* format, ...) override __attribute__((format(printf, 3, 4)));

    const std::vector<Record>& records() const;

private:
    std::vector<Record> m_records;
};
