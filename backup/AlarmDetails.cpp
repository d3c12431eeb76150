/*
 * A modal dialog to edit one schedule entry: its name, time of day, and recurrence (every day, one
 * weekday each week, or a single date). The constructor builds the widgets and opens on the
 * clock's current time, weekday and date. LoadFromAlarm fills the widgets from an existing entry,
 * and StoreToAlarm writes them back. accept keeps the dialog open while the time text does not
 * parse. Choosing a kind enables only its own picker, and an empty name disables OK.
 */
#include "AlarmDetails.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Texts.h"

namespace safestow {
namespace {

// These wrap the two string kinds the texts and entries use into QString as UTF-8.
QString Q(const char* text) { return QString::fromUtf8(text); }
QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TAlarmDetailsForm::TAlarmDetailsForm(const Clock& clock, QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q(texts::kEntryCaption));
  setObjectName("AlarmDetailsForm");

  MessageEdit = new QLineEdit(Q(texts::kDefaultEntryName), this);
  MessageEdit->setObjectName("MessageEdit");
  TimeMaskEdit = new QLineEdit(this);
  TimeMaskEdit->setObjectName("TimeMaskEdit");
  // The mask limits the field to digits around the colon but not to valid hours or minutes, so
  // accept still parses the text.
  TimeMaskEdit->setInputMask("90:00;_");
  auto* nameLabel = new QLabel(Q(texts::kEntryName), this);
  nameLabel->setBuddy(MessageEdit);
  auto* timeLabel = new QLabel(Q(texts::kEntryTime), this);
  timeLabel->setBuddy(TimeMaskEdit);

  auto* period = new QGroupBox(Q(texts::kPeriod), this);
  EverydayRadioButton = new QRadioButton(Q(texts::kEveryday), period);
  EverydayRadioButton->setObjectName("EverydayRadioButton");
  // This is checked before the toggled connections exist, so the pickers are disabled directly
  // below to match it.
  EverydayRadioButton->setChecked(true);
  WeeklyRadioButton = new QRadioButton(Q(texts::kWeekly), period);
  WeeklyRadioButton->setObjectName("WeeklyRadioButton");
  DateRadioButton = new QRadioButton(Q(texts::kDate), period);
  DateRadioButton->setObjectName("DateRadioButton");
  WeeklyComboBox = new QComboBox(period);
  WeeklyComboBox->setObjectName("WeeklyComboBox");
  // The list order fixes the mapping: combo index i stands for Recurring i + 1, as used when
  // opening, loading and storing.
  for (const char* day : texts::kWeekdays) WeeklyComboBox->addItem(Q(day));
  WeeklyComboBox->setEnabled(false);
  DatePicker = new QDateEdit(period);
  DatePicker->setObjectName("DatePicker");
  DatePicker->setCalendarPopup(true);
  DatePicker->setDisplayFormat("dd.MM.yyyy");
  DatePicker->setEnabled(false);
  auto* periodLayout = new QGridLayout(period);
  periodLayout->addWidget(EverydayRadioButton, 0, 0);
  periodLayout->addWidget(WeeklyRadioButton, 1, 0);
  periodLayout->addWidget(WeeklyComboBox, 1, 1);
  periodLayout->addWidget(DateRadioButton, 2, 0);
  periodLayout->addWidget(DatePicker, 2, 1);

  OKButton = new QPushButton(Q(texts::kOk), this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  CancelButton = new QPushButton(Q(texts::kCancel), this);
  CancelButton->setObjectName("CancelButton");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);

