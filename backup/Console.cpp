/*
 * Builds the console window in code, loads it from the settings file and writes it back, and
 * serves as the BackupView through which the owned TBackupRunner reports state, busy animation and
 * balloons. LoadConsoleSettings and SettingsNotRead read the file and push values into the
 * controls through ShowSettings. CurrentSettings reads them back, so between a load and a save the
 * controls themselves hold the settings, except databaseService_, which has no control. Each
 * button and the timer is wired through a Guarded wrapper that carries its handler's name. Each
 * time the window is shown, it refreshes the radio-dependent enabling, the dump list, the folder
 * size and the service state line.
 */
#include "Console.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DumpFiles.h"
#include "Texts.h"
#include "service/EventLog.h"

namespace safestow {
namespace {

// Two overloads, so both the char literals of texts and the std::string fields of the settings
// convert as UTF-8 into QString.
QString Q(const char* text) { return QString::fromUtf8(text); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The button is owned by parent, so Qt deletes it with the window, and it takes the control's
// object name.
QPushButton* Button(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(Q(text), parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

// runner_ is declared last, so it is built after the other members, and it receives *this as its
// view; the widget pointers are set only in the body below, so the runner must not call into the
// view while it is being constructed.
TConsoleForm::TConsoleForm(std::filesystem::path settingsFile, const Clock& clock,
                           pv::service::ServiceControl& services, pv::process::ProcessRunner& processes,
                           TCoolTrayIcon& trayIcon, const TImageList& busyFrames, QWidget* parent)
    : QWidget(parent),
      settingsFile_(std::move(settingsFile)),
      services_(services),
      trayIcon_(trayIcon),
      busyFrames_(busyFrames),
      runner_(std::make_unique<TBackupRunner>(clock, services, processes, *this)) {
  setObjectName("ConsoleForm");
  setWindowTitle(Q(texts::kConsoleCaption));

  GroupBox1 = new QGroupBox(Q(texts::kSettingsGroup), this);
  GroupBox1->setObjectName("GroupBox1");
  Edit1 = new QLineEdit(GroupBox1);
  Edit1->setObjectName("Edit1");
  RadioGroup1 = new QGroupBox(Q(texts::kDepthGroup), GroupBox1);
  RadioGroup1->setObjectName("RadioGroup1");
  // The button group is owned by the window, not by RadioGroup1; ids 0 and 1 are the
  // typeSizeBackup values, 0 keeping dumps by count and 1 by folder size.
  RadioGroup1Items = new QButtonGroup(this);
  auto* days = new QRadioButton(Q(texts::kDepthDays), RadioGroup1);
  auto* mb = new QRadioButton(Q(texts::kDepthMb), RadioGroup1);
  RadioGroup1Items->addButton(days, 0);
  RadioGroup1Items->addButton(mb, 1);
  // The megabyte choice is checked only until ShowSettings applies the loaded typeSizeBackup.
  mb->setChecked(true);
  SpinEdit1 = new QSpinBox(RadioGroup1);
  SpinEdit1->setObjectName("SpinEdit1");
  // The range 1..365 is the allowed count of kept dumps; QSpinBox::setValue clamps a loaded value
  // outside it, so CurrentSettings then returns the clamped number, for example 400 becomes 365.
  SpinEdit1->setRange(1, 365);
  SpinEdit1->setValue(1);
  Edit2 = new QLineEdit(RadioGroup1);
  Edit2->setObjectName("Edit2");
  auto* depth = new QGridLayout(RadioGroup1);
  depth->addWidget(days, 0, 0);
  depth->addWidget(SpinEdit1, 0, 1);
  depth->addWidget(mb, 1, 0);
  depth->addWidget(Edit2, 1, 1);
  // Holds the same default user text as ConsoleSettings::userId until settings are loaded.
  Edit4 = new QLineEdit(Q("VALMERIS/QUENTARO"), GroupBox1);
  Edit4->setObjectName("Edit4");
  BitBtn3 = Button(GroupBox1, "BitBtn3", texts::kSaveSettings);
  BitBtn5 = Button(GroupBox1, "BitBtn5", texts::kScheduleButton);
  auto* settings = new QGridLayout(GroupBox1);
  settings->addWidget(new QLabel(Q(texts::kPathLabel), GroupBox1), 0, 0);
  settings->addWidget(Edit1, 0, 1, 1, 2);
  settings->addWidget(RadioGroup1, 1, 0, 1, 3);
  settings->addWidget(new QLabel(Q(texts::kUserLabel), GroupBox1), 2, 0);
  settings->addWidget(Edit4, 2, 1, 1, 2);
  settings->addWidget(BitBtn5, 3, 1);
  settings->addWidget(BitBtn3, 3, 2);

  Label1 = new QLabel(Q(texts::kDumpsLabel), this);
  Label1->setObjectName("Label1");
  SpeedButton1 = Button(this, "SpeedButton1", texts::kRefresh);
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName("ListView1");
  ListView1->setRootIsDecorated(false);
  ListView1->setHeaderLabels({Q(texts::kColumnName), Q(texts::kColumnSize), Q(texts::kColumnDate)});
  ListView1->setColumnWidth(0, 175);
  ListView1->setColumnWidth(1, 110);
  ListView1->setColumnWidth(2, 120);
  // The three column widths add up to 175 + 110 + 120 = 405, plus 24 pixels of room, so all
  // columns fit without a horizontal scroll.
  ListView1->setMinimumWidth(175 + 110 + 120 + 24);
  BitBtn2 = Button(this, "BitBtn2", texts::kBackupNow);
  BitBtn1 = Button(this, "BitBtn1", texts::kClose);
  BitBtn4 = Button(this, "BitBtn4", texts::kExit);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  StatusPanel0 = new QLabel(Q(texts::kPanelState), StatusBar1);
  StatusPanel0->setObjectName("StatusPanel0");
  StatusPanel0->setMinimumWidth(200);
  StatusPanel1 = new QLabel(Q(texts::kPanelSize), StatusBar1);
  StatusPanel1->setObjectName("StatusPanel1");
  StatusPanel1->setMinimumWidth(50);
  StatusBar1->addWidget(StatusPanel0);
  // Stretch factor 1 gives the size panel the rest of the bar, while the state panel keeps at
  // least 200 pixels.
  StatusBar1->addWidget(StatusPanel1, 1);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // 10000 ms: Timer1Timer hides the balloon ten seconds after the last ShowBalloon and then stops
  // the timer, so it fires once.
  Timer1->setInterval(10000);

  auto* listHead = new QHBoxLayout;
  listHead->addWidget(Label1);
  listHead->addStretch();
  listHead->addWidget(SpeedButton1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtn2);
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn4);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addLayout(listHead);
  layout->addWidget(ListView1);
  layout->addLayout(buttons);
  layout->addWidget(StatusBar1);
  // The size is fixed to the layout's hint only after every widget is in, so the window cannot be
  // resized; the centring below uses this final size.
  setFixedSize(sizeHint());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }

  // idClicked passes the id, which is dropped here because RadioGroup1Click reads checkedId
  // itself.
  connect(RadioGroup1Items, &QButtonGroup::idClicked, this,
      pv::service::Guarded("RadioGroup1Click", [this] { RadioGroup1Click(); }));
  connect(BitBtn2, &QPushButton::clicked, this, pv::service::Guarded("BitBtn2Click", [this] { BitBtn2Click(); }));
  connect(BitBtn3, &QPushButton::clicked, this, pv::service::Guarded("BitBtn3Click", [this] { BitBtn3Click(); }));
  connect(BitBtn1, &QPushButton::clicked, this, pv::service::Guarded("BitBtn1Click", [this] { BitBtn1Click(); }));
  // ShowSchedule and StopService are assigned later by the program; while either is an empty
  // std::function, its button does nothing.
  connect(BitBtn5, &QPushButton::clicked, this, pv::service::Guarded("ShowSchedule", [this] {
    if (ShowSchedule) ShowSchedule();
  }));
  connect(BitBtn4, &QPushButton::clicked, this, pv::service::Guarded("StopService", [this] {
    if (StopService) StopService();
  }));
  connect(SpeedButton1, &QPushButton::clicked, this,
      pv::service::Guarded("SpeedButton1Click", [this] { SpeedButton1Click(); }));
  connect(Timer1, &QTimer::timeout, this, pv::service::Guarded("Timer1Timer", [this] { Timer1Timer(); }));
}

TConsoleForm::~TConsoleForm() = default;

// Reads the file at start-up and keeps any read error in settingsNotRead_, so SettingsNotRead can
// try again later; the controls show what LoadConsoleSettings returns, defaults included.
void TConsoleForm::LoadConsoleSettings() {
  // A file that cannot be read gives the defaults, as a missing one does, and says why. The
  // defaults may run the schedule, but they delete no dumps (see SettingsNotRead).
  const pv::ini::IniFile ini(settingsFile_);
  settingsNotRead_ = ini.ReadError();
  if (!settingsNotRead_.empty()) pv::service::CurrentEventLog().Write(pv::service::EventKind::Error, settingsNotRead_);
  ShowSettings(safestow::LoadConsoleSettings(ini));
}

// Returns empty once the file has been read. Otherwise it opens the file again; only when the file
// now reads without error does it clear the kept error and replace the window's fields with the
// file's values. Otherwise the current error is stored and returned.
std::string TConsoleForm::SettingsNotRead() {
  if (settingsNotRead_.empty()) return {};
  // The file may have been mended since; while it still cannot be read, what was typed into
  // the window stays.
  const pv::ini::IniFile ini(settingsFile_);
  if (!ini.ReadError().empty()) return settingsNotRead_ = ini.ReadError();
  settingsNotRead_.clear();
  ShowSettings(safestow::LoadConsoleSettings(ini));
  return {};
}

// Any typeSizeBackup other than 0 selects the size choice, so a stored 2 is saved as 1 next time.
// databaseService_ comes only from the file. RadioGroup1Click runs last because setChecked from
// code emits no clicked signal, and the enabling would otherwise follow the old choice.
void TConsoleForm::ShowSettings(const ConsoleSettings& s) {
  Edit1->setText(Q(s.pathBackup));
  Edit2->setText(Q(s.sizeDirBackup));
  Edit4->setText(Q(s.userId));
  SpinEdit1->setValue(s.sizeDayBackup);
  if (QAbstractButton* item = RadioGroup1Items->button(s.typeSizeBackup == 0 ? 0 : 1)) item->setChecked(true);
  databaseService_ = s.databaseService;
  RadioGroup1Click();
}

// Reads the controls as they are now, typed but unsaved values included; checkedId gives -1 when
// nothing is checked, which maps to 1 here.
ConsoleSettings TConsoleForm::CurrentSettings() const {
  ConsoleSettings s;
  s.pathBackup = Edit1->text().toStdString();
  s.sizeDirBackup = Edit2->text().toStdString();
  s.userId = Edit4->text().toStdString();
  s.sizeDayBackup = SpinEdit1->value();
  s.typeSizeBackup = RadioGroup1Items->checkedId() == 0 ? 0 : 1;
  s.databaseService = databaseService_;
  return s;
}

// Opens the file anew, so SaveConsoleSettings keeps its other keys, and writes only after every
// text field passes WhyNotHeld. On either failure the state panel shows the error text, the reason
// goes to the event log, and settingsNotRead_ stays as it was.
void TConsoleForm::BitBtn3Click() {
  pv::ini::IniFile ini(settingsFile_);
  const ConsoleSettings settings = CurrentSettings();
  // Saved, such a value would come back changed after a restart (a folder "??" for the one
  // typed), and the program would work on what the user never chose.
  if (const std::string why = WhyNotHeld(ini, settings); !why.empty()) {
    StatusPanel0->setText(Q(texts::kStateError) + " " + Q(texts::kSettingsNotSaved + why));
    pv::service::CurrentEventLog().Write(pv::service::EventKind::Error, texts::kSettingsNotSaved + why);
    return;
  }
  SaveConsoleSettings(ini, settings);
  std::string error;
  if (!ini.UpdateFile(&error)) {
    StatusPanel0->setText(Q(texts::kStateError));
    pv::service::CurrentEventLog().Write(pv::service::EventKind::Error, error);
    return;
  }
  settingsNotRead_.clear();  // the file now holds what the window shows
}

// Id 0 (count) enables the spin box; any other id, -1 included, enables the megabyte text instead.
void TConsoleForm::RadioGroup1Click() {
  const bool byCount = RadioGroup1Items->checkedId() == 0;
  SpinEdit1->setEnabled(byCount);
  Edit2->setEnabled(!byCount);
}

// FormShow runs after the base class on every show, not only the first, so the list and state line
// are fresh each time.
void TConsoleForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormShow();
}

void TConsoleForm::FormShow() {
  RadioGroup1Click();
  ListDumpFiles();
  ShowArchiveSize();
  // The state line shows waiting only when the database service reports running; any other state
  // shows the error text.
  const bool up = services_.QueryServiceState(databaseService_) == pv::service::kServiceRunning;
  StatusPanel0->setText(Q(up ? texts::kStateWaiting : texts::kStateError));
}

void TConsoleForm::ListDumpFiles() {
  ListView1->clear();
  // Lists from the path as typed in Edit1, not the saved one, so an edited but unsaved path is
  // what gets listed; rows follow the oldest-first order that ListDumpFiles returns.
  for (const DumpFile& f : safestow::ListDumpFiles(Edit1->text().toStdString())) {
    auto* item = new QTreeWidgetItem(ListView1);
    item->setText(0, Q(f.name));
    item->setText(1, QString::number(static_cast<qulonglong>(f.size)));
    item->setText(2, Q(DateTimeToStr(f.modifiedLocal)));
  }
}

void TConsoleForm::ShowArchiveSize() {
  StatusPanel1->setText(Q(ArchiveSizeText(AddDirectorySize(Edit1->text().toStdString()))));
}

// Stopping after one tick makes each RestartTimer1 give exactly one hide.
void TConsoleForm::Timer1Timer() {
  trayIcon_.HideBalloonHint();
  Timer1->stop();
}

// Stop then start gives each new balloon the full ten-second interval, even when one is already
// pending.
void TConsoleForm::RestartTimer1() {
  Timer1->stop();
  Timer1->start();
}

void TConsoleForm::SetStateText(const std::string& text) { StatusPanel0->setText(Q(text)); }

void TConsoleForm::SetBackupButtonEnabled(bool enabled) { BitBtn2->setEnabled(enabled); }

void TConsoleForm::RefreshDumpList() {
  ListDumpFiles();
  ShowArchiveSize();
}

// Stopping leaves the busy frames set on the tray icon and shows index 0 of them.
void TConsoleForm::SetBusyAnimation(bool running) {
  if (running) {
    trayIcon_.SetIconList(&busyFrames_);
    trayIcon_.SetCycleIcons(true);
  } else {
    trayIcon_.SetCycleIcons(false);
    trayIcon_.SetIconIndex(0);
  }
}

void TConsoleForm::ShowBalloon(const std::string& title, const std::string& text, int iconKind, int seconds) {
  trayIcon_.ShowBalloonHint(title, text, iconKind, seconds);
  RestartTimer1();
}

}  // namespace safestow
