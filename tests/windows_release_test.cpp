// What the Windows build delivers: programs that need no DLL beside them, and the
// release archive an operator unpacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/windows_build.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> ImportedDlls(const fs::path& program) {
  const auto dump = support::RunProcess({"objdump", "-p", program.string()});
  EXPECT_EQ(dump.exit_code, 0) << dump.err;
  std::set<std::string> imported;
  std::istringstream lines(dump.out);
  const std::regex dll_name(R"(^\s*DLL Name: (\S+)\s*$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, dll_name)) continue;
    std::string name = match[1];
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    imported.insert(name);
  }
  return imported;
}

// Whether Windows (8 or later) itself has the DLL `name`.
bool ComesWithWindows(const std::string& name) {
  static const std::set<std::string> windows_own = {
      "advapi32.dll", "authz.dll",    "bcrypt.dll",  "comdlg32.dll", "crypt32.dll", "d3d11.dll",
      "d3d9.dll",     "dwmapi.dll",   "dwrite.dll",  "dxgi.dll",     "gdi32.dll",   "imm32.dll",
      "iphlpapi.dll", "kernel32.dll", "msvcrt.dll",  "netapi32.dll", "ole32.dll",   "oleaut32.dll",
      "secur32.dll",  "shcore.dll",   "shell32.dll", "shlwapi.dll",  "user32.dll",  "userenv.dll",
      "uxtheme.dll",  "version.dll",  "winmm.dll",   "ws2_32.dll",   "wtsapi32.dll"};
  // The API sets are Windows' own names for parts of its system DLLs.
  return windows_own.count(name) > 0 || name.rfind("api-ms-win-", 0) == 0;
}

class WindowsProgramTest : public ::testing::TestWithParam<const char*> {};

// One file each: every DLL it imports comes with Windows.
TEST_P(WindowsProgramTest, NeedsNoDllBesideIt) {
  const fs::path program = support::WindowsProgram(GetParam());
  ASSERT_FALSE(HasFailure());
  const auto imported = ImportedDlls(program);
  EXPECT_TRUE(imported.count("kernel32.dll"));
  for (const std::string& name : imported) {
    EXPECT_TRUE(ComesWithWindows(name)) << name << " does not come with Windows";
  }
}

// What Windows and Explorer read from the program: its manifest (the Windows versions
// it was made for, sharp on every monitor, long paths), its version with a Chinese
// description, and the icon. binutils' windres lists a program's resources as a
// resource script.
TEST_P(WindowsProgramTest, PresentsItselfAsAWindowsProgram) {
  const fs::path program = support::WindowsProgram(GetParam());
  ASSERT_FALSE(HasFailure());
  const auto listed =
      support::RunProcess({"x86_64-w64-mingw32-windres", "-J", "coff", "-O", "rc", "-i", program.string()});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  const std::string& resources = listed.out;
  const std::string name = program.filename().string();
  for (const std::string& must_hold : std::vector<std::string>{
           "RT_MANIFEST",
           "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
           "PerMonitorV2",
           "<longPathAware xmlns=\"\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\"\">true<",
           "VERSIONINFO",
           "VALUE \"OriginalFilename\", \"" + name + "\"",
           "BLOCK \"080404B0\"",                   // Simplified Chinese
           "\\x8868\\x4fee\\x590d\\x5de5\\x5177",  // 表修复工具, in the Chinese description
           "\"MAINICON\" 14 /* RT_GROUP_ICON */",
       }) {
    EXPECT_NE(resources.find(must_hold), std::string::npos) << name << " lacks " << must_hold;
  }
}

// "Project1.exe" → "Project1", "unique-no-repair.exe" → "uniquenorepair"
std::string CaseName(const ::testing::TestParamInfo<const char*>& program) {
  std::string name;
  for (const char* c = program.param; *c && *c != '.'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Both, WindowsProgramTest, ::testing::Values("Project1.exe", "unique-no-repair.exe"),
                         CaseName);

// The window runs in the window subsystem: Windows opens no console beside it.
TEST(WindowsProgram, TheWindowOpensNoConsole) {
  const fs::path program = support::WindowsProgram("Project1.exe");
  ASSERT_FALSE(HasFailure());
  const auto dump = support::RunProcess({"objdump", "-p", program.string()});
  EXPECT_NE(dump.out.find("Subsystem\t\t00000002\t(Windows GUI)"), std::string::npos) << dump.out;
}

// The release archive; the calling test fails, naming the command that builds it,
// when it is not there.
fs::path ReleaseArchive() {
  const fs::path archive = fs::path(UNR_WINDOWS_BIN).parent_path() / "dist" /
                           ("unique-no-repair-" UNR_VERSION "-windows-x86_64.zip");
  EXPECT_TRUE(fs::is_regular_file(archive))
      << "no archive at '" << archive.string() << "': build it with bash scripts/build-windows.sh";
  return archive;
}

TEST(WindowsArchive, HoldsBothProgramsAndTheReadMe) {
  const fs::path archive = ReleaseArchive();
  ASSERT_FALSE(HasFailure());
  support::TempFolder unpacked;
  const auto unzip = support::RunProcess(
      {"cmake", "-E", "chdir", unpacked.path().string(), "cmake", "-E", "tar", "xf", archive.string()});
  ASSERT_EQ(unzip.exit_code, 0) << unzip.err;

  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(unpacked.path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"Project1.exe", "README.txt", "unique-no-repair.exe"}));
  for (const char* program : {"Project1.exe", "unique-no-repair.exe"}) {
    EXPECT_EQ(support::ReadFile(unpacked.path() / program),
              support::ReadFile(support::WindowsProgram(program)))
        << program << " is not the one built";
  }
}

// The read-me says what an operator needs before pressing, and every Notepad shows its
// Chinese: UTF-8 with a byte-order mark, lines ended by CR LF.
TEST(WindowsArchive, TheReadMeReadsInNotepadAndSaysWhatMattersBeforeARepair) {
  support::TempFolder unpacked;
  const auto unzip = support::RunProcess({"cmake", "-E", "chdir", unpacked.path().string(), "cmake", "-E",
                                          "tar", "xf", ReleaseArchive().string(), "README.txt"});
  ASSERT_EQ(unzip.exit_code, 0) << unzip.err;
  const std::string readme = support::ReadFile(unpacked.path() / "README.txt");
  EXPECT_TRUE(readme.starts_with("\xEF\xBB\xBF")) << "no byte-order mark";
  EXPECT_EQ(std::regex_search(readme, std::regex("[^\r]\n|\r[^\n]")), false) << "a line not ended by CR LF";
  for (const char* must_say :
       {"ValtuMySQL", "55723", "Project1.exe", "unique-no-repair.exe", "velkarin", "Windows 8.1",
        "services.msc", "--check", "10061", "Access denied", "Lock wait timeout", "already exists",
        "Tablespace", "Extract All", "--keep-rows", "--json", "--version"}) {
    EXPECT_NE(readme.find(must_say), std::string::npos) << "the read-me lacks: " << must_say;
  }
  // Each of --check's exit codes is explained, in Chinese and in English.
  for (const char code : {'0', '1', '2', '3', '4'}) {
    const std::regex explained(std::string("\r\n +") + code + "  \\S");
    const auto found = std::distance(std::sregex_iterator(readme.begin(), readme.end(), explained), {});
    EXPECT_EQ(found, 2) << "exit code " << code << " is explained " << found << " times";
  }
}

}  // namespace