  auto* fields = new QGridLayout;
  fields->addWidget(nameLabel, 0, 0);
  fields->addWidget(MessageEdit, 0, 1);
  fields->addWidget(timeLabel, 1, 0);
  fields->addWidget(TimeMaskEdit, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(period);
  layout->addLayout(buttons);
  // The dialog is fixed at the size its layout asks for.
  setFixedSize(sizeHint());

  // This also fires on LoadFromAlarm's setText, so OK's state follows a loaded name.
  connect(MessageEdit, &QLineEdit::textChanged, this, [this] { MessageEditChange(); });
  for (QRadioButton* b : {EverydayRadioButton, WeeklyRadioButton, DateRadioButton}) {
    // toggled fires for the button turned off as well as the one turned on. The slot reads all
    // three states, so the order of the two calls does not matter.
    connect(b, &QRadioButton::toggled, this, [this] { RecuringRadioButtonClick(); });
  }
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // The error display is held in a member callable, and accept reports through it.
  ShowError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };

  // The form opens on the current time and today's weekday and date.
  const DateTime now = clock.Now();
  TimeMaskEdit->setText(Q(FormatDateTime("hh:mm", now)));
  DatePicker->setDate(QDate(now.year, now.month, now.day));
  // DayOfWeek runs 1..7 while the combo runs 0..6: a day of 1 selects index 0.
  WeeklyComboBox->setCurrentIndex(DayOfWeek(now) - 1);
}

void TAlarmDetailsForm::MessageEditChange() { OKButton->setEnabled(!MessageEdit->text().isEmpty()); }

void TAlarmDetailsForm::RecuringRadioButtonClick() {
  WeeklyComboBox->setEnabled(WeeklyRadioButton->isChecked());
  DatePicker->setEnabled(DateRadioButton->isChecked());
}

void TAlarmDetailsForm::LoadFromAlarm(const TAlarm& alarm) {
  MessageEdit->setText(Q(alarm.Message));
  // A stored time that does not parse appears as it was stored, and OK refuses it until it is
  // corrected.
  TimeMaskEdit->setText(Q(alarm.badTime ? *alarm.badTime : FormatDateTime("hh:mm", alarm.Time)));
  // An unknown Recurring leaves the radio buttons as they were.
  if (alarm.Recurring == kEveryDay) {
    EverydayRadioButton->setChecked(true);
  } else if (alarm.Recurring >= 1 && alarm.Recurring <= 7) {
    WeeklyRadioButton->setChecked(true);
    WeeklyComboBox->setCurrentIndex(alarm.Recurring - 1);
  } else if (alarm.Recurring == kOnDate) {
    DateRadioButton->setChecked(true);
    // A broken stored date leaves the picker on the date it already shows.
    if (!alarm.badDate) DatePicker->setDate(QDate(alarm.Time.year, alarm.Time.month, alarm.Time.day));
  }
}

bool TAlarmDetailsForm::StoreToAlarm(TAlarm& alarm) const {
  const auto time = StrToTime(TimeMaskEdit->text().toStdString());
  // An unparsable time leaves the entry untouched.
  if (!time) return false;
  alarm.Message = MessageEdit->text().toStdString();
  alarm.Time = *time;
  // The old bad markers are cleared, since every value now comes from the widgets.
  alarm.badTime.reset();
  alarm.badDate.reset();
  if (EverydayRadioButton->isChecked()) {
    alarm.Recurring = kEveryDay;
  } else if (WeeklyRadioButton->isChecked()) {
    alarm.Recurring = WeeklyComboBox->currentIndex() + 1;
  } else if (DateRadioButton->isChecked()) {
    alarm.Recurring = kOnDate;
    const QDate d = DatePicker->date();
    // Only the one-off kind carries a date in Time. The other kinds keep just the parsed time.
    alarm.Time = Combine(DateTime{d.year(), d.month(), d.day()}, *time);
  }
  return true;
}

void TAlarmDetailsForm::accept() {
  if (!StrToTime(TimeMaskEdit->text().toStdString())) {
    // displayText includes the mask's blank characters, so a half-typed time is shown as typed.
    ShowError("'" + TimeMaskEdit->displayText() + Q(texts::kInvalidTime));
    return;
  }
  QDialog::accept();
}

}  // namespace safestow
