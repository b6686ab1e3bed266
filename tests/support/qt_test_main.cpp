// main() for tests that drive widgets: a QApplication around the GoogleTest run.
// Widgets are driven on Qt's offscreen platform, whatever display the machine has.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the cases, as test discovery does at build time, needs no display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // Set here, not in the test's environment: Wine does not hand QT_ variables on.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
