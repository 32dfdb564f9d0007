#pragma once
// Readable names for parameterised test cases: letters, digits and underscores only.
#include <cctype>
#include <string>

namespace kt::test {

inline std::string caseName(std::string text) {
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
}

} // namespace kt::test
