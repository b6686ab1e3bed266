// unique-no-repair --check beside a throwaway server whose files are not what they
// should be: a pid file that is a FIFO, a brda.frm that is a link, a data folder that
// cannot take the repair's copy (a real read-only mount, a real full file system, a
// folder this program may not write to). The mounts live in a mount namespace of the
// test's own, which its server shares and which ends with the test's process.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_access.h"
#include "support/files.h"
#include "support/process.h"
#include "support/sql_session.h"
#include "support/temp_folder.h"
#include "support/throwaway_server.h"

namespace {

namespace fs = std::filesystem;

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// The test's process in a mount namespace of its own, in which no mount propagates
// back: entered before the server starts, so that the server sees the test's mounts
// and no mount outlives the test.
class OwnMountNamespace {
 public:
  OwnMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      throw std::runtime_error(
          SystemError("these tests mount file systems (unshare, mount): run them as root"));
    }
  }
};

// Mounts made by a test, undone (detached) when it ends, latest first.
class Mounts {
 public:
  Mounts() = default;
  Mounts(const Mounts&) = delete;
  Mounts& operator=(const Mounts&) = delete;
  ~Mounts() {
    for (auto at = made_.rbegin(); at != made_.rend(); ++at) ::umount2(at->c_str(), MNT_DETACH);
  }

  // `folder` as it is, on a read-only mount of its own.
  void ReadOnly(const fs::path& folder) {
    Mount(folder.c_str(), folder, nullptr, MS_BIND, nullptr);
    Mount(nullptr, folder, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr);
  }

  // A new file system of `size` bytes (tmpfs) over `folder`, holding copies of its files.
  void Small(const fs::path& folder, const std::string& size) {
    std::map<fs::path, std::string> files;
    for (const auto& file : fs::directory_iterator(folder))
      files[file.path()] = support::ReadFile(file.path());
    Mount("tmpfs", folder, "tmpfs", 0, ("size=" + size + ",mode=0700").c_str());
    for (const auto& [path, content] : files) support::WriteFile(path, content);
  }

 private:
  void Mount(const char* source, const fs::path& target, const char* type, unsigned long flags,
             const char* options) {
    if (::mount(source, target.c_str(), type, flags, options) != 0) {
      throw std::runtime_error(SystemError("mount on " + target.string()));
    }
    if ((flags & MS_REMOUNT) == 0) made_.push_back(target);
  }

  std::vector<fs::path> made_;
};

// Fills the file system of `folder` with a file until it holds no more.
void Fill(const fs::path& folder) {
  std::ofstream filler(folder / "filler", std::ios::binary);
  const std::string block(4096, 'x');
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
  }
}

class CheckFilesTest : public ::testing::Test {
 protected:
  OwnMountNamespace namespace_;
  support::ThrowawayServer server_;
  std::string installed_ = server_.ProgramPath("unique-no-repair");
  Mounts mounts_;  // undone before the server stops and its folder goes

  void SetUp() override {
    fs::copy_file(UNR_CLI_PATH, installed_);
    server_.Damage();
  }

