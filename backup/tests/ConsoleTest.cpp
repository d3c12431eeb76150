#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include "Console.h"
#include "DumpFiles.h"
#include "FormsSupport.h"
#include "Schedule.h"
#include "Service.h"
#include "ini/CodePage1251.h"
#include "process/EventLoopProcessRunner.h"

using namespace safestow;
using namespace safestow::test;

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() {
    App();
    services.states["OracleServiceORCL"] = pv::service::kServiceRunning;
    service = std::make_unique<TSafestowService>(shell, services);
    console = std::make_unique<TConsoleForm>(dir.path() / "Safestow.ini", clock, services, processes,
                                             service->CoolTrayIcon1(), service->ImageList1());
    service->SetConsole(console.get());
  }
  ~ConsoleTest() override {
    console.reset();
    service.reset();
  }
  fs::path Dumps() const { return dir.path() / "BackUpDB"; }
  // "Создать копию сейчас" returns once the export has started; its end comes through the
  // event loop.
  void BackupNowToTheEnd() {
    console->BitBtn2->click();
    QElapsedTimer waited;
    waited.start();
    while (console->Runner().Running() && waited.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_FALSE(console->Runner().Running()) << "the export did not end";
  }
  void WriteSettings(const std::string& utf8) { WriteText(dir.path() / "Safestow.ini", pv::ini::Utf8ToCp1251(utf8)); }

  TempDir dir;
  ManualTimers timers;
  FakeClock clock;
  FakeServices services;
  pv::process::EventLoopProcessRunner processes;
  RecordingShell shell;
  std::unique_ptr<TSafestowService> service;
  std::unique_ptr<TConsoleForm> console;
};

}  // namespace

TEST_F(ConsoleTest, SettingsAreReadIntoTheControlsAndWrittenBack) {
  WriteSettings("[PARAMETERS]\r\nPathBackup=" + Dumps().string() +
                "/\r\nSizeDIRBackup=2048\r\nUserID=SCOTT/TIGER\r\nSizeDAYBackup=7\r\nTypeSizeBackup=0\r\n"
                "[Заметки]\r\nкто=админ\r\n");
  console->LoadConsoleSettings();
  EXPECT_EQ(console->windowTitle(), QString::fromUtf8("Утилита резервного копирования БД Valmeris"));
  EXPECT_EQ(console->Edit1->text().toStdString(), Dumps().string() + "/");
  EXPECT_EQ(console->Edit2->text(), "2048");
  EXPECT_EQ(console->Edit4->text(), "SCOTT/TIGER");
  EXPECT_EQ(console->SpinEdit1->value(), 7);
  EXPECT_EQ(console->RadioGroup1Items->checkedId(), 0);
  EXPECT_TRUE(console->SpinEdit1->isEnabled());
  EXPECT_FALSE(console->Edit2->isEnabled());

  console->RadioGroup1Items->button(1)->click();
  EXPECT_FALSE(console->SpinEdit1->isEnabled());
  EXPECT_TRUE(console->Edit2->isEnabled());

  console->Edit4->setText(QString::fromUtf8("ПОЛЬЗОВАТЕЛЬ/пароль"));
  console->BitBtn3->click();
  const pv::ini::IniFile ini(dir.path() / "Safestow.ini");
  EXPECT_EQ(ini.ReadString("PARAMETERS", "UserID", ""), "ПОЛЬЗОВАТЕЛЬ/пароль");  // as typed, in the clear
  EXPECT_EQ(ini.ReadInteger("PARAMETERS", "TypeSizeBackup", -1), 1);
  EXPECT_EQ(ini.ReadString("Заметки", "Кто", ""), "админ");
}

TEST_F(ConsoleTest, MissingSettingsTakeTheirDefaults) {
  console->LoadConsoleSettings();
  EXPECT_EQ(console->Edit1->text().toStdString(), DefaultBackupPath());
  EXPECT_EQ(console->Edit2->text(), "100000");
  EXPECT_EQ(console->Edit4->text(), "VALMERIS/QUENTARO");
  EXPECT_EQ(console->SpinEdit1->value(), 31);
  EXPECT_EQ(console->RadioGroup1Items->checkedId(), 0);
}

