#pragma once

#include <cstddef>
#include <ostream>
#include <string>

// Paths that a mistaken or hostile user may hand in where the token layer reads a file: none is
// a regular file of a sane size.
enum class HostileFile {
    FifoWithoutWriter,  // opening it blocks until a writer comes
    DevZero,            // a device without end
    Directory,          // no content at all
    SparseOverBound,    // a regular file one byte larger than the input's bound, no disk used
};

constexpr HostileFile HOSTILE_FILES[] = {HostileFile::FifoWithoutWriter, HostileFile::DevZero, HostileFile::Directory,
                                         HostileFile::SparseOverBound};

const char* nameOf(HostileFile kind);
// A failing case names its file.
void PrintTo(HostileFile kind, std::ostream* out);

// The path of such a file, made as name in directory (/dev/zero is the device itself).
std::string makeHostileFile(HostileFile kind, const std::string& directory, const std::string& name, std::size_t bound);

// What the token layer's reader says of it: "not a regular file", or "larger than <bound> bytes".
std::string refusalOf(HostileFile kind, std::size_t bound);
