// Where the real programs place the definition copy when their folder is an odd one:
// only ever below the program's own folder, never below the working folder, and a
// copy that cannot be made never holds the repair up.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/files.h"
#include "support/form_places.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/repaired_table.h"
#include "support/sql_session.h"
#include "support/temp_folder.h"
#include "support/throwaway_server.h"
#include "support/virtual_display.h"
#include "support/wait_until.h"

namespace {

namespace fs = std::filesystem;

class DefinitionPlacementTest : public ::testing::Test {
 protected:
  support::ThrowawayServer server_;
  support::TempFolder place_;
};

// A program whose path is longer than the system's limit cannot read it back
// (/proc/self/exe fails): it copies nothing, not even below the working folder, which
// here holds a ValtuMySQL folder of its own, and still repairs.
TEST_F(DefinitionPlacementTest, AProgramThatCannotTellItsPathCopiesNothing) {
  server_.Damage();
  support::InstallBrda(place_.path());
  // Folders nested past PATH_MAX (4096), entered one at a time; the program is run from
  // the one above its own, which is its working folder and holds ValtuMySQL too.
  const std::string script = R"(
    set -e
    cd "$2"
    name=$(printf 'd%.0s' $(seq 200))
    for _ in $(seq 22); do mkdir "$name"; cd "$name"; done
    cp "$1" .
    cp -r "$2/ValtuMySQL" ..
    cd ..
    "./$name/unique-no-repair" --port "$3"
    find . -name unique_no.frm | grep -q . && echo "a copy was made" >&2 || true
  )";
  const auto result = support::RunProcess(
      {"bash", "-c", script, "bash", UNR_CLI_PATH, place_.path().string(), server_.PortText()}, {},
      std::chrono::seconds(60));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "修复完成！\n");
  EXPECT_EQ(result.err.find("a copy was made"), std::string::npos) << result.err;
  support::ExpectTheTableIsRepaired(server_.port());
}

// A brda.frm that is not a regular file (a FIFO nobody writes to would block the
// copy's open for good) is not copied; the run goes on and repairs.
TEST_F(DefinitionPlacementTest, ACopyOfAnythingButARegularFileIsNotMade) {
  server_.Damage();
  const fs::path database = server_.DatabaseFolder();
  fs::rename(database / "brda.frm", database / "brda.frm.kept");
  ASSERT_EQ(mkfifo((database / "brda.frm").c_str(), 0600), 0);
  const fs::path program = server_.folder() / "unique-no-repair";
  fs::copy_file(UNR_CLI_PATH, program);

  const auto result =
      support::RunProcess({program.string(), "--port", server_.PortText()}, {}, std::chrono::seconds(30));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  fs::remove(database / "brda.frm");
  fs::rename(database / "brda.frm.kept", database / "brda.frm");
  support::ExpectTheTableIsRepaired(server_.port());
}

// A brda.frm that is a link to a file elsewhere, here one only root may read, planted
// by whoever may write the data folder: the program, run as root, copies nothing from
// it, and the repair goes on. (The folder is not the server's, so that what lies there
// afterwards is the copy's doing alone.)
TEST_F(DefinitionPlacementTest, ALinkAtBrdaIsNotFollowed) {
  server_.Damage();
  const fs::path database = support::DatabaseFolderBelow(place_.path());
  fs::create_directories(database);
  const fs::path hidden = place_.path() / "hidden";
  fs::create_directory(hidden);
  support::WriteFile(hidden / "secret", "root's secret");
  fs::permissions(hidden, fs::perms::owner_all);
  fs::create_symlink(hidden / "secret", database / "brda.frm");
  const fs::path program = place_.path() / "unique-no-repair";
  fs::copy_file(UNR_CLI_PATH, program);

  const auto result =
      support::RunProcess({program.string(), "--port", server_.PortText()}, {}, std::chrono::seconds(60));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(database / "unique_no.frm")))
      << support::ReadFile(database / "unique_no.frm");
  support::ExpectTheTableIsRepaired(server_.port());
}

#ifdef UNR_WINDOW_PATH
// The window takes its path from the system as bytes: a folder whose name is not
// UTF-8 is still its own, and the copy lands there.
TEST_F(DefinitionPlacementTest, TheWindowCopiesBelowAFolderWhoseNameIsNotUtf8) {
  server_.Damage();
  const fs::path folder = place_.path() / "\xff\xfe-工具";
  const fs::path database = support::InstallBrda(folder);
  fs::copy_file(UNR_WINDOW_PATH, folder / "Project1");

  const support::VirtualDisplay display;
  support::ChildProcess window(display.On({(folder / "Project1").string()}));
  const std::string form = display.WaitForWindow("unique_no", 120);
  ASSERT_FALSE(form.empty()) << "Project1 showed no window within 120 s; visible windows: "
                             << display.VisibleWindowTitles();
  display.ReplaceFieldText(form, support::kPortField.x, support::kPortField.y, server_.PortText());
  display.Click(form, support::kRepairButton.x, support::kRepairButton.y);

  // The run ends with the completion box, which this test leaves open. The copy is
  // awaited whole: the file exists from the moment the copy begins.
  std::string copied;
  EXPECT_TRUE(support::WaitUntil(
      [&] { return (copied = support::ReadFile(database / "unique_no.frm")) == support::kBrdaDefinition; },
      std::chrono::seconds(30)))
      << "no whole copy below the window's own folder; unique_no.frm holds '" << copied << "'";
  EXPECT_TRUE(
      support::WaitUntil([&] { return support::SqlSession(server_.port()).UniqueNoCounter() == "55723"; },
                         std::chrono::seconds(30)));
}
#endif

}  // namespace
