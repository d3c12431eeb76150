// Where a file stream opened for writing puts its bytes. A regular file is
// written as a new version beside it, which replaces it only once complete,
// so a save that fails or is cut short leaves the earlier file as it was.
#pragma once

#include <cstdio>
#include <string>

namespace vela::base {

struct FileReplacement {
  std::FILE* file = nullptr;  // null: the path cannot be written
  // The new version beside `target`; empty when the stream writes in place
  // (a device, a pipe, or a folder where nothing can be made beside the file).
  std::string temporary;
  std::string target;
};

// Opens `path` for writing, following symbolic links to the file they name.
// An existing file is not touched here: the new version starts empty and
// carries the file's mode. A path that could not be written in place either
// (a read-only file, a folder, a missing folder), or a full disk that has no
// room even for an empty file beside it, gives a null file.
FileReplacement OpenReplacement(const char* path);

// Moves a complete, synced new version over its target and syncs the folder
// that holds both. False when the rename fails; the new version is then
// still at `temporary`.
bool PutInPlace(const FileReplacement& replacement);

// fsync, where the file can be synced at all (a pipe or a terminal cannot).
bool SyncToDisk(std::FILE* file);

}  // namespace vela::base
