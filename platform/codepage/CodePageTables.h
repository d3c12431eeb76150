#pragma once
// The tables behind SingleByteCodePage: one per Windows ANSI code page of single bytes.

#include <array>

namespace pv::codepage {

using UpperHalf = std::array<char16_t, 128>;

// Code pages 874 and 1250 to 1258; nullptr for any other number.
const UpperHalf* AnsiUpperHalf(int number);

}  // namespace pv::codepage
