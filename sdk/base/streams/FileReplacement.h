// Where a file stream opened for writing puts its bytes. A regular file is
// written as a new version beside it, which replaces it only once complete,
// so a save that fails or is cut short leaves the earlier file as it was.
#pragma once

#include <cstdio>
#include <string>

namespace vela::base {

// The folder a new version and its target live in, held open from the moment
// the stream is made: a relative name keeps meaning the folder it meant then,
// whatever the working folder becomes while the save runs.
class FolderHandle {
 public:
  FolderHandle() = default;
  explicit FolderHandle(int fd) : fd(fd) {}
  FolderHandle(FolderHandle&& other) noexcept : fd(other.fd) { other.fd = -1; }
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle();

  int Fd() const { return fd; }

 private:
  int fd = -1;
};

struct FileReplacement {
  std::FILE* file = nullptr;  // null: the path cannot be written
  FolderHandle folder;        // holds `target`; unset when written in place
  // Holds `temporary` when another save of the name held the first one; else
  // `temporary` is in `folder`.
  FolderHandle crowd;
  // The new version's name; empty when the stream writes in place (a device,
  // a pipe, or a folder where nothing can be made beside the file).
  std::string temporary;
  std::string target;  // the name in `folder` that the new version replaces
};

// Opens `path` for writing, following symbolic links to the file they name.
// An existing file is not touched here: the new version starts empty and
// carries the file's mode. A path that could not be written in place either
// (a read-only file, a folder, a missing folder), or a full disk that has no
// room even for an empty file beside it, gives a null file.
FileReplacement OpenReplacement(const char* path);

// Moves a complete, synced new version over its target and syncs the
// target's folder. False when the rename fails; the new version is then
// still at `temporary`.
bool PutInPlace(FileReplacement& replacement);

// Removes a new version that will never replace its target.
void DropTemporary(FileReplacement& replacement);

// fsync, where the file can be synced at all (a pipe or a terminal cannot).
bool SyncToDisk(std::FILE* file);

}  // namespace vela::base
