#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ini/CodePage1251.h"
#include "ini/IniFile.h"

namespace fs = std::filesystem;
using pv::ini::IniFile;

namespace {

class IniFileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("pv_ini_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // Runs Python (an independent INI reader) and returns what it printed.
  static std::string Python(const std::string& script, int* status = nullptr) {
    const std::string cmd = "/usr/bin/python3 -c '" + script + "' 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (pipe && std::fgets(buf, sizeof buf, pipe)) out += buf;
    const int rc = pipe ? ::pclose(pipe) : -1;
    if (status) *status = rc;
    return out;
  }
  static bool HavePython() { return fs::exists("/usr/bin/python3"); }

  fs::path dir_;
};

}  // namespace

TEST(IniFile, SectionsAndKeysIgnoreCase) {
  const IniFile ini = IniFile::FromBytes(
      pv::ini::Utf8ToCp1251("[Parameters]\r\npathBACKUP=C:\\x\\\r\n[Задание]\r\nИмя=1\r\n"));
  EXPECT_EQ(ini.ReadString("PARAMETERS", "PathBackup", "?"), "C:\\x\\");
  EXPECT_EQ(ini.ReadString("parameters", "pathbackup", "?"), "C:\\x\\");
  EXPECT_EQ(ini.ReadInteger("ЗАДАНИЕ", "имя", 0), 1);
  EXPECT_EQ(ini.ReadString("PARAMETERS", "Missing", "default"), "default");
  EXPECT_EQ(ini.ReadString("Missing", "PathBackup", "default"), "default");
}

TEST(IniFile, ValuesAreTrimmedAndUnquotedAsWindowsReadsThem) {
  const IniFile ini = IniFile::FromBytes(
      "[S]\n a = spaced  \nq=\"quoted value\"\nmixed='x\"\nempty=\nfirst=1\nFIRST=2\n");
  EXPECT_EQ(ini.ReadString("S", "a", ""), "spaced");
  EXPECT_EQ(ini.ReadString("S", "q", ""), "quoted value");
  EXPECT_EQ(ini.ReadString("S", "mixed", ""), "'x\"");
  EXPECT_EQ(ini.ReadString("S", "empty", "def"), "");
  EXPECT_EQ(ini.ReadInteger("S", "first", 0), 1);  // the first of duplicates wins
}

// What the reader trims or unquotes is written in quotes, so that every value reads back as
// it was written: a folder or a password with a blank at its end, or quotes around it.
TEST(IniFile, ValuesReadBackAsWritten) {
  const char* values[] = {
      " /srv/lead",  "/srv/trail ", "\ttab", "\"quoted\"", "'single'", "\"", "a \"b\" c", "'mixed\"",
      "\" both \"", "",            "plain", "Бэкап ",
  };
  for (const char* value : values) {
    IniFile ini;
    ini.WriteString("S", "k", value);
    EXPECT_EQ(IniFile::FromBytes(ini.ToBytes()).ReadString("S", "k", "?"), value) << '"' << value << '"';
  }
  IniFile plain;
  plain.WriteString("S", "k", "C:\\x\\");
  EXPECT_EQ(plain.ToBytes(), "[S]\r\nk=C:\\x\\\r\n");  // values that need no quotes get none
}

TEST(IniFile, ReadIntegerTable) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const Case cases[] = {
      {"31", 31},        {" -7 ", -7},      {"+5", 5},           {"$1F", 31},
      {"0x10", 16},      {"$FFFFFFFF", -1}, {"2147483647", INT32_MAX},
      {"2147483648", 99}, {"12abc", 99},    {"", 99},            {"abc", 99},
      {"-", 99},         {"1.5", 99},
  };
  for (const Case& c : cases) {
    const IniFile ini = IniFile::FromBytes(std::string("[S]\nk=") + c.text + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", 99), c.expected) << '"' << c.text << '"';
  }
}

