#include <gtest/gtest.h>

#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QTimer>

#include "FormsSupport.h"
#include "Schedule.h"
#include "ini/CodePage1251.h"

using namespace safestow;
using namespace safestow::test;

namespace {

class ScheduleFormTest : public ::testing::Test, protected ScheduleParts {
 protected:
  ScheduleFormTest() {
    App();
    view.settings.pathBackup = (dir.path() / "dumps").string();
  }
};

}  // namespace

TEST_F(ScheduleFormTest, AddEditDeleteAreSavedAtOnce) {
  TScheduleForm form(alarms, runner, clock);
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Расписание"));
  EXPECT_FALSE(form.EditButton->isEnabled());
  EXPECT_FALSE(form.DeleteButton->isEnabled());

  form.ExecEditor = [](TAlarmDetailsForm& editor) {
    editor.MessageEdit->setText(QString::fromUtf8("Воскресная"));
    editor.TimeMaskEdit->setText("03:30");
    editor.WeeklyRadioButton->setChecked(true);
    editor.WeeklyComboBox->setCurrentIndex(0);
    return int(QDialog::Accepted);
  };
  form.NewButton->click();
  ASSERT_EQ(form.AlarmListBox->count(), 1);
  EXPECT_EQ(form.AlarmListBox->item(0)->text(), QString::fromUtf8("03:30  Воскресная"));
  EXPECT_EQ(form.AlarmListBox->currentRow(), 0);
  EXPECT_TRUE(form.EditButton->isEnabled());
  TAlarmList onDisk(dir.path() / "Alarms.ini", clock);
  onDisk.Load();
  ASSERT_EQ(onDisk.Count(), 1);
  EXPECT_EQ(onDisk.At(0).Recurring, 1);

  form.ExecEditor = [](TAlarmDetailsForm& editor) {
    EXPECT_EQ(editor.TimeMaskEdit->text(), "03:30");
    editor.TimeMaskEdit->setText("04:15");
    return int(QDialog::Accepted);
  };
  form.EditButton->click();
  EXPECT_EQ(form.AlarmListBox->item(0)->text(), QString::fromUtf8("04:15  Воскресная"));
  onDisk.Load();
  EXPECT_EQ(FormatAlarmText(onDisk.At(0)), "04:15  Воскресная");

  form.ExecEditor = [](TAlarmDetailsForm&) { return int(QDialog::Rejected); };
  form.NewButton->click();
  EXPECT_EQ(form.AlarmListBox->count(), 1);

  form.DeleteButton->click();
  EXPECT_EQ(form.AlarmListBox->count(), 0);
  EXPECT_FALSE(form.DeleteButton->isEnabled());
  onDisk.Load();
  EXPECT_EQ(onDisk.Count(), 0);
}

// Changes that cannot be saved are refused with a message, and the window's list stays the
// list the schedule runs; the file stays byte for byte and mode for mode as it was.
TEST_F(ScheduleFormTest, AChangeThatCannotBeSavedIsRefusedAndSaid) {
  const fs::path file = dir.path() / "Alarms.ini";
  struct Case {
    const char* name;
    fs::path locked;  // made read-only for the edits
    fs::perms mode;
    const char* reason;
  };
  const Case cases[] = {
      {"file marked read-only", file, fs::perms(0444), ": Permission denied"},
      {"folder that takes no new file", dir.path(), fs::perms(0555), "no new file can be made in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    TAlarmList schedule(file, clock);
    TAlarm first;
    first.Message = "a";
    first.Time.hour = 1;
    schedule.Add(first);
    TScheduleForm form(schedule, runner, clock);
    std::vector<QString> said;
    form.ShowError = [&](const QString& text) { said.push_back(text); };
    form.ExecEditor = [](TAlarmDetailsForm& editor) {
      editor.MessageEdit->setText("b");
      editor.TimeMaskEdit->setText("02:00");
      return int(QDialog::Accepted);
    };
    const std::string bytes = ReadText(file);
    const fs::perms fileMode = fs::status(file).permissions();
    fs::permissions(c.locked, c.mode);
    RecordingEventLog log;
    form.NewButton->click();
    form.AlarmListBox->setCurrentRow(0);
    form.EditButton->click();
    form.DeleteButton->click();
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_EQ(schedule.Count(), 1);
    ASSERT_EQ(form.AlarmListBox->count(), 1);
    EXPECT_EQ(form.AlarmListBox->item(0)->text(), QString::fromUtf8("01:00  a"));
    EXPECT_EQ(FormatAlarmText(schedule.At(0)), "01:00  a");
    ASSERT_EQ(said.size(), 3u);
    EXPECT_TRUE(said[0].startsWith(QString::fromUtf8("Расписание не сохранено: cannot write: ") +
                                   QString::fromStdString(file.string())))
        << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QString::fromUtf8(c.reason))) << said[0].toStdString();
    EXPECT_EQ(log.errors.size(), 3u);
    EXPECT_EQ(ReadText(file), bytes);
    EXPECT_EQ(fs::status(file).permissions(), c.locked == file ? c.mode : fileMode);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

TEST_F(ScheduleFormTest, TheCheckRunsFromCreationAndStartsDueBackups) {
  TAlarm a;
  a.Message = "nightly";
  a.Time.hour = 2;
  alarms.Add(a);
  clock.now = {2026, 12, 10, 2, 0, 30};
  TScheduleForm form(alarms, runner, clock);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.Timer->isActive());
  EXPECT_EQ(form.Timer->interval(), 500);
  EXPECT_EQ(form.AlarmListBox->item(0)->text(), "02:00  nightly");

  form.TimerTimer();
  EXPECT_EQ(processes.starts.size(), 0u);  // started from the event loop, not inside the tick
  QCoreApplication::processEvents();
  EXPECT_EQ(processes.starts.size(), 1u);
  form.TimerTimer();
  QCoreApplication::processEvents();
  EXPECT_EQ(processes.starts.size(), 1u);
}

