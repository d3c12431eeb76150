#include "Retention.h"

#include <algorithm>

#include "DumpFiles.h"

namespace safestow {
namespace fs = std::filesystem;
namespace {

// Deletes the oldest of `dumps` not tried before (among the first `candidates`); false when
// none is left to try. A dump that cannot be deleted goes to result.failed and is not tried
// again.
bool DeleteOldest(const fs::path& folder, const std::vector<DumpFile>& dumps, std::size_t candidates,
                  const FileRemover& remove, RetentionResult& result) {
  const auto tried = [&](const std::string& name) {
    return std::find(result.deleted.begin(), result.deleted.end(), name) != result.deleted.end() ||
           std::find(result.failed.begin(), result.failed.end(), name) != result.failed.end();
  };
  for (std::size_t i = 0; i < candidates && i < dumps.size(); ++i) {
    const std::string& name = dumps[i].name;
    if (tried(name)) continue;
    (remove(folder / name) ? result.deleted : result.failed).push_back(name);
    return true;
  }
  return false;
}

double Megabytes(std::uintmax_t bytes) { return static_cast<double>(bytes) / 1048576.0; }

// The dumps retention may count and delete, oldest first. An empty file is no dump: it is
// the name a run makes before its export writes, and that export may still run (another copy
// sharing the folder, or one that hangs before its first byte).
std::vector<DumpFile> OlderDumps(const fs::path& folder, const std::string& justMade) {
  std::vector<DumpFile> dumps = ListDumpFiles(folder);
  std::erase_if(dumps, [&](const DumpFile& f) { return f.name == justMade || f.size == 0; });
  return dumps;
}

// The folder's bytes without the dump just made.
double FolderMegabytes(const fs::path& folder, const std::string& justMade) {
  std::uintmax_t bytes = AddDirectorySize(folder);
  if (!justMade.empty()) {
    std::error_code ec;
    const std::uintmax_t own = fs::file_size(folder / justMade, ec);
    if (!ec && own <= bytes) bytes -= own;
  }
  return Megabytes(bytes);
}

}  // namespace

bool RemoveFile(const fs::path& path) {
  std::error_code ec;
  return fs::remove(path, ec) && !ec;
}

RetentionResult RetainByCount(const fs::path& folder, int keep, const FileRemover& remove,
                              const std::string& justMade) {
  RetentionResult result;
  const std::size_t kept = static_cast<std::size_t>(keep < 1 ? 1 : keep);
  for (;;) {
    const std::vector<DumpFile> dumps = OlderDumps(folder, justMade);
    if (dumps.size() <= kept) break;
    if (!DeleteOldest(folder, dumps, dumps.size(), remove, result)) break;
  }
  return result;
}

RetentionResult RetainBySize(const fs::path& folder, double limitMb, const FileRemover& remove,
                             const std::string& justMade) {
  RetentionResult result;
  if (!(limitMb > 0)) return result;
  // The first test is "above the limit"; once pruning has begun it goes on until "below".
  if (!(FolderMegabytes(folder, justMade) > limitMb)) return result;
  for (;;) {
    const std::vector<DumpFile> dumps = OlderDumps(folder, justMade);
    // The newest dump stays, whatever else fills the folder.
    if (!DeleteOldest(folder, dumps, dumps.empty() ? 0 : dumps.size() - 1, remove, result)) break;
    if (FolderMegabytes(folder, justMade) < limitMb) break;
  }
  return result;
}

}  // namespace safestow
