/*
 * Sends every message box and file dialog through one DialogService: the one installed with
 * InstallDialogs, else a Qt implementation created on first use. ScriptedDialogs installs itself
 * for as long as it lives, records each request and answers from queues, then puts back the
 * service it replaced. ChooseSaveFile sits on top of SaveFile and loops until the user cancels or
 * accepts a name, asking before a name that already exists is replaced. Filters arrive as
 * "description|patterns|..." strings; SplitFilter turns them into Qt name filters and
 * FilterIndexOf maps Qt's choice back to a 1-based index.
 */
#include "forms/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <filesystem>

namespace pv::forms {

namespace {

// Null means the Qt service is used.
DialogService* installed = nullptr;

// Passes the length explicitly, so a string_view without a terminating null converts correctly.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The title a save dialog has when its program gives none.
constexpr std::string_view kSaveDialogTitle = "Save As";

}  // namespace

DialogService& Dialogs() {
  // Built on the first call and used whenever nothing is installed.
  static QtDialogService qtDialogs;
  return installed ? *installed : qtDialogs;
}

// Passing null goes back to the Qt service.
void InstallDialogs(DialogService* service) { installed = service; }

namespace {

// The question a save dialog asks, naming the file without its folder.
std::string ReplaceQuestion(const std::string& fileName) {
  // For "/home/u/plan.dxf" this yields "plan.dxf already exists.\nDo you want to replace it?".
  return std::filesystem::path(fileName).filename().string() + " already exists.\nDo you want to replace it?";
}

// Whether the name may be written: yes where nothing is, on the user's word where a file is.
bool MayWrite(QWidget* parent, const FileDialogRequest& request, const std::string& name) {
  std::error_code error;
  // is_directory follows links, so a link to a folder is refused here too.
  if (std::filesystem::is_directory(name, error)) {
    ShowMessage(name + " is a folder, not a file", parent);
    return false;
  }
  // A link whose file is gone still holds the name, and writing through it makes a file
  // elsewhere: it is asked about as a file there is.
  if (!std::filesystem::exists(std::filesystem::symlink_status(name, error))) return true;
  const std::string title = request.title.empty() ? std::string(kSaveDialogTitle) : request.title;
  // Return, pressed once too often after typing the name, must not lose the file.
  return Dialogs().MessageBox(parent, title, ReplaceQuestion(name), MsgType::Warning, MsgButtons::YesNo,
                              MsgResult::No) == MsgResult::Yes;
}

}  // namespace

// The rule maps the name the user chose to the name that will be written; that written name is the
// one checked and returned. An empty written name is returned without any question.
std::optional<FileDialogResult> ChooseSaveFile(QWidget* parent, FileDialogRequest request, const SaveNameRule& rule) {
  for (;;) {
    const auto chosen = Dialogs().SaveFile(parent, request);
    if (!chosen) return std::nullopt;
    const FileDialogResult written{rule(*chosen), chosen->filterIndex};
    if (written.fileName.empty() || MayWrite(parent, request, written.fileName)) return written;
    // Answering No reopens the dialog on the name and filter the user picked, so nothing has to be
    // typed again.
    request.fileName = chosen->fileName;
    request.filterIndex = chosen->filterIndex;
  }
}

std::string ApplicationTitle() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? std::string("Application") : name.toStdString();
}

void ShowMessage(std::string_view text, QWidget* parent) {
  Dialogs().MessageBox(parent, ApplicationTitle(), text, MsgType::Plain, MsgButtons::Ok);
}