// An entry's name that Alarms.ini (code page 1251) cannot hold would be saved as "??" and read
// so after a restart: adding or renaming to it is refused, the window says why, and neither
// the list nor the file changes.
TEST_F(ScheduleFormTest, AnEntryNameTheFileCannotHoldIsRefusedAndSaid) {
  const fs::path file = dir.path() / "Alarms.ini";
  TAlarm first;
  first.Message = "Ночная";
  first.Time.hour = 1;
  ASSERT_TRUE(alarms.Add(first));
  const std::string bytes = ReadText(file);
  TScheduleForm form(alarms, runner, clock);
  std::vector<QString> said;
  form.ShowError = [&](const QString& text) { said.push_back(text); };
  form.ExecEditor = [](TAlarmDetailsForm& editor) {
    editor.MessageEdit->setText(QString::fromUtf8("备份 ночью"));
    editor.TimeMaskEdit->setText("02:00");
    return int(QDialog::Accepted);
  };
  RecordingEventLog log;
  form.NewButton->click();
  form.AlarmListBox->setCurrentRow(0);
  form.EditButton->click();

  ASSERT_EQ(said.size(), 2u);
  for (const QString& text : said) {
    EXPECT_EQ(text, QString::fromUtf8("Расписание не сохранено: Название задания: символы «备份» нельзя записать "
                                      "в Alarms.ini (кодировка Windows-1251)"));
  }
  ASSERT_EQ(form.AlarmListBox->count(), 1);
  EXPECT_EQ(form.AlarmListBox->item(0)->text(), QString::fromUtf8("01:00  Ночная"));
  ASSERT_EQ(alarms.Count(), 1);
  EXPECT_EQ(alarms.At(0).Message, "Ночная");
  EXPECT_EQ(ReadText(file), bytes);
  EXPECT_EQ(log.errors.size(), 2u);
}

// Alarms.ini saved by an editor as "UTF-8 with BOM": the schedule behind the mark is read as
// it was written, and an added entry goes after the user's entries, in one [Global Options].
// A file whose entries no "AlarmCount" counts (a header this program cannot see) is not
// written over: its entries stay, the save is refused and says why.
TEST_F(ScheduleFormTest, TheScheduleBehindAByteOrderMarkIsReadAndKept) {
  const fs::path file = dir.path() / "Alarms.ini";
  const std::string entries = "[Alarm1]\r\nMessage=Ночная копия\r\nTime=02:00\r\nRecurring=0\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    int read;          // entries the schedule reads
    std::string saved;  // the file after an entry is added; empty: the add is refused
  };
  const std::string mark = "\xEF\xBB\xBF";  // what an editor puts ahead of a "UTF-8 with BOM" file
  const Case cases[] = {
      {"UTF-8 with its mark", mark + "[Global Options]\r\nAlarmCount=1\r\n" + entries, 1,
       mark + "[Global Options]\r\nAlarmCount=2\r\n" + entries +
           "[Alarm2]\r\nMessage=Новая\r\nTime=03:30\r\nRecurring=0\r\n"},
      {"no count for the entries", "[Global Option]\r\nAlarmCount=1\r\n" + pv::ini::Utf8ToCp1251(entries), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(file, c.bytes);
    RecordingEventLog log;
    TAlarmList schedule(file, clock);
    schedule.Load();
    TScheduleForm form(schedule, runner, clock);
    std::vector<QString> said;
    form.ShowError = [&](const QString& text) { said.push_back(text); };
    form.ExecEditor = [](TAlarmDetailsForm& editor) {
      editor.MessageEdit->setText(QString::fromUtf8("Новая"));
      editor.TimeMaskEdit->setText("03:30");
      return int(QDialog::Accepted);
    };
    ASSERT_EQ(form.AlarmListBox->count(), c.read);
    if (c.read > 0) {
      EXPECT_EQ(form.AlarmListBox->item(0)->text(), QString::fromUtf8("02:00  Ночная копия"));
    }
    EXPECT_EQ(log.errors.size(), c.read > 0 ? 0u : 1u);
    form.NewButton->click();
    if (c.saved.empty()) {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_TRUE(said[0].contains("[Alarm1]")) << said[0].toStdString();
      EXPECT_EQ(form.AlarmListBox->count(), 0);
      EXPECT_EQ(ReadText(file), c.bytes);
    } else {
      EXPECT_TRUE(said.empty());
      EXPECT_EQ(form.AlarmListBox->count(), 2);
      EXPECT_EQ(ReadText(file), c.saved);
    }
  }
}
