#pragma once

#include <cstddef>
#include <string>

// An object id as it may go into a log or a text: unchanged when every byte is a printable
// character of the C locale (0x20 to 0x7E), otherwise lowercase hexadecimal, two digits per
// byte. Raw id bytes never reach a log, where they could break the record or the terminal.
std::string objectIdText(const unsigned char* id, std::size_t length);