// A Safestow.ini that is a folder reads as a missing one, with the reason in the event log;
// saving then is refused and leaves the folder as it was.
TEST_F(ConsoleTest, UnreadableSettingsTakeTheirDefaultsAndAreLogged) {
  fs::create_directories(dir.path() / "Safestow.ini" / "inside");
  RecordingEventLog log;
  console->LoadConsoleSettings();
  EXPECT_EQ(console->Edit4->text(), "VALMERIS/QUENTARO");
  EXPECT_EQ(console->SpinEdit1->value(), 31);
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("Safestow.ini: Is a directory"), std::string::npos) << log.errors[0];
  console->BitBtn3->click();
  EXPECT_EQ(console->StatusPanel0->text(), QString::fromUtf8("Состояние: Ошибка!"));
  EXPECT_EQ(log.errors.size(), 2u);
  EXPECT_TRUE(fs::exists(dir.path() / "Safestow.ini" / "inside"));
}

// A Safestow.ini its user marked read-only is not replaced, not even by root: the save says
// so in the status bar and with the usual "cannot write" in the event log, and the file stays
// byte for byte and mode for mode.
TEST_F(ConsoleTest, AReadOnlySettingsFileIsRefusedAndKept) {
  const fs::path ini = dir.path() / "Safestow.ini";
  WriteSettings("[PARAMETERS]\r\nUserID=SCOTT/TIGER\r\nSizeDAYBackup=7\r\n");
  const std::string bytes = ReadText(ini);
  fs::permissions(ini, fs::perms(0444));
  console->LoadConsoleSettings();
  console->Edit4->setText("OTHER/USER");
  RecordingEventLog log;
  console->BitBtn3->click();
  EXPECT_EQ(console->StatusPanel0->text(), QString::fromUtf8("Состояние: Ошибка!"));
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_EQ(log.errors[0], "cannot write: " + ini.string() + ": Permission denied");
  EXPECT_EQ(ReadText(ini), bytes);
  EXPECT_EQ(fs::status(ini).permissions(), fs::perms(0444));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A value Safestow.ini (code page 1251) cannot hold would be saved as '?': after a restart the
// program would dump into ".../??/" and prune there. The save is refused with the reason on the
// state line, the file stays as it was, and a restart reads the settings saved before.
TEST_F(ConsoleTest, AValueTheSettingsFileCannotHoldIsRefusedAndSaid) {
  const fs::path ini = dir.path() / "Safestow.ini";
  WriteSettings("[PARAMETERS]\r\nPathBackup=" + Dumps().string() + "/\r\nSizeDIRBackup=2048\r\nUserID=SCOTT/TIGER\r\n");
  const std::string bytes = ReadText(ini);
  const struct {
    QLineEdit* field;
    const char* typed;
    const char* said;
  } cases[] = {
      {console->Edit1, "/srv/dumps/备份/", "Путь к Backup: символы «备份» нельзя записать"},
      {console->Edit4, "SCOTT/ТИГР😀", "Oracle UserID: символы «😀» нельзя записать"},
      {console->Edit2, "２０４８", "Глубина архива, Mb: символы «２０４８» нельзя записать"},
  };
  for (const auto& c : cases) {
    console->LoadConsoleSettings();
    c.field->setText(QString::fromUtf8(c.typed));
    RecordingEventLog log;
    console->BitBtn3->click();
    const QString expected = QString::fromUtf8("Состояние: Ошибка! Настройки не сохранены: ") + QString::fromUtf8(c.said) +
                             QString::fromUtf8(" в Safestow.ini (кодировка Windows-1251)");
    EXPECT_EQ(console->StatusPanel0->text(), expected) << c.typed;
    ASSERT_EQ(log.errors.size(), 1u) << c.typed;
    EXPECT_EQ(ReadText(ini), bytes) << c.typed;

    TConsoleForm restarted(ini, clock, services, processes, service->CoolTrayIcon1(), service->ImageList1());
    restarted.LoadConsoleSettings();
    EXPECT_EQ(restarted.Edit1->text().toStdString(), Dumps().string() + "/") << c.typed;
    EXPECT_EQ(restarted.Edit2->text(), "2048") << c.typed;
    EXPECT_EQ(restarted.Edit4->text(), "SCOTT/TIGER") << c.typed;
  }
}

// Safestow.ini saved by an editor as "UTF-8 with BOM": the settings behind the mark are read,
// and a save changes them in place, in UTF-8 with the mark, with no second [PARAMETERS].
TEST_F(ConsoleTest, SettingsBehindAByteOrderMarkAreReadAndSavedInPlace) {
  const fs::path ini = dir.path() / "Safestow.ini";
  const std::string mark = "\xEF\xBB\xBF";  // what an editor puts ahead of a "UTF-8 with BOM" file
  WriteText(ini, mark + "[PARAMETERS]\r\nPathBackup=/srv/Бэкап/\r\nUserID=SCOTT/TIGER\r\nSizeDAYBackup=7\r\n");
  console->LoadConsoleSettings();
  EXPECT_EQ(console->Edit1->text(), QString::fromUtf8("/srv/Бэкап/"));
  EXPECT_EQ(console->Edit4->text(), "SCOTT/TIGER");
  EXPECT_EQ(console->SpinEdit1->value(), 7);

  console->Edit1->setText(QString::fromUtf8("/srv/备份/"));  // UTF-8 holds it
  console->BitBtn3->click();
  EXPECT_EQ(ReadText(ini), mark + "[PARAMETERS]\r\nPathBackup=/srv/备份/\r\nUserID=SCOTT/TIGER\r\nSizeDAYBackup=7\r\n"
                                  "SizeDIRBackup=100000\r\nTypeSizeBackup=0\r\nDatabaseService=OracleServiceORCL\r\n");
}

// Settings that could not be read are not the user's: the defaults (or what was typed but
// could not be saved) may run the backup, but no old dump is deleted on them, and the event log
// says so. Once the file reads again, the next run takes its settings and prunes by them.
TEST_F(ConsoleTest, UnreadSettingsDeleteNoDumpsUntilTheFileReads) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& ini)> spoil;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& ini) { fs::create_directories(ini / "inside"); }},
      {"zeros after a crash", [](const fs::path& ini) { WriteText(ini, std::string(64, '\0')); }},
  };
  StandInExp exp(dir.path());
  const fs::path ini = dir.path() / "Safestow.ini";
  for (const Case& c : cases) {
    fs::remove_all(ini);
    fs::remove_all(Dumps());
    for (int i = 0; i < 3; ++i) MakeDump(Dumps(), "old" + std::to_string(i) + ".DMP", 10, 300 - i);
    c.spoil(ini);
    RecordingEventLog log;
    console->LoadConsoleSettings();
    ASSERT_EQ(log.errors.size(), 1u) << c.name;
    // The user points the window at the dumps and keeps one; the save is refused.
    console->Edit1->setText(QString::fromStdString(Dumps().string() + "/"));
    console->SpinEdit1->setValue(1);
    console->BitBtn3->click();

    clock.Advance(60);
    BackupNowToTheEnd();
    EXPECT_TRUE(console->Runner().LastRunSucceeded()) << c.name;
    EXPECT_EQ(ListDumpFiles(Dumps()).size(), 4u) << c.name;
    ASSERT_EQ(log.warnings.size(), 1u) << c.name;
    EXPECT_EQ(log.warnings[0].rfind("Старые архивы не удалены: не прочитаны настройки: cannot read " + ini.string(), 0),
              0u)
        << log.warnings[0];

    // The file is mended: the next run reads it and keeps what it says.
    fs::remove_all(ini);
    WriteSettings("[PARAMETERS]\r\nPathBackup=" + Dumps().string() + "\r\nSizeDAYBackup=2\r\nTypeSizeBackup=0\r\n");
    clock.Advance(60);
    BackupNowToTheEnd();
    EXPECT_EQ(console->SpinEdit1->value(), 2) << c.name;
    EXPECT_EQ(log.warnings.size(), 1u) << c.name;
    const auto left = ListDumpFiles(Dumps());
    ASSERT_EQ(left.size(), 3u) << c.name;  // two kept and the new one
    EXPECT_EQ(left[0].name, "old2.DMP") << c.name;
  }
}

