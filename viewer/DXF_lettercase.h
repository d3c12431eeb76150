#pragma once
// Names told apart without regard to case, as other readers tell block names apart: one
// lowercases them (Unicode's lower case, a final sigma as "ς"), others uppercase them. Two
// names that either way makes equal have the same key, so a name no reader takes for another
// has a key of its own; every cased script counts (Latin, Greek, Cyrillic, Armenian, ...),
// not only ASCII.

#include <string>
#include <string_view>

namespace pv::viewer {

// Every character as the lower case of its upper case ("Σ", "σ" and "ς" all as "σ"); bytes
// that are not well-formed UTF-8 stay as they are.
std::string CaseFolded(std::string_view utf8);

}  // namespace pv::viewer