TEST(IniFile, UnchangedLinesAndOtherSectionsAreKept) {
  const std::string original =
      "; written by hand\r\n[Other]\r\nkeep = \"as is\"\r\nnoequals\r\n\r\n"
      "[PARAMETERS]\r\nUserID=A/B\r\n\r\n[Tail]\r\nx=1\r\n";
  IniFile ini = IniFile::FromBytes(original);
  EXPECT_EQ(ini.ToBytes(), original);

  ini.WriteString("parameters", "USERID", "C/D");
  ini.WriteInteger("PARAMETERS", "SizeDAYBackup", 31);
  ini.WriteString("New", "k", "v");
  EXPECT_EQ(ini.ToBytes(),
            "; written by hand\r\n[Other]\r\nkeep = \"as is\"\r\nnoequals\r\n\r\n"
            "[PARAMETERS]\r\nUserID=C/D\r\nSizeDAYBackup=31\r\n\r\n[Tail]\r\nx=1\r\n[New]\r\nk=v\r\n");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Other", "PARAMETERS", "Tail", "New"}));
  EXPECT_EQ(ini.ReadSection("parameters"), (std::vector<std::string>{"UserID", "SizeDAYBackup"}));
}

TEST(IniFile, EraseSectionAndDeleteKey) {
  IniFile ini = IniFile::FromBytes("[A]\nx=1\ny=2\n[B]\nz=3\n");
  ini.DeleteKey("a", "X");
  ini.EraseSection("b");
  EXPECT_FALSE(ini.ValueExists("A", "x"));
  EXPECT_TRUE(ini.ValueExists("A", "y"));
  EXPECT_FALSE(ini.SectionExists("B"));
  EXPECT_EQ(ini.ToBytes(), "[A]\r\ny=2\r\n");
}

TEST_F(IniFileFiles, MissingFileReadsAsEmptyAndIsCreatedOnUpdate) {
  IniFile ini(dir_ / "Safestow.ini");
  EXPECT_TRUE(ini.ReadSections().empty());
  ini.WriteString("PARAMETERS", "UserID", "VALMERIS/QUENTARO");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ReadBytes(dir_ / "Safestow.ini"), "[PARAMETERS]\r\nUserID=VALMERIS/QUENTARO\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no temporary left
}

TEST_F(IniFileFiles, FailedWriteKeepsTheOldFile) {
  const fs::path target = dir_ / "locked" / "Alarms.ini";
  IniFile ini = IniFile::FromBytes("[A]\nx=1\n");
  std::string error;
  EXPECT_FALSE(ini.SaveAs(target, &error));  // the folder does not exist
  EXPECT_NE(error.find("Alarms.ini"), std::string::npos);

  // A target that is a folder cannot be replaced: the folder stays as it was.
  fs::create_directories(dir_ / "dir.ini" / "inside");
  EXPECT_FALSE(ini.SaveAs(dir_ / "dir.ini", &error));
  EXPECT_TRUE(fs::exists(dir_ / "dir.ini" / "inside"));
}

