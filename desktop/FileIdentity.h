#pragma once

#include <sys/stat.h>

// True when the two describe one file: the same device and inode, whatever its name now.
inline bool IsSameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}