TEST_F(ConsoleTest, ShowingListsTheDumpsOldestFirst) {
  MakeDump(Dumps(), "01-01-2027-02-00-00.DMP", 2048, 100);
  MakeDump(Dumps(), "31-12-2026-02-00-00.DMP", 1024, 200);
  MakeDump(Dumps(), "readme.txt", 1048576, 300);
  console->Edit1->setText(QString::fromStdString(Dumps().string() + "/"));
  console->show();
  ASSERT_EQ(console->ListView1->topLevelItemCount(), 2);
  EXPECT_EQ(console->ListView1->topLevelItem(0)->text(0), "31-12-2026-02-00-00.DMP");
  EXPECT_EQ(console->ListView1->topLevelItem(0)->text(1), "1024");
  EXPECT_EQ(console->ListView1->topLevelItem(1)->text(0), "01-01-2027-02-00-00.DMP");
  EXPECT_EQ(console->StatusPanel1->text(), QString::fromUtf8("Размер архива: 1,00 Mb"));
  EXPECT_EQ(console->StatusPanel0->text(), QString::fromUtf8("Состояние: Ожидание задания"));
  console->BitBtn1->click();
  EXPECT_FALSE(console->isVisible());

  services.states.clear();
  console->show();
  EXPECT_EQ(console->StatusPanel0->text(), QString::fromUtf8("Состояние: Ошибка!"));
}