// A file that is there but cannot be read reads as empty, says why, and is never replaced:
// writing would lose what it holds.
TEST_F(IniFileFiles, UnreadableFileReadsAsEmptyWithItsReasonAndIsNotOverwritten) {
  fs::create_directories(dir_ / "Folder.ini" / "inside");
  WriteBytes(dir_ / "Locked.ini", "[PARAMETERS]\r\nUserID=VALMERIS/QUENTARO\r\n");
  fs::permissions(dir_ / "Locked.ini", fs::perms::none);
  WriteBytes(dir_ / "Zeros.ini", std::string(40, '\0'));  // as a crash can leave a file
  WriteBytes(dir_ / "Cut.ini", std::string("[PARAMETERS]\r\nSizeDAYBackup=9") + std::string(8, '\0'));
  // Links whose file is not there (kept on a mount that is not mounted, a moved folder): the
  // settings are somewhere, only not here, and a write would put new ones in their place.
  fs::create_symlink(dir_ / "unmounted" / "Safestow.ini", dir_ / "Unmounted.ini");
  fs::create_symlink(dir_ / "Moved.ini", dir_ / "Dangling.ini");
  struct Case {
    fs::path file;
    const char* reason;
    bool skip;
  };
  const Case cases[] = {
      {dir_ / "Folder.ini", "Is a directory", false},
      {"/proc/self/mem", "Input/output error", !fs::exists("/proc/self/mem")},  // opens, then fails to read
      {dir_ / "Locked.ini", "Permission denied", ::geteuid() == 0},            // root reads it anyway
      {dir_ / "Zeros.ini", "NUL bytes", false},
      {dir_ / "Cut.ini", "NUL bytes", false},
      {dir_ / "Unmounted.ini", "No such file or directory", false},
      {dir_ / "Dangling.ini", "No such file or directory", false},
  };
  for (const Case& c : cases) {
    if (c.skip) continue;
    IniFile ini(c.file);
    EXPECT_NE(ini.ReadError().find(c.reason), std::string::npos) << c.file << ": " << ini.ReadError();
    EXPECT_NE(ini.ReadError().find(c.file.string()), std::string::npos) << c.file;
    EXPECT_TRUE(ini.ReadSections().empty()) << c.file;
    EXPECT_EQ(ini.ReadString("PARAMETERS", "UserID", "default"), "default") << c.file;
    ini.WriteString("PARAMETERS", "UserID", "other");
    std::string error;
    EXPECT_FALSE(ini.UpdateFile(&error)) << c.file;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::exists(dir_ / "Folder.ini" / "inside"));
  EXPECT_EQ(ReadBytes(dir_ / "Zeros.ini"), std::string(40, '\0'));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "Moved.ini")));
  EXPECT_TRUE(fs::is_symlink(dir_ / "Dangling.ini"));
  fs::permissions(dir_ / "Locked.ini", fs::perms::owner_all);
  EXPECT_EQ(ReadBytes(dir_ / "Locked.ini"), "[PARAMETERS]\r\nUserID=VALMERIS/QUENTARO\r\n");
  EXPECT_TRUE(IniFile(dir_ / "Missing.ini").ReadError().empty());
  EXPECT_TRUE(IniFile(dir_ / "Locked.ini").ReadError().empty());
}

