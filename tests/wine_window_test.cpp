// The Windows build of the window, Project1.exe, run under Wine on a virtual display
// from a copy placed beside the server's ValtuMySQL folder, and driven as an operator
// would: keys and clicks through the X server, boxes read from the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/form_places.h"
#include "support/process.h"
#include "support/repaired_table.h"
#include "support/sql_session.h"
#include "support/throwaway_server.h"
#include "support/virtual_display.h"
#include "support/wait_until.h"
#include "support/windows_build.h"

namespace {

namespace fs = std::filesystem;

// How many pixels are clearly red: the stop icon is, nothing else in a box is.
int RedPixels(const std::string& rgb) {
  int red = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const auto r = static_cast<unsigned char>(rgb[i]);
    const auto g = static_cast<unsigned char>(rgb[i + 1]);
    const auto b = static_cast<unsigned char>(rgb[i + 2]);
    if (r > 160 && g < 90 && b < 90) ++red;
  }
  return red;
}

// What a message box showed: Windows copies a box's caption, text and buttons on
// Ctrl+C.
struct Box {
  std::string copied;
  int red_pixels = 0;
};

// Project1.exe under the X window manager, which draws the frames of Wine's windows.
class WineWindowTest : public ::testing::Test {
 protected:
  const fs::path built_ = support::WindowsProgram("Project1.exe");
  support::ThrowawayServer server_;
  support::VirtualDisplay display_;
  std::unique_ptr<support::ChildProcess> program_;
  std::string form_;

  // A Wine virtual desktop's size ("1280x800") to run on instead, where Wine draws
  // Windows' own frames as Windows does.
  virtual std::string Desktop() const { return {}; }

  void SetUp() override {
    ASSERT_FALSE(HasFailure());
    const fs::path installed = server_.folder() / "Project1.exe";
    fs::copy_file(built_, installed);
    std::vector<std::string> argv = support::UnderWine(installed);
    if (!Desktop().empty()) argv.insert(argv.begin(), {"env", "UNR_WINE_DESKTOP=" + Desktop()});
    program_ = std::make_unique<support::ChildProcess>(display_.On(argv));
    form_ = display_.WaitForWindow("unique_no", 120);
    ASSERT_FALSE(form_.empty()) << "Project1.exe showed no window within 120 s; visible windows: "
                                << display_.VisibleWindowTitles();
  }

  // Types `port` into the port field, presses 修复, reads the box the run ends with
  // and closes it.
  Box Repair(const std::string& port, bool stop_icon) {
    display_.ReplaceFieldText(form_, support::kPortField.x, support::kPortField.y, port);
    display_.Click(form_, support::kRepairButton.x, support::kRepairButton.y);
    return ReadAndCloseBox(stop_icon);
  }

