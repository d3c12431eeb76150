/*
 * Builds the keys by which names are compared. CaseFolded folds UTF-8 text one character at a time
 * through a sorted table of runs. NameKey either uses it or lowers only ASCII letters, as
 * NameCaseOf chooses from the code page and MergedNameCase combines.
 */
#include "DXF_lettercase.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "DXF_codepage.h"
#include "codepage/CodePages.h"

namespace pv::viewer {

namespace {

// Characters first to last, every step-th of them, whose key lies offset code points away.
struct CaseRun {
  char32_t first;
  char32_t last;
  uint8_t step;
  int32_t offset;
};

constexpr CaseRun kCaseRuns[] = {
#include "DXF_lettercase_table.inc"
};

// Its lower case is "i" with a combining dot above: two characters, which no run can give.
constexpr char32_t kCapitalIWithDot = 0x130;

char32_t FoldedCharacter(char32_t c) {
  // upper_bound finds the first run starting after c, so the run before it is the only one that
  // can hold c. c must also be no greater than last and fall on the step.
  const auto after = std::upper_bound(std::begin(kCaseRuns), std::end(kCaseRuns), c,
                                      [](char32_t x, const CaseRun& run) { return x < run.first; });
  if (after == std::begin(kCaseRuns)) return c;
  const CaseRun& run = *std::prev(after);
  if (c > run.last || (c - run.first) % run.step != 0) return c;
  return static_cast<char32_t>(static_cast<int32_t>(c) + run.offset);
}

}  // namespace

std::string CaseFolded(std::string_view utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const size_t length = codepage::DecodeUtf8(utf8, i, c);
    // A byte that does not decode is copied unchanged, and the scan goes on from the next byte.
    if (length == 0) {
      folded += utf8[i++];
      continue;
    }
    i += length;
    if (c == kCapitalIWithDot) {
      folded += "i\u0307";
      continue;
    }
    codepage::AppendUtf8(folded, FoldedCharacter(c));
  }
  return folded;
}

NameCase NameCaseOf(const DxfCodePage& codePage) {
  return codePage.HasTable() ? NameCase::AnyScript : NameCase::AsSpelled;
}

NameCase MergedNameCase(NameCase a, NameCase b) {
  // AsSpelled wins when either side uses it.
  return a == NameCase::AsSpelled || b == NameCase::AsSpelled ? NameCase::AsSpelled : NameCase::AnyScript;
}

std::string NameKey(std::string_view utf8, NameCase rule) {
  if (rule == NameCase::AnyScript) return CaseFolded(utf8);
  std::string key(utf8);
  for (char& c : key) {
    // Only ASCII A to Z change; every other byte, including those of multibyte characters, is
    // kept.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace pv::viewer