TEST_F(IniFileFiles, FileIsCp1251ForAnIndependentReader) {
  if (!HavePython()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  IniFile ini(dir_ / "Alarms.ini");
  ini.WriteInteger("Global Options", "AlarmCount", 1);
  ini.WriteString("Alarm1", "Message", "Задание резервного копирования");
  ini.WriteString("Alarm1", "Time", "02:00");
  ASSERT_TRUE(ini.UpdateFile());

  const std::string bytes = ReadBytes(dir_ / "Alarms.ini");
  EXPECT_NE(bytes.find("\xC7\xE0\xE4\xE0\xED\xE8\xE5"), std::string::npos);  // "Задание" in 1251

  const std::string out = Python(
      "import configparser,sys\n"
      "c=configparser.RawConfigParser()\n"
      "c.read(\"" + (dir_ / "Alarms.ini").string() + "\", encoding=\"cp1251\")\n"
      "sys.stdout.buffer.write((c[\"Global Options\"][\"alarmcount\"]+\"|\"+c[\"Alarm1\"][\"message\"]+\"|\"+c[\"Alarm1\"][\"time\"]).encode(\"utf-8\"))\n");
  EXPECT_EQ(out, "1|Задание резервного копирования|02:00");
}

TEST_F(IniFileFiles, ReadsAFileWrittenByAnIndependentWriter) {
  if (!HavePython()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  const fs::path path = dir_ / "Safestow.ini";
  int status = 0;
  const std::string out = Python(
      "import configparser\n"
      "c=configparser.RawConfigParser()\n"
      "c.optionxform=str\n"
      "c[\"PARAMETERS\"]={\"PathBackup\":\"/srv/Бэкап/\",\"SizeDAYBackup\":\"7\"}\n"
      "f=open(\"" + path.string() + "\",\"w\",encoding=\"cp1251\")\n"
      "c.write(f)\n"
      "f.close()\n",
      &status);
  ASSERT_EQ(status, 0) << out;
  const IniFile ini(path);
  EXPECT_EQ(ini.ReadString("parameters", "pathbackup", ""), "/srv/Бэкап/");
  EXPECT_EQ(ini.ReadInteger("PARAMETERS", "SizeDAYBackup", 0), 7);
}

// An editor that saves "UTF-8 with BOM" puts the mark ahead of the first header: the header
// is still a header, the text is read as UTF-8, and a save keeps the file in UTF-8 with its
// mark, so that neither this reader nor the user's editor sees the other's text garbled.
TEST_F(IniFileFiles, AByteOrderMarkIsReadPastAndTheFileStaysUtf8) {
  const fs::path path = dir_ / "Alarms.ini";
  const std::string text =
      "[Global Options]\r\nAlarmCount=1\r\n\r\n[Alarm1]\r\nMessage=Ночная копия\r\nTime=02:00\r\n";
  WriteBytes(path, std::string(pv::ini::kUtf8Mark) + text);

  IniFile ini(path);
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Global Options", "Alarm1"}));
  EXPECT_EQ(ini.ReadInteger("Global Options", "AlarmCount", 0), 1);
  EXPECT_EQ(ini.ReadString("Alarm1", "Message", ""), "Ночная копия");
  EXPECT_EQ(ini.Encoding(), pv::ini::TextEncoding::Utf8);

  ini.WriteInteger("Global Options", "AlarmCount", 2);
  ini.WriteString("Alarm2", "Message", "备份");  // UTF-8 holds what 1251 lacks
  EXPECT_EQ(ini.CharsNotHeld("备份"), "");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ReadBytes(path), std::string(pv::ini::kUtf8Mark) +
                                 "[Global Options]\r\nAlarmCount=2\r\n\r\n[Alarm1]\r\nMessage=Ночная копия\r\n"
                                 "Time=02:00\r\n[Alarm2]\r\nMessage=备份\r\n");

  if (!HavePython()) return;
  const std::string out = Python(
      "import configparser,sys\n"
      "c=configparser.RawConfigParser()\n"
      "c.read(\"" + path.string() + "\", encoding=\"utf-8-sig\")\n"
      "sys.stdout.buffer.write((c[\"Global Options\"][\"alarmcount\"]+\"|\"+c[\"Alarm1\"][\"message\"]+\"|\"+c[\"Alarm2\"][\"message\"]).encode(\"utf-8\"))\n");
  EXPECT_EQ(out, "2|Ночная копия|备份");
}

// A value a 1251 file cannot hold would come back as '?' (a folder named "??" instead of the
// one typed); a line break would start a line of its own, a NUL would make the file unreadable.
// The save is refused, says what cannot be held, and the file stays as it was.
TEST_F(IniFileFiles, AValueTheFileCannotHoldIsRefusedAndTheFileIsKept) {
  struct Case {
    const char* value;
    std::string notIn1251;
    std::string notInUtf8;
  };
  const Case cases[] = {
      {"/home/u/dumps/备份", "备份", ""},
      {"copy 😀 and 😀", "😀", ""},
      {"Ärger", "Ä", ""},
      {"two\nlines", "\u21B5", "\u21B5"},
      {"cut\xD0", "\uFFFD", ""},
  };
  const fs::path path = dir_ / "Safestow.ini";
  const std::string before = pv::ini::Utf8ToCp1251("[PARAMETERS]\r\nPathBackup=/srv/Бэкап/\r\n");
  for (const Case& c : cases) {
    WriteBytes(path, before);
    IniFile ini(path);
    EXPECT_EQ(ini.CharsNotHeld(c.value), c.notIn1251) << c.value;
    ini.WriteString("PARAMETERS", "PathBackup", c.value);
    std::string error;
    EXPECT_FALSE(ini.UpdateFile(&error)) << c.value;
    EXPECT_NE(error.find(c.notIn1251), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(path), before) << c.value;
    EXPECT_EQ(IniFile(pv::ini::TextEncoding::Utf8).CharsNotHeld(c.value), c.notInUtf8) << c.value;
  }
  const std::string_view withNul("nul\0x", 5);
  IniFile ini(path);
  EXPECT_EQ(ini.CharsNotHeld(withNul), "\u2400");
  ini.WriteString("PARAMETERS", "PathBackup", withNul);
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no temporary left
}
