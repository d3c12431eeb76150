#pragma once
// Keeping the backup folder within its limit, by dump count or by folder size. Only dump
// files are deleted, oldest first. The dump named `justMade` (the one a run has just written)
// is set aside: it is neither counted, nor sized, nor deleted, so the limits apply to the
// dumps before it. An empty dump file (a run's name before its export writes) is no dump and
// is neither counted nor deleted. A dump that cannot be deleted stays (and counts) and the
// next oldest goes in its place, so one stuck file does not let the folder grow; each dump is
// tried once, so the loops always end.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace safestow {

struct RetentionResult {
  std::vector<std::string> deleted;
  std::vector<std::string> failed;  // the dumps that could not be deleted, oldest first
};

// Deletes one file; false when it could not. Tests pass one that fails on purpose.
using FileRemover = std::function<bool(const std::filesystem::path&)>;
bool RemoveFile(const std::filesystem::path& path);

// Leaves `keep` dumps (at least 1) besides `justMade`, or more when some cannot be deleted.
RetentionResult RetainByCount(const std::filesystem::path& folder, int keep, const FileRemover& remove = RemoveFile,
                              const std::string& justMade = {});

// When the folder (all its files, sub-folders included, without `justMade`) is above
// `limitMb` megabytes, deletes dumps until it is below, but never the newest of them. A limit
// of 0 or less deletes nothing.
RetentionResult RetainBySize(const std::filesystem::path& folder, double limitMb,
                             const FileRemover& remove = RemoveFile, const std::string& justMade = {});

}  // namespace safestow
