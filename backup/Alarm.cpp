/*
 * Reads and writes the schedule's entries in an INI file, decides when each one comes due, and
 * turns due entries into backup requests. LoadAlarm and SaveAlarm turn one "AlarmN" section into a
 * TAlarm and back. AlarmMatches and LatestDue feed CheckAlarm, which keeps in each entry the last
 * due time it fired for. TAlarmList holds the entries in file order and saves after every Add,
 * Update or Remove, undoing the change in memory when the save fails. On each tick CheckAlarms
 * passes the due count to the runner and logs a warning per entry while an export is still
 * running.
 */
#include "Alarm.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "BackupRun.h"
#include "ConsoleSettings.h"
#include "Texts.h"
#include "service/EventLog.h"

namespace safestow {
namespace {

constexpr char kGlobalSection[] = "Global Options";
// A count beyond this is a damaged file, not a schedule.
constexpr int kMostEntries = 10000;

// Positions start at 1: SectionName(1) is "Alarm1", which is how Load and Save number the entries.
std::string SectionName(int position) { return "Alarm" + std::to_string(position); }

// Entries' sections in a file without the count that says how many of them are read: a file
// this program did not write (an editor's, or one whose header it cannot see). Read as an empty
// schedule, its first entries would be overwritten by the next save.
std::string UncountedEntries(const pv::ini::IniFile& ini) {
  // A file with a count is read by its count, so any sections beyond it are not reported here.
  if (ini.ValueExists(kGlobalSection, "AlarmCount")) return {};
  std::string sections;
  // The scan stops at the first gap: with Alarm1, Alarm2 and Alarm4 present the result is
  // "[Alarm1], [Alarm2]".
  for (int i = 1; ini.SectionExists(SectionName(i)); ++i) sections += (i == 1 ? "[" : ", [") + SectionName(i) + "]";
  return sections;
}

}  // namespace

std::string FormatAlarmText(const TAlarm& alarm) {
  // A stored time that did not parse is shown exactly as stored, so the broken value stays visible
  // in the list.
  const std::string time = alarm.badTime ? *alarm.badTime : FormatDateTime("hh:mm", alarm.Time);
  return time + "  " + alarm.Message;
}

bool AlarmMatches(const TAlarm& alarm, const DateTime& now) {
  // A damaged entry never matches, and seconds are ignored, so the match holds for the whole
  // minute.
  if (!alarm.Valid() || alarm.Time.hour != now.hour || alarm.Time.minute != now.minute) return false;
  if (alarm.Recurring == kEveryDay) return true;
  if (alarm.Recurring >= 1 && alarm.Recurring <= 7) return DayOfWeek(now) == alarm.Recurring;
  if (alarm.Recurring == kOnDate) return SameDate(alarm.Time, now);
  // A Recurring outside 0..8 (9 or -1, say) never matches.
  return false;
}

std::string WhyNeverDue(const TAlarm& alarm) {
  std::string why;
  const auto add = [&why](const std::string& reason) { why += (why.empty() ? "" : "; ") + reason; };
  if (alarm.badTime) add(texts::kBadTime + *alarm.badTime);
  if (alarm.badDate) add(texts::kBadDate + *alarm.badDate);
  // Each fault is added, joined by "; ": a Recurring of 9 adds kBadRecurring followed by "9".
  if (alarm.Recurring < kEveryDay || alarm.Recurring > kOnDate) add(texts::kBadRecurring + std::to_string(alarm.Recurring));
  return why;
}

std::optional<DateTime> LatestDue(const TAlarm& alarm, const DateTime& now) {
  if (!alarm.Valid()) return std::nullopt;
  // This is today's date at the entry's hour and minute, with seconds and milliseconds then
  // zeroed, so it compares equal across checks within the minute.
  DateTime due = Combine(now, alarm.Time);
  due.second = 0;
  due.msec = 0;
  if (alarm.Recurring == kOnDate) {
    // A one-off entry takes its own stored date with the zeroed time. It has a due time only once
    // that moment is not after now.
    due = Combine(alarm.Time, due);
    return SecondsOf(due) <= SecondsOf(now) ? std::optional(due) : std::nullopt;
  }
  // Each weekday from 1 to 7 is searched, while any other kind has no due time.
  if (alarm.Recurring != kEveryDay && (alarm.Recurring < 1 || alarm.Recurring > 7)) return std::nullopt;
  // Today's time, or the day before, back to a week for a weekday.
  for (int back = 0; back <= 7; ++back) {
    const bool dayFits = alarm.Recurring == kEveryDay || DayOfWeek(due) == alarm.Recurring;
    // For example, a daily 07:30 entry checked at 06:00 gets yesterday's 07:30. A weekly entry
    // whose day is today but whose time is still ahead goes back all 7 days, to the same weekday a
    // week earlier.
    if (dayFits && SecondsOf(due) <= SecondsOf(now)) return due;
    due = AddSeconds(due, -86400);
  }
  return std::nullopt;
}

bool CheckAlarm(TAlarm& alarm, const DateTime& now, const std::optional<DateTime>& previous) {
  const std::optional<DateTime> due = LatestDue(alarm, now);
  // In normal 500 ms ticks both conditions hold at the first tick of the minute (previous
  // 02:29:59.7 < due 02:30:00). Later ticks in the minute then fall to the lastDue check below.
  const bool thisMinute = AlarmMatches(alarm, now);
  // A clock that jumps forward (set by hand, a summer-time change, a wake from sleep) skips
  // minutes; a due time among them is still owed its run.
  const bool jumpedOver = due && previous && SecondsOf(*previous) < SecondsOf(*due);
  if (!thisMinute && !jumpedOver) {
    // lastDue is kept here on purpose, so a clock set back later still meets the same due time and
    // skips it.
    alarm.Fired = false;
    return false;
  }
  // A clock set back (or the hour repeated when summer time ends) meets the same due time
  // again: one run per due time.
  if (alarm.lastDue && due && *alarm.lastDue == *due) {
    // Fired still follows the current minute even when the run is refused.
    alarm.Fired = thisMinute;
    return false;
  }
  // A run owed for a jumped-over time leaves Fired false, since its minute is not this one.
  alarm.Fired = thisMinute;
  alarm.lastDue = due;
  return true;
}

TAlarm LoadAlarm(const pv::ini::IniFile& ini, const std::string& section, const DateTime& now) {
  TAlarm alarm;
  alarm.Message = ini.ReadString(section, "Message", texts::kDefaultEntryName);
  // A missing Time key reads as the minute of loading, so it parses rather than being marked bad.
  const std::string time = ini.ReadString(section, "Time", TimeToStr(now));
  if (const auto t = StrToTime(time)) {
    alarm.Time = *t;
  } else {
    // The raw text is kept so that SaveAlarm writes it back unchanged and the entry stays out of
    // the schedule.
    alarm.badTime = time;
  }
  alarm.Recurring = ini.ReadInteger(section, "Recurring", kEveryDay);
  // Date is read only for one-off entries, and a missing Date means today.
  if (alarm.Recurring == kOnDate) {
    const std::string date = ini.ReadString(section, "Date", DateToStr(now));
    if (const auto d = StrToDate(date)) {
      alarm.Time = Combine(*d, alarm.Time);
    } else {
      alarm.badDate = date;
    }
  }
  return alarm;
}

void SaveAlarm(pv::ini::IniFile& ini, const std::string& section, const TAlarm& alarm) {
  ini.WriteString(section, "Message", alarm.Message);
  // Broken values are written back as they were read, so a save never drops them.
  ini.WriteString(section, "Time", alarm.badTime ? *alarm.badTime : FormatDateTime("hh:mm", alarm.Time));
  ini.WriteInteger(section, "Recurring", alarm.Recurring);
  if (alarm.Recurring == kOnDate) {
    ini.WriteString(section, "Date", alarm.badDate ? *alarm.badDate : DateToStr(alarm.Time));
  }
}

// clock_ is a reference: the Clock passed in must outlive the list.
TAlarmList::TAlarmList(std::filesystem::path fileName, const Clock& clock)
    : fileName_(std::move(fileName)), clock_(clock) {}

void TAlarmList::Load() {
  // The list is cleared first, so a file that cannot be read leaves an empty schedule.
  entries_.clear();
  const pv::ini::IniFile ini(fileName_);
  if (!ini.ReadError().empty()) pv::service::CurrentEventLog().Write(pv::service::EventKind::Error, ini.ReadError());
  if (const std::string uncounted = UncountedEntries(ini); !uncounted.empty()) {
    pv::service::CurrentEventLog().Write(pv::service::EventKind::Error,
                                         fileName_.string() + ": " + texts::kNoAlarmCount + uncounted);
  }
  // A missing count reads as 0 and a negative one runs no iteration. A huge one is capped at
  // kMostEntries.
  const int count = std::min(ini.ReadInteger(kGlobalSection, "AlarmCount", 0), kMostEntries);
  // A single "now" gives every entry that lacks Time or Date the same defaults.
  const DateTime now = clock_.Now();
  const auto neverRuns = [](const std::string& what) {
    pv::service::CurrentEventLog().Write(pv::service::EventKind::Error, texts::kEntryNeverRuns + what);
  };
  for (int i = 1; i <= count; ++i) {
    // A missing section is a damaged entry: the ones after it still count.
    if (!ini.SectionExists(SectionName(i))) {
      neverRuns(texts::kNoSection + SectionName(i));
      continue;
    }
    entries_.push_back(LoadAlarm(ini, SectionName(i), now));
    const TAlarm& alarm = entries_.back();
    if (const std::string why = WhyNeverDue(alarm); !why.empty()) {
      neverRuns(SectionName(i) + " \"" + alarm.Message + "\": " + why);
    }
  }
}

bool TAlarmList::Save(std::string* error) const {
  pv::ini::IniFile ini(fileName_);
  std::string why;
  // Nothing is written when any check fails.
  if (const std::string uncounted = UncountedEntries(ini); !uncounted.empty()) why = texts::kNoAlarmCount + uncounted;
  // The loop stops at the first name WhyNotHeld rejects, and that reason is the one returned.
  for (auto alarm = entries_.begin(); why.empty() && alarm != entries_.end(); ++alarm)
    why = WhyNotHeld(ini, texts::kEntryNameField, alarm->Message);
  if (!why.empty()) {
    if (error) *error = why;
    return false;
  }
  ini.WriteInteger(kGlobalSection, "AlarmCount", Count());
  for (int i = 0; i < Count(); ++i) SaveAlarm(ini, SectionName(i + 1), entries_[static_cast<std::size_t>(i)]);
  // UpdateFile puts its own failure text into *error.
  return ini.UpdateFile(error);
}

bool TAlarmList::SaveAfterEdit() {
  saveError_.clear();
  try {
    // An exception from the save is turned into a message too, so every caller still rolls back.
    if (Save(&saveError_)) return true;
  } catch (const std::exception& e) {
    saveError_ = e.what();
  }
  // This covers a save that failed without giving a reason.
  if (saveError_.empty()) saveError_ = "cannot write " + fileName_.string();
  pv::service::CurrentEventLog().Write(pv::service::EventKind::Error, saveError_);
  return false;
}

bool TAlarmList::Add(TAlarm alarm) {
  entries_.push_back(std::move(alarm));
  if (SaveAfterEdit()) return true;
  // The entry just pushed is dropped, so the list again matches the file.
  entries_.pop_back();
  return false;
}

bool TAlarmList::Update(int index, const TAlarm& alarm) {
  // An index out of range changes nothing and counts as success.
  if (index < 0 || index >= Count()) return true;
  TAlarm& entry = entries_.at(static_cast<std::size_t>(index));
  const TAlarm before = entry;
  entry = alarm;
  // Keeping Fired and lastDue means that editing the name of an entry that has just run does not
  // make it run again for the same due time.
  entry.Fired = before.Fired;
  entry.lastDue = before.lastDue;
  if (SaveAfterEdit()) return true;
  entries_.at(static_cast<std::size_t>(index)) = before;
  return false;
}

bool TAlarmList::Remove(int index) {
  if (index < 0 || index >= Count()) return true;
  const auto at = entries_.begin() + index;
  // The entry is moved out before erasing, so a failed save can put it back at the same index.
  TAlarm removed = std::move(*at);
  entries_.erase(at);
  if (SaveAfterEdit()) return true;
  entries_.insert(entries_.begin() + index, std::move(removed));
  return false;
}

int TAlarmList::Check(const DateTime& now, std::vector<std::string>* due) {
  int count = 0;
  for (TAlarm& alarm : entries_) {
    // lastCheck_ is empty on the first call, so only an exact minute match can fire then.
    if (!CheckAlarm(alarm, now, lastCheck_)) continue;
    ++count;
    if (due) due->push_back(FormatAlarmText(alarm));
  }
  // This is updated after the loop, so every entry in this pass sees the same previous check.
  lastCheck_ = now;
  return count;
}

bool CheckAlarms(TAlarmList& alarms, TBackupRunner& runner, const DateTime& now) {
  // The list is only walked here, never across a backup: entries may be edited while one runs.
  std::vector<std::string> due;
  // Ask ignores a count of 0, so a quiet tick adds nothing.
  runner.Ask(alarms.Check(now, &due));
  // ExportStarted is set only while the run state is "RUN", so the warnings appear only when an
  // export is still going.
  if (const std::optional<DateTime> started = runner.ExportStarted()) {
    for (const std::string& entry : due) {
      pv::service::CurrentEventLog().Write(pv::service::EventKind::Warning,
                                           texts::kEntryWaits + DateTimeToStr(*started) + ": " + entry);
    }
  }
  return runner.Pending() > 0;
}

}  // namespace safestow
