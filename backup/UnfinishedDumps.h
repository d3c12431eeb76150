#pragma once
// A dump counts (for retention, the dump list and the archive size) only once its run has
// ended well. No handler runs on SIGKILL or a power cut, so this is kept on disk: while a
// run's export writes, a hidden marker beside the dump names who writes it (the host, the
// boot, the run's copy and its export, each by process id and start time), and the run
// removes the marker only once the dump is complete and on disk. A dump with a marker is
// never counted. One whose copy and export are both gone was cut short: the next run removes
// it. A marker of another host, or one that does not read, is never judged: that dump may be
// written now. Dumps without a marker (all those made before markers were) count as ever.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace safestow {

// ".<stem>.unfinished" for the dump "<stem>.DMP" (or any other extension).
std::string UnfinishedMarkerName(std::string_view dumpName);
// The stem of the dump a marker name marks; empty for a name that is not a marker's.
std::string_view MarkedStem(std::string_view name);

// The dumps of `folder` (by stem) that carry a marker.
std::vector<std::string> UnfinishedStems(const std::filesystem::path& folder);
bool IsUnfinished(std::string_view dumpName, const std::vector<std::string>& unfinishedStems);

// Marks the dump `stamp` as written by this copy, durably, before its export starts; false
// with the reason when the marker cannot be written.
bool MarkUnfinished(const std::filesystem::path& folder, const std::string& stamp, std::string* error);
// Adds the export that writes the dump, once it has started.
bool AddExportToMarker(const std::filesystem::path& folder, const std::string& stamp, pid_t exportPid);
// The dump is complete: it is flushed to disk, then the marker goes, durably. False with the
// reason when the marker stays (then the dump does not count).
bool MarkFinished(const std::filesystem::path& folder, const std::string& stamp, const std::filesystem::path& dump,
                  std::string* error);
// The marker of a run whose dump has gone (a failed run removed its leftover).
void RemoveMarker(const std::filesystem::path& folder, const std::string& stamp);

struct AbandonedDumps {
  std::vector<std::filesystem::path> removed;   // dumps that runs which never ended left
  std::vector<std::string> failed;              // "<path>: <reason>" of those that stay
};
// Removes the dumps (and markers) of runs whose copy and export are both gone.
AbandonedDumps RemoveAbandoned(const std::filesystem::path& folder);

}  // namespace safestow
