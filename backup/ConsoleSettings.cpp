/*
 * Maps ConsoleSettings to and from the PARAMETERS keys of an IniFile, and before a save checks
 * that each text field can be written in the file's encoding. Loading falls back key by key to the
 * struct's defaults, and for the path to a folder under the home directory; saving writes all six
 * keys.
 */
#include "ConsoleSettings.h"

#include <cstdlib>

#include "Texts.h"

namespace safestow {

std::string DefaultBackupPath() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME gives /tmp as the base, that is /tmp/Safestow/BackUpDB/.
  return std::string(home && *home ? home : "/tmp") + "/Safestow/BackUpDB/";
}

std::string WithTrailingSlash(const std::string& path) {
  // An empty path stays empty rather than becoming "/".
  if (path.empty() || path.back() == '/') return path;
  return path + "/";
}

ConsoleSettings LoadConsoleSettings(const pv::ini::IniFile& ini) {
  ConsoleSettings s;
  s.pathBackup = ini.ReadString(kSettingsSection, "PathBackup", DefaultBackupPath());
  s.sizeDirBackup = ini.ReadString(kSettingsSection, "SizeDIRBackup", s.sizeDirBackup);
  s.userId = ini.ReadString(kSettingsSection, "UserID", s.userId);
  s.sizeDayBackup = ini.ReadInteger(kSettingsSection, "SizeDAYBackup", s.sizeDayBackup);
  s.typeSizeBackup = ini.ReadInteger(kSettingsSection, "TypeSizeBackup", s.typeSizeBackup);
  s.databaseService = ini.ReadString(kSettingsSection, "DatabaseService", s.databaseService);
  return s;
}

void SaveConsoleSettings(pv::ini::IniFile& ini, const ConsoleSettings& s) {
  ini.WriteString(kSettingsSection, "PathBackup", s.pathBackup);
  ini.WriteString(kSettingsSection, "SizeDIRBackup", s.sizeDirBackup);
  ini.WriteString(kSettingsSection, "UserID", s.userId);
  ini.WriteInteger(kSettingsSection, "SizeDAYBackup", s.sizeDayBackup);
  ini.WriteInteger(kSettingsSection, "TypeSizeBackup", s.typeSizeBackup);
  ini.WriteString(kSettingsSection, "DatabaseService", s.databaseService);
}

// CharsNotHeld gives the characters the file's encoding cannot store. The message names the field,
// those characters and the file's name, with an extra tail when the file is Cp1251.
std::string WhyNotHeld(const pv::ini::IniFile& ini, const std::string& what, const std::string& value) {
  const std::string missing = ini.CharsNotHeld(value);
  if (missing.empty()) return {};
  return what + texts::kCannotHoldHead + missing + texts::kCannotHoldIn + ini.FileName().filename().string() +
         (ini.Encoding() == pv::ini::TextEncoding::Cp1251 ? texts::kCannotHoldTail1251 : "");
}

std::string WhyNotHeld(const pv::ini::IniFile& ini, const ConsoleSettings& s) {
  // The fields as their labels name them, without the colon.
  const auto label = [](std::string_view text) {
    // A label such as "User:" becomes "User"; a label without a colon is kept as it is.
    return std::string(text.ends_with(':') ? text.substr(0, text.size() - 1) : text);
  };
  // Fields are checked in this order and only the first failure is returned; the two integer
  // fields need no check.
  for (const auto& [what, value] : {std::pair{label(texts::kPathLabel), s.pathBackup},
                                    std::pair{std::string(texts::kSizeField), s.sizeDirBackup},
                                    std::pair{label(texts::kUserLabel), s.userId},
                                    std::pair{std::string("DatabaseService"), s.databaseService}}) {
    if (std::string why = WhyNotHeld(ini, what, value); !why.empty()) return why;
  }
  return {};
}

}  // namespace safestow