  // Reads the box a run ends with and closes it. A box with the stop icon is awaited
  // until the icon shows.
  Box ReadAndCloseBox(bool stop_icon) {
    // Qt keeps an invisible 1 x 1 window named after the program: visible ones only.
    const std::string box_window = display_.WaitForWindow("^Project1$");
    EXPECT_FALSE(box_window.empty()) << "no box captioned Project1 appeared; visible windows: "
                                     << display_.VisibleWindowTitles();
    if (box_window.empty()) return {};
    Box box;
    // Windows' copy of a box: its caption, text and buttons between dashed lines.
    box.copied = display_.Copy(box_window, "ctrl+c", [](const std::string& text) {
      return text.find("Project1") != std::string::npos;
    });
    // Once the box answers keys it has been drawn; the icon alone may still be on its way.
    support::WaitUntil(
        [&] { return (box.red_pixels = RedPixels(display_.Pixels(box_window))) > 50 || !stop_icon; });
    // A Return that reached the box before it took keys is pressed again.
    const bool closed = support::WaitUntil(
        [&] {
          display_.TryKey(box_window, "Return");
          return support::WaitUntil([&] { return !display_.HasWindow("^Project1$"); },
                                    std::chrono::seconds(5));
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(closed) << "the box did not close on Return";
    return box;
  }
};

// Project1.exe on a Wine virtual desktop.
class WineDesktopWindowTest : public WineWindowTest {
 protected:
  std::string Desktop() const override { return "1280x800"; }
};

// The window lies where it was designed, its outer size the designed one, as Windows
// reports them. Under a window manager Wine leaves the drawing of the frame to the
// manager but still reports a Windows frame around the client area, which is the X
// window: borders of one width on three sides and a caption above, all inside the
// designed place and size, as a plain Win32 program given those numbers has them.
TEST_F(WineWindowTest, LiesWhereItWasDesignedWithItsOuterSize) {
  const auto client = display_.Geometry(form_);
  const int left = client.x - 496, right = 496 + 437 - (client.x + client.width);
  const int top = client.y - 375, bottom = 375 + 121 - (client.y + client.height);
  EXPECT_GE(left, 0);
  EXPECT_EQ(right, left);
  EXPECT_EQ(bottom, left);
  EXPECT_GT(top, bottom) << "no caption above the client area";
}

// On a virtual desktop Wine draws Windows' frame itself, and a window's X window is
// the whole window, frame included.
TEST_F(WineDesktopWindowTest, LiesWhereItWasDesignedWithItsOuterSize) {
  const auto outer = display_.Geometry(form_);
  EXPECT_EQ(outer.x, 496);
  EXPECT_EQ(outer.y, 375);
  EXPECT_EQ(outer.width, 437);
  EXPECT_EQ(outer.height, 121);
}

// Windows' habits: the port field has the focus at start with its text selected, so
// that typing replaces it; Enter in a field starts nothing; Enter on the focused
// button repairs.
TEST_F(WineWindowTest, TypingAtStartReplacesThePortAndEnterPressesOnlyTheButton) {
  server_.Damage();
  // The copy of the selection shows that the window takes keys and that all of
  // "3306" is selected.
  display_.Copy(form_, "ctrl+c", [](const std::string& text) { return text == "3306"; });
  ASSERT_TRUE(display_.TryType(form_, server_.PortText()));
  EXPECT_EQ(display_.Copy(form_, "ctrl+a ctrl+c", [](const std::string& text) { return !text.empty(); }),
            server_.PortText());

  // Return in the port field, then Tab, Tab to the host field and Return there. Keys
  // are taken in order: had a Return started a run, the copy after it would meet its
  // box instead of the host field.
  display_.Key(form_, "Return Tab Tab Return");
  EXPECT_EQ(display_.Copy(form_, "ctrl+a ctrl+c", [](const std::string& text) { return !text.empty(); }),
            "127.0.0.1");
  EXPECT_FALSE(display_.HasWindow("^Project1$")) << "Enter in a field started a run";

  display_.Key(form_, "Tab Tab Return");  // from the host field to the port field, then to the button
  const Box done = ReadAndCloseBox(false);
  EXPECT_NE(done.copied.find("修复完成！"), std::string::npos) << done.copied;
  support::ExpectTheTableIsRepaired(server_.port());
}

TEST_F(WineWindowTest, RepairsReportsARefusedPortAndRepairsAgain) {
  server_.Damage();
  const Box done = Repair(server_.PortText(), false);
  EXPECT_NE(done.copied.find("Project1"), std::string::npos) << done.copied;
  EXPECT_NE(done.copied.find("修复完成！"), std::string::npos) << done.copied;
  EXPECT_EQ(done.red_pixels, 0) << "the completion box has no icon";
  support::ExpectTheTableIsRepaired(server_.port());

  support::SqlSession(server_.port()).Execute("INSERT INTO unique_no (id) VALUES ('between')");
  // Port 1 on the loopback: nothing listens there, the connection is refused.
  const Box refused = Repair("1", true);
  EXPECT_NE(refused.copied.find("Project1"), std::string::npos) << refused.copied;
  EXPECT_NE(refused.copied.find("Can't connect to server on '127.0.0.1' (10061) — 127.0.0.1, port 1."),
            std::string::npos)
      << refused.copied;
  EXPECT_GT(refused.red_pixels, 50) << "the error box shows no stop icon";
  EXPECT_TRUE(display_.HasWindow("unique_no")) << "the window is gone after the error";

  EXPECT_NE(Repair(server_.PortText(), false).copied.find("修复完成！"), std::string::npos);
  support::ExpectTheTableIsRepaired(server_.port());

  // Closing the window ends the program. Alt+F4 is pressed again while the window
  // is still there: a key can reach a busy machine's window before it takes keys.
  const bool closed = support::WaitUntil(
      [&] {
        display_.TryKey(form_, "alt+F4");
        return support::WaitUntil([&] { return !display_.HasWindow("unique_no"); }, std::chrono::seconds(5));
      },
      std::chrono::seconds(60));
  ASSERT_TRUE(closed) << "the window is still there after Alt+F4; visible windows: "
                      << display_.VisibleWindowTitles();
  EXPECT_EQ(program_->Wait(std::chrono::seconds(60)).exit_code, 0);
}

}  // namespace
