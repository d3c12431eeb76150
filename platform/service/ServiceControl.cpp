#include "ServiceControl.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "codepage/CodePages.h"
#include "file/ReplacingFile.h"

namespace pv::service {
namespace {

// systemd expands "%" specifiers in most settings and "$" variables in command lines.
std::string EscapeSpecifiers(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '%') out += '%';
    out += c;
  }
  return out;
}

std::string HexEscape(unsigned char c) {
  static const char digits[] = "0123456789abcdef";
  return std::string("\\x") + digits[c >> 4] + digits[c & 0x0F];
}

// One word of a command line, quoted as systemd unquotes it: a backslash and a quote escaped,
// '%' doubled against specifiers, and what the line may not hold as it is (control characters,
// bytes that are not UTF-8) as \xNN escapes, which systemd turns back into those bytes. The
// line starts with ':', so '$' is taken as it stands.
std::string QuoteCommandWord(const std::string& word) {
  std::string out = "\"";
  for (std::size_t i = 0; i < word.size();) {
    const auto c = static_cast<unsigned char>(word[i]);
    // systemd refuses a unit line that is not UTF-8.
    char32_t decoded = 0;
    const std::size_t len = pv::codepage::DecodeUtf8(word, i, decoded);
    if (len == 0 || c < 0x20 || c == 0x7F) {
      out += HexEscape(c);
      ++i;
      continue;
    }
    if (c == '\\' || c == '"') out += '\\';
    if (c == '%') out += '%';
    out.append(word, i, len);
    i += len;
  }
  return out + "\"";
}

std::string OneLine(std::string s) {
  for (char& c : s) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return s;
}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

std::string UnitName(const std::string& name) {
  const std::string suffix = ".service";
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) return name;
  return name + suffix;
}

std::string WhyNoUnitCanRun(const std::filesystem::path& executable) {
  const std::string path = executable.string();
  const auto isControl = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
  std::string shown;  // the path as a message can show it, on one line
  for (const char c : path) shown += isControl(c) ? HexEscape(c) : std::string(1, c);
  if (!executable.is_absolute()) return "the program's path is not absolute: " + shown;
  // systemd refuses a program whose path holds one of these, however the line writes it.
  for (const char c : path) {
    const char* what = c == '\n' ? "a line feed"
                       : c == '"' ? "a double quote"
                       : c == '\'' ? "a single quote"
                       : c == '\\' ? "a backslash"
                       : isControl(c) ? "a control character"
                                      : nullptr;
    if (!what) continue;
    return std::string("no unit can start the program: its path holds ") + what +
           ", which the service manager does not take in a program's path; move the program to a "
           "folder whose path has none: " + shown;
  }
  return {};
}

std::string MakeUnitFile(const UnitSpec& spec) {
  // ':' keeps systemd from expanding "$NAME" in the words: a '$' in the path is a '$'.
  std::string exec = ":" + QuoteCommandWord(spec.executable.string());
  for (const std::string& a : spec.arguments) exec += " " + QuoteCommandWord(a);
  return "[Unit]\n"
         "Description=" + EscapeSpecifiers(OneLine(spec.description)) + "\n"
         "PartOf=graphical-session.target\n"
         "After=graphical-session.target\n"
         "\n"
         "[Service]\n"
         "Type=simple\n"
         "ExecStart=" + exec + "\n"
         "\n"
         "[Install]\n"
         "WantedBy=graphical-session.target\n";
}

SystemdUserServices::SystemdUserServices(std::filesystem::path unitDir, Runner runner)
    : unitDir_(std::move(unitDir)), runner_(std::move(runner)) {}

SystemdUserServices SystemdUserServices::ForCurrentUser() {
  std::filesystem::path dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    dir = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dir = std::filesystem::path(home) / ".config";
  } else {
    dir = "/tmp";
  }
  return SystemdUserServices(dir / "systemd" / "user",
                             [](const std::string& program, const std::vector<std::string>& args) {
                               return pv::process::RunAndCapture(program, args);
                             });
}

std::filesystem::path SystemdUserServices::UnitPath(const std::string& name) const {
  return unitDir_ / UnitName(name);
}