TEST_F(ConsoleTest, BackupNowRunsTheExportAndReports) {
  StandInExp exp(dir.path());
  exp.SetDelay("0.3");
  console->Edit1->setText(QString::fromStdString(Dumps().string() + "/"));
  console->RadioGroup1Items->button(0)->click();
  console->SpinEdit1->setValue(5);

  bool sawRunning = false;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (console->Runner().RunState() != "RUN") return;
    sawRunning = true;
    EXPECT_FALSE(console->BitBtn2->isEnabled());
    EXPECT_EQ(console->StatusPanel0->text(), QString::fromUtf8("Состояние: Выполняется"));
    EXPECT_TRUE(service->CoolTrayIcon1().CycleIcons());
    // A tray click during the export tells so.
    service->CoolTrayIcon1Click();
    EXPECT_EQ(shell.LastBalloon(), "Выполняется резервное копирование!\rОперация может занять несколько минут...");
  });
  probe.start(20);
  BackupNowToTheEnd();  // the event loop runs meanwhile
  probe.stop();

  EXPECT_TRUE(sawRunning);
  EXPECT_EQ(exp.Calls(), std::vector<std::string>{"userid=VALMERIS/QUENTARO file=" + Dumps().string() +
                                                  "/10-12-2026-02-05-09"});
  EXPECT_TRUE(console->BitBtn2->isEnabled());
  EXPECT_FALSE(service->CoolTrayIcon1().CycleIcons());
  EXPECT_EQ(service->CoolTrayIcon1().IconIndex(), 0);
  ASSERT_EQ(console->ListView1->topLevelItemCount(), 1);
  EXPECT_EQ(console->ListView1->topLevelItem(0)->text(0), "10-12-2026-02-05-09.DMP");
  EXPECT_EQ(console->StatusPanel0->text(), QString::fromUtf8("Состояние: Ожидание задания"));
  EXPECT_EQ(shell.LastBalloon(), "Резерное копирование завершено!\rСоздан файл: 10-12-2026-02-05-09.DMP");
  EXPECT_TRUE(console->Timer1->isActive());

  console->Timer1Timer();  // ten seconds later the balloon goes
  EXPECT_EQ(shell.LastBalloon(), "");
  EXPECT_FALSE(console->Timer1->isActive());
}

