/*
 * Lists the dump files of a backup folder, sums the folder's size and formats that size for the
 * status bar. Both listing and sizing skip the dumps that UnfinishedStems and IsUnfinished report
 * as belonging to runs that did not end well, and sizing also skips the marker files that
 * MarkedStem recognises. Filesystem calls use error codes: on failure they skip the entry or stop,
 * and return what they have so far.
 */
#include "DumpFiles.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "Texts.h"
#include "UnfinishedDumps.h"

namespace safestow {
namespace fs = std::filesystem;
namespace {

// The cast to unsigned char keeps a negative char, such as a UTF-8 byte, out of the range tolower
// is undefined for.
bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Goes from the file clock to the system clock and then to time_t, so fractions of a second are
// dropped before LocalTime.
DateTime ToLocal(fs::file_time_type t) {
  const auto sys = std::chrono::file_clock::to_sys(t);
  return LocalTime(std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys)));
}

}  // namespace

// For "a.dmp" against "*.DMP", the star records mark 0, and '.' fails on 'a', so n restarts at
// mark+1 = 1. Then '.', 'd', 'm' and 'p' match '.', 'D', 'M' and 'P' regardless of case, and m
// ends at the mask's end, which is a match.
bool MatchesMask(std::string_view name, std::string_view mask) {
  // Iterative wildcard match with one back-tracking point per "*".
  std::size_t n = 0, m = 0, star = std::string_view::npos, mark = 0;
  // A star is taken as the wildcard before anything else: a name may hold a star itself.
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      mark = n;
    } else if (m < mask.size() && (mask[m] == '?' || SameLetter(mask[m], name[n]))) {
      ++n;
      ++m;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool IsListedDumpName(std::string_view name, std::string_view mask) {
  return !name.empty() && name.front() != '.' && MatchesMask(name, mask);
}

std::vector<DumpFile> ListDumpFiles(const fs::path& folder, std::string_view mask) {
  std::vector<DumpFile> files;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // A missing or unreadable folder gives an empty list.
  if (ec) return files;
  // Incremented with an error code: a folder that fails half-way gives what was read so far.
  for (auto end = fs::directory_iterator(); it != end; it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (!IsListedDumpName(name, mask)) continue;
    std::error_code fileEc;
    // Sub-folders, other non-regular entries and entries whose type cannot be read are skipped.
    if (!entry.is_regular_file(fileEc)) continue;
    DumpFile f;
    f.name = name;
    // A file whose size or time cannot be read is left out rather than listed with zeros.
    f.size = entry.file_size(fileEc);
    if (fileEc) continue;
    f.modified = entry.last_write_time(fileEc);
    if (fileEc) continue;
    f.modifiedLocal = ToLocal(f.modified);
    files.push_back(std::move(f));
  }
  // Read after the listing: a run marks its dump before the export writes a byte, so a dump
  // that was being written while the folder was listed has its marker by now.
  const std::vector<std::string> unfinished = UnfinishedStems(folder);
  std::erase_if(files, [&](const DumpFile& f) { return IsUnfinished(f.name, unfinished); });
  // Ties on time fall back to the name, so the order is the same on every call.
  std::sort(files.begin(), files.end(), [](const DumpFile& a, const DumpFile& b) {
    if (a.modified != b.modified) return a.modified < b.modified;
    return a.name < b.name;
  });
  return files;
}

std::uintmax_t AddDirectorySize(const fs::path& folder) {
  std::uintmax_t total = 0;
  std::error_code ec;
  // skip_permission_denied keeps an unreadable sub-folder from ending the walk; a folder that
  // cannot be opened totals 0.
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return 0;
  const std::vector<std::string> unfinished = UnfinishedStems(folder);
  for (auto end = fs::recursive_directory_iterator(); it != end; it.increment(ec)) {
    if (ec) break;
    // Only top-level names are checked against markers and unfinished dumps; files inside
    // sub-folders always count.
    if (it.depth() == 0) {
      const std::string name = it->path().filename().string();
      if (!MarkedStem(name).empty() || (IsListedDumpName(name, kDumpMask) && IsUnfinished(name, unfinished))) {
        continue;
      }
    }
    std::error_code fileEc;
    if (it->is_regular_file(fileEc)) {
      const std::uintmax_t size = it->file_size(fileEc);
      if (!fileEc) total += size;
    }
  }
  return total;
}

std::string FormatSizeText(double value, int decimals) {
  // Rounds to four decimals, then printf rounds to `decimals`; the dot becomes a comma and the
  // width-20 padding is trimmed, so 1.5 with 2 decimals gives "1,50".
  const double rounded = std::round(value * 10000.0) / 10000.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%20.*f", decimals, rounded);
  std::string s(buf);
  if (const std::size_t dot = s.find('.'); dot != std::string::npos) s[dot] = ',';
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string ArchiveSizeText(std::uintmax_t bytes) {
  // 1048576 bytes to the megabyte: 1572864 bytes gives "1,50" between the head and the tail.
  return std::string(texts::kArchiveSizeHead) + FormatSizeText(static_cast<double>(bytes) / 1048576.0, 2) +
         texts::kArchiveSizeTail;
}

}  // namespace safestow