bool SystemdUserServices::Systemctl(const std::vector<std::string>& args, std::string* error, std::string* output,
                                    bool user) {
  std::vector<std::string> all;
  if (user) all.push_back("--user");
  all.insert(all.end(), args.begin(), args.end());
  const auto result = runner_("systemctl", all);
  if (!result) {
    SetError(error, "systemctl could not be started");
    return false;
  }
  if (output) *output = result->output;
  if (result->exitCode != 0) {
    SetError(error, "systemctl " + args.front() + " failed: " + result->output);
    return false;
  }
  return true;
}

int ServiceStateOf(std::string_view activeState) {
  // What systemctl says on stderr comes in the same output: the state is the line that is
  // one of the states' words, whatever else is said around it.
  int state = kServiceStopped;
  while (!activeState.empty()) {
    const std::size_t end = activeState.find('\n');
    std::string_view line = activeState.substr(0, end);
    activeState.remove_prefix(end == std::string_view::npos ? activeState.size() : end + 1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    if (line == "active" || line == "reloading") state = kServiceRunning;
    if (line == "activating") state = kServiceStartPending;
    if (line == "deactivating") state = kServiceStopPending;
    if (line == "inactive" || line == "failed") state = kServiceStopped;
  }
  return state;
}

// Database servers run as system units, but one may run in the user's session too: the
// system manager is asked first (reading a unit's state needs no privileges), then the
// user's, and either one that runs it counts.
int SystemdUserServices::QueryServiceState(const std::string& name) {
  int state = kServiceStopped;
  for (const bool user : {false, true}) {
    std::string output;
    if (!Systemctl({"show", "--property=ActiveState", "--value", UnitName(name)}, nullptr, &output, user)) continue;
    const int found = ServiceStateOf(output);
    if (found == kServiceRunning) return found;
    if (state == kServiceStopped) state = found;
  }
  return state;
}

namespace {

// Through the one replacing-file writer: a unit file its user marked read-only is refused.
bool ReplaceFile(const std::filesystem::path& path, const std::string& text, std::string* error) {
  std::string why;
  if (pv::file::ReplaceFileContent(path, text, &why)) return true;
  SetError(error, "cannot write " + path.string() + ": " + why);
  return false;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

bool SystemdUserServices::Install(const UnitSpec& spec, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(unitDir_, ec);
  if (const std::string why = WhyNoUnitCanRun(spec.executable); !why.empty()) {
    SetError(error, why);
    return false;
  }
  const std::filesystem::path path = UnitPath(spec.name);
  // An install that the manager does not take is undone: the unit of an earlier install comes
  // back as it was, a new one goes, so that nothing is left half installed.
  const std::optional<std::string> before = ReadFile(path);
  if (!ReplaceFile(path, MakeUnitFile(spec), error)) return false;
  std::string why;
  if (Systemctl({"daemon-reload"}, &why) && Systemctl({"enable", UnitName(spec.name)}, &why)) return true;
  std::string undo;
  if (before) {
    ReplaceFile(path, *before, &undo);
  } else if (!std::filesystem::remove(path, ec) && ec) {
    undo = "cannot remove " + path.string() + ": " + ec.message();
  }
  // A manager that did read the new file reads the old state again; one that cannot be
  // reached reads the folder when it starts.
  Systemctl({"daemon-reload"}, nullptr);
  while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
  std::string text = OneLine(why) + "; the user's service manager must be running (it runs in the user's desktop session)";
  text += undo.empty() ? (before ? "; the unit file was put back as it was" : "; the unit file was removed")
                       : "; " + undo;
  SetError(error, text);
  return false;
}

bool SystemdUserServices::Uninstall(const std::string& name, std::string* error) {
  const std::filesystem::path path = UnitPath(name);
  if (!std::filesystem::exists(path)) {
    SetError(error, "not installed: " + path.string());
    return false;
  }
  // Disabling a unit that was never enabled is no reason to keep its file.
  Systemctl({"disable", UnitName(name)}, nullptr);
  std::error_code ec;
  if (!std::filesystem::remove(path, ec)) {
    SetError(error, "cannot remove " + path.string() + ": " + ec.message());
    return false;
  }
  // The unit is gone once its file is: a user manager that is not running (no session) reads
  // the folder afresh when it starts, so a reload nobody answers is no failure.
  Systemctl({"daemon-reload"}, nullptr);
  return true;
}

bool SystemdUserServices::StopWithoutWaiting(const std::string& name, std::string* error) {
  return Systemctl({"stop", "--no-block", UnitName(name)}, error);
}

}  // namespace pv::service