TEST_F(ConsoleTest, TrayClickAndTheStopQuestion) {
  service->CoolTrayIcon1Click();
  EXPECT_EQ(shell.LastBalloon(), "Служба Backup Valmeris запущена\rОжидается выполнение задания...");
  services.states.clear();
  service->CoolTrayIcon1Click();
  EXPECT_EQ(shell.LastBalloon(),
            "Выполнение резервного копирования не возможно!\rНе запущена служба OracleServiceORCL");

  int quits = 0;
  service->Quit = [&] { ++quits; };
  service->runsAsUnit = true;
  service->Confirm = [](const std::string&, const std::string&) { return false; };
  console->BitBtn4->click();
  EXPECT_EQ(quits, 0);
  service->Confirm = [](const std::string&, const std::string&) { return true; };
  service->PopupMenu1()->findChild<QAction*>("StopService")->trigger();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(services.calls.back(), "stop SafestowService");

  const auto actions = service->PopupMenu1()->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), QString::fromUtf8("Открыть Backup Valmeris..."));
  EXPECT_TRUE(actions[2]->isSeparator());
  service->PopupMenu1()->findChild<QAction*>("Show")->trigger();
  EXPECT_TRUE(console->isVisible());
}

TEST_F(ConsoleTest, HandlerExceptionsAreLoggedOnceAndTheScheduleGoesOn) {
  RecordingEventLog log;
  StandInExp exp(dir.path());
  console->LoadConsoleSettings();
  console->Edit1->setText(QString::fromStdString(Dumps().string()));

  // A click on the tray icon whose handler throws.
  services.throwOnQuery = 1;
  shell.Send(service->CoolTrayIcon1().IconData().uID, pv::tray::WM_LBUTTONDOWN);
  shell.Send(service->CoolTrayIcon1().IconData().uID, pv::tray::WM_LBUTTONUP);
  EXPECT_EQ(log.errors, std::vector<std::string>{"tray icon: service manager unreachable"});

  // A schedule tick whose handler throws; the next tick starts the due backup.
  FakeClock scheduleClock;
  scheduleClock.throwOnRead = 1;
  TAlarmList alarms(dir.path() / "Alarms.ini", scheduleClock);
  TAlarm due;
  due.Time.hour = 2;
  due.Time.minute = 5;
  alarms.Add(due);
  TScheduleForm schedule(alarms, console->Runner(), scheduleClock);
  const fs::path dump = Dumps() / "10-12-2026-02-05-09.DMP";
  QElapsedTimer waited;
  waited.start();
  while (!fs::exists(dump) && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(fs::exists(dump));
  EXPECT_EQ(log.errors, (std::vector<std::string>{"tray icon: service manager unreachable",
                                                  "TimerTimer: clock unreadable"}));
}

// A window opened while an export runs and left open after it ends (the stop question from
// the tray menu, answered No later; the schedule window, closed later): the run ends when the
// export does, keeping its dump and saying it succeeded, and the entry that comes due next
// starts and ends while the window is still open. Nothing wakes up for an ended export.
TEST_F(ConsoleTest, AWindowLeftOpenHoldsBackNeitherTheEndOfARunNorTheNextEntry) {
  struct Case {
    const char* window;
    std::function<void()> open;  // returns when the window has been closed
    std::function<bool(QWidget* modal)> close;  // false when `modal` is not that window
  };
  StandInExp exp(dir.path());
  RecordingEventLog log;
  int quits = 0;
  service->Quit = [&] { ++quits; };
  std::unique_ptr<TScheduleForm> schedule;
  console->ShowSchedule = [&] { schedule->exec(); };
  const Case cases[] = {
      {"the stop question",
       [&] { service->PopupMenu1()->findChild<QAction*>("StopService")->trigger(); },
       [](QWidget* modal) {
         auto* box = qobject_cast<QMessageBox*>(modal);
         if (!box || !box->button(QMessageBox::No)) return false;
         box->button(QMessageBox::No)->click();
         return true;
       }},
      {"the schedule window", [&] { console->BitBtn5->click(); },
       [&](QWidget* modal) {
         if (modal != schedule.get()) return false;
         schedule->CloseButton->click();
         return true;
       }},
  };
  int day = 10;
  for (const Case& c : cases) {
    const fs::path dumps = Dumps() / c.window;
    console->Edit1->setText(QString::fromStdString(dumps.string()));
    console->RadioGroup1Items->button(0)->click();
    console->SpinEdit1->setValue(31);
    clock.now = {2026, 12, ++day, 2, 4, 50};
    TAlarmList alarms(dir.path() / "Alarms.ini", clock);
    alarms.Load();
    if (alarms.Count() == 0) {
      TAlarm nightly;
      nightly.Message = "nightly";
      nightly.Time.hour = 2;
      nightly.Time.minute = 5;
      ASSERT_TRUE(alarms.Add(nightly));
    }
    schedule = std::make_unique<TScheduleForm>(alarms, console->Runner(), clock, console.get());
    const std::string first = FormatDateTime(kStampFormat, clock.now);
    const std::string next = FormatDateTime(kStampFormat, DateTime{2026, 12, day, 2, 5, 0});
    const long looksBefore = processes.Looks();
    exp.Reset();
    exp.SetHold();  // the first export ends only once the window is open

    // The user: "Создать копию сейчас", then the window; the export ends while it is open, and
    // then the clock reaches the entry's time. The window is closed once the entry's run has ended
    // too, or after ten seconds.
    std::vector<std::string> seenWhileOpen;
    bool wrongWindow = false;
    QElapsedTimer open;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      if (!open.isValid()) {
        open.start();
        exp.Release();
      }
      const bool idle = console->Runner().RunState() == "STOP" && !console->Runner().Running();
      if (seenWhileOpen.empty() && idle) {
        seenWhileOpen.push_back(console->StatusPanel0->text().toStdString());
        clock.now = {2026, 12, day, 2, 5, 0};
      } else if (seenWhileOpen.size() == 1 && idle && exp.Calls().size() == 2) {
        seenWhileOpen.push_back(console->StatusPanel0->text().toStdString());
      }
      if (seenWhileOpen.size() == 2 || open.elapsed() > 10000) {
        user.stop();
        wrongWindow = !c.close(modal);
      }
    });
    user.start(10);
    QEventLoop session;
    QTimer::singleShot(0, [&] { console->BitBtn2->click(); });
    QTimer::singleShot(50, [&] {
      c.open();
      session.quit();
    });
    session.exec();
    user.stop();

    EXPECT_FALSE(wrongWindow) << c.window;
    EXPECT_EQ(seenWhileOpen, (std::vector<std::string>{"Состояние: Ожидание задания", "Состояние: Ожидание задания"}))
        << c.window << ": the runs did not end while the window was open";
    EXPECT_EQ(exp.Calls().size(), 2u) << c.window;
    for (const std::string& stamp : {first, next}) {
      EXPECT_EQ(ReadText(dumps / (stamp + ".DMP")).rfind("dump of userid=", 0), 0u) << c.window << " " << stamp;
    }
    EXPECT_TRUE(console->Runner().LastRunSucceeded()) << c.window;
    EXPECT_EQ(shell.LastBalloon(), "Резерное копирование завершено!\rСоздан файл: " + next + ".DMP") << c.window;
    EXPECT_EQ(log.errors, std::vector<std::string>{}) << c.window;
    EXPECT_EQ(log.warnings, std::vector<std::string>{}) << c.window;
    EXPECT_LE(processes.Looks() - looksBefore, 4) << c.window << ": woke up for an ended export";
    EXPECT_TRUE(console->BitBtn2->isEnabled()) << c.window;
    fs::remove(dir.path() / "bin" / "exp.log");
    log.errors.clear();
    log.warnings.clear();
  }
  EXPECT_EQ(quits, 0);
}