  support::ProcessResult Check(bool as_another_user = false) {
    std::vector<std::string> argv{installed_, "--check", "--port", server_.PortText()};
    if (as_another_user) {
      fs::permissions(installed_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
      argv = support::AsUnprivilegedUser(argv);
    }
    return support::RunProcess(argv);
  }
};

// The server's @@pid_file, replaced by a FIFO nobody writes to: the check neither waits
// for a writer nor reads it, and cannot tell whose the folder is.
TEST_F(CheckFilesTest, APidFileThatIsAFifoHoldsNothingUp) {
  const fs::path pid_file = support::SqlSession(server_.port()).Scalar("SELECT @@pid_file");
  ASSERT_TRUE(pid_file.is_absolute()) << pid_file;
  fs::rename(pid_file, pid_file.string() + ".kept");
  ASSERT_EQ(mkfifo(pid_file.c_str(), 0600), 0);
  // The server script reads the pid file to stop the server: it is back before that.
  struct Restore {
    fs::path pid_file;
    ~Restore() {
      fs::remove(pid_file);
      fs::rename(pid_file.string() + ".kept", pid_file);
    }
  } restore{pid_file};

  const auto result = Check();
  EXPECT_EQ(result.exit_code, 3) << result.out << result.err;
  EXPECT_NE(result.out.find("Whether the folder below this program is the server's cannot be told: this "
                            "program cannot find or look into the server's process.\n"),
            std::string::npos)
      << result.out;
}

// Nothing but a regular file is opened, so nothing a path names can hold the check up:
// each of these would block an open or a read, or never end.
TEST(FileStart, ReadsNothingButARegularFile) {
  support::TempFolder folder;
  const fs::path fifo = folder.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);  // its write end held open: a read would wait for good
  support::WriteFile(folder.path() / "file", "12345\n");
  fs::create_symlink(folder.path() / "file", folder.path() / "link");
  struct Case {
    fs::path path;
    table_check::Links links;
    table_check::FileKind kind;
  };
  using table_check::FileKind;
  using table_check::Links;
  const Case cases[] = {
      {fifo, Links::Follow, FileKind::NotRegular},
      {"/proc/self/fd/" + std::to_string(pipe_ends[0]), Links::Follow, FileKind::NotRegular},
      {"/dev/zero", Links::Follow, FileKind::NotRegular},
      {folder.path(), Links::Follow, FileKind::NotRegular},
      {folder.path() / "link", Links::Refuse, FileKind::Link},
      {folder.path() / "link", Links::Follow, FileKind::Regular},
      {folder.path() / "missing", Links::Follow, FileKind::Missing},
  };
  for (const Case& c : cases) {
    const table_check::FileStart start = table_check::ReadFileStart(c.path, 4, c.links);
    EXPECT_EQ(start.kind, c.kind) << c.path;
    EXPECT_EQ(start.bytes, c.kind == FileKind::Regular ? "1234" : "") << c.path;
  }
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
}

struct FolderCase {
  const char* name;
  void (*arrange)(const fs::path& database, Mounts& mounts);
  bool as_another_user;
  std::vector<std::string> says;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

const FolderCase kFolderCases[] = {
    {"ReadOnlyMount",
     [](const fs::path& database, Mounts& mounts) { mounts.ReadOnly(database); },
     false,
     {"unique_no.frm: missing; a repair cannot copy brda.frm to it: the folder is on a read-only mount.\n",
      "Verdict: a repair is needed but will not work as things stand: the folder is on a read-only mount, "
      "where the server can neither remove the table's files (DROP TABLE) nor write new ones (CREATE "
      "TABLE).\n"}},
    {"FullFileSystem",
     [](const fs::path& database, Mounts& mounts) {
       mounts.Small(database, "2m");
       Fill(database);
     },
     false,
     {"unique_no.frm: missing; a repair cannot copy brda.frm to it: the folder's file system has no room for "
      "it.\n"}},
    // An operator who may look into the folder and read brda.frm, but not add a file.
    {"FolderClosedToWriting",
     [](const fs::path& database, Mounts&) {
       fs::permissions(database, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
       fs::permissions(database / "brda.frm", fs::perms::others_read, fs::perm_options::add);
     },
     true,
     {"unique_no.frm: missing; a repair cannot copy brda.frm to it: this program may not add a file to the "
      "folder.\n"}},
    // A link planted by whoever may write the folder, to a file only root may read.
    {"BrdaIsALink",
     [](const fs::path& database, Mounts&) {
       const fs::path hidden = database.parent_path().parent_path() / "hidden";
       fs::create_directory(hidden);
       fs::permissions(hidden, fs::perms::owner_all);
       support::WriteFile(hidden / "secret", "root's secret");
       fs::remove(database / "brda.frm");
       fs::create_symlink(hidden / "secret", database / "brda.frm");
     },
     false,
     {"brda.frm: a symbolic link, not a file; a repair copies nothing from it.\nunique_no.frm: missing.\n"}},
};

class FolderTest : public CheckFilesTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderTest, SaysWhetherTheCopyCanBeMade) {
  const FolderCase& c = GetParam();
  c.arrange(server_.DatabaseFolder(), mounts_);
  const auto result = Check(c.as_another_user);
  EXPECT_EQ(result.exit_code, 3) << result.out << result.err;
  EXPECT_EQ(result.err, "");
  for (const std::string& part : c.says) {
    EXPECT_NE(result.out.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << result.out;
  }
  EXPECT_EQ(result.out.find("root's secret"), std::string::npos);
  EXPECT_FALSE(fs::exists(server_.DatabaseFolder() / "unique_no.frm"));
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderTest, ::testing::ValuesIn(kFolderCases),
                         [](const ::testing::TestParamInfo<FolderCase>& row) { return row.param.name; });

}  // namespace
