#pragma once
// Names told apart without regard to case, as other readers tell block names apart: one
// lowercases them (Unicode's lower case, a final sigma as "ς"), others uppercase them. Two
// names that either way makes equal have the same key, so a name no reader takes for another
// has a key of its own; every cased script counts (Latin, Greek, Cyrillic, Armenian, ...),
// not only ASCII. That holds where the names are their characters: a drawing whose code page
// has no table here holds the file's bytes read as ANSI_1251, whose letters are not the
// drawing's, so its names are told apart as the file spells them.

#include <string>
#include <string_view>

namespace pv::viewer {

class DxfCodePage;

// How a drawing's layer and block names are told apart.
enum class NameCase {
  // Read in their own code page: letters of every script without regard to case.
  AnyScript,
  // Read as ANSI_1251 for want of a table (ANSI_932, ANSI_936, DOS866, ...): two bytes that
  // ANSI_1251 makes a lower- and an upper-case letter are two characters there (画 89 E6 and
  // 家 89 C6 are "‰ж" and "‰Ж"), so only ASCII letters are without regard to case.
  AsSpelled,
};

// The rule for names read in this code page.
NameCase NameCaseOf(const DxfCodePage& codePage);
// The rule for a merge of drawings of these rules: as spelled when either is, since names
// read without their table are never taken for others by what ANSI_1251 makes of them.
NameCase MergedNameCase(NameCase a, NameCase b);
// The key under which a name is one name under that rule.
std::string NameKey(std::string_view utf8, NameCase rule);

// Every character as the lower case of its upper case ("Σ", "σ" and "ς" all as "σ"); bytes
// that are not well-formed UTF-8 stay as they are.
std::string CaseFolded(std::string_view utf8);

}  // namespace pv::viewer