std::vector<std::string> SplitFilter(std::string_view filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Using <= lets a trailing bar yield a last empty part; an empty filter yields one empty part
  // and so no Qt filters at all.
  while (start <= filter.size()) {
    const size_t bar = filter.find('|', start);
    parts.emplace_back(filter.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::vector<std::string> out;
  // Parts are taken in pairs; a last description with no patterns after it is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string description = parts[i];
    std::string patterns = parts[i + 1];
    for (char& c : patterns) {
      if (c == ';') c = ' ';
    }
    // Qt reads the patterns from the parentheses; a description that names them already
    // keeps its text, else they are added.
    if (description.find('(' + patterns + ')') == std::string::npos) description += " (" + patterns + ")";
    out.push_back(description);
  }
  return out;
}

// Compares against the same strings SplitFilter gave the dialog; when nothing matches, the first
// filter (index 1) is reported.
int FilterIndexOf(std::string_view filter, std::string_view chosenQtFilter) {
  const auto filters = SplitFilter(filter);
  for (size_t i = 0; i < filters.size(); ++i) {
    if (filters[i] == chosenQtFilter) return static_cast<int>(i) + 1;
  }
  return 1;
}

namespace {

QMessageBox::StandardButton StandardButtonOf(MsgResult result) {
  switch (result) {
    case MsgResult::Ok: return QMessageBox::Ok;
    case MsgResult::Cancel: return QMessageBox::Cancel;
    case MsgResult::Yes: return QMessageBox::Yes;
    case MsgResult::No: return QMessageBox::No;
  }
  // Reached only for values outside the four listed, which sets no default button.
  return QMessageBox::NoButton;
}

}  // namespace

MsgResult QtDialogService::MessageBox(QWidget* parent, std::string_view title, std::string_view text, MsgType type,
                                      MsgButtons buttons, std::optional<MsgResult> defaultButton) {
  QMessageBox box(parent);
  box.setWindowTitle(Q(title));
  box.setText(Q(text));
  switch (type) {
    case MsgType::Plain: box.setIcon(QMessageBox::NoIcon); break;
    case MsgType::Information: box.setIcon(QMessageBox::Information); break;
    case MsgType::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgType::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgType::Confirmation: box.setIcon(QMessageBox::Question); break;
  }
  switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  if (defaultButton) box.setDefaultButton(StandardButtonOf(*defaultButton));
  switch (box.exec()) {
    case QMessageBox::Ok: return MsgResult::Ok;
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    // Any other result, such as closing the box, counts as Cancel.
    default: return MsgResult::Cancel;
  }
}

namespace {

std::optional<FileDialogResult> RunFileDialog(QWidget* parent, const FileDialogRequest& request,
                                              QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, Q(request.title), Q(request.initialDir));
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // The dialog would ask about the name typed; ChooseSaveFile asks about the name written.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, mode == QFileDialog::AcceptSave);
  QStringList filters;
  for (const auto& f : SplitFilter(request.filter)) filters << Q(f);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // Clamped so that an index of 0, or one past the end, selects the first or last filter; for 3
    // filters, 0 becomes 0 and 5 becomes 2 after the -1.
    const int index = std::clamp(request.filterIndex, 1, static_cast<int>(filters.size())) - 1;
    dialog.selectNameFilter(filters[index]);
  }
  if (!request.fileName.empty()) dialog.selectFile(Q(request.fileName));
  // Cancelling, or accepting with no file selected, gives nullopt, which ChooseSaveFile treats as
  // the user giving up.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  FileDialogResult result;
  result.fileName = dialog.selectedFiles().front().toStdString();
  result.filterIndex = FilterIndexOf(request.filter, dialog.selectedNameFilter().toStdString());
  return result;
}

}  // namespace

std::optional<FileDialogResult> QtDialogService::OpenFile(QWidget* parent, const FileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<FileDialogResult> QtDialogService::SaveFile(QWidget* parent, const FileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

// Keeps whatever was installed before, null included, so nested scripted services unwind in
// reverse order.
ScriptedDialogs::ScriptedDialogs() : previous_(installed) { InstallDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() { InstallDialogs(previous_); }

MsgResult ScriptedDialogs::MessageBox(QWidget*, std::string_view title, std::string_view text, MsgType type,
                                      MsgButtons buttons, std::optional<MsgResult> defaultButton) {
  shown.push_back({std::string(title), std::string(text), type, buttons, defaultButton});
  if (onShow) onShow(shown.back());
  // With no queued answer every message box reports Ok.
  if (answers.empty()) return MsgResult::Ok;
  const MsgResult answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<FileDialogResult> ScriptedDialogs::OpenFile(QWidget*, const FileDialogRequest& request) {
  openRequests.push_back(request);
  // An empty queue means cancel, which also ends ChooseSaveFile's loop.
  if (openAnswers.empty()) return std::nullopt;
  auto answer = openAnswers.front();
  openAnswers.pop_front();
  return answer;
}

std::optional<FileDialogResult> ScriptedDialogs::SaveFile(QWidget*, const FileDialogRequest& request) {
  saveRequests.push_back(request);
  if (saveAnswers.empty()) return std::nullopt;
  auto answer = saveAnswers.front();
  saveAnswers.pop_front();
  return answer;
}

}  // namespace pv::forms
