// A yardstick of bench/wine_window_start.sh: Qt's own empty window, of the window's
// caption, place and client size, from the same Qt and linked as Project1.exe is
// (the same DLLs loaded late, the same manifest). What Project1.exe takes beyond it
// is the window's own: its form, fonts and icon.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("【unique_no】表修复工具"));
  // The window's client area inside its designed outer size of 437 x 121 under Wine's
  // frame as the window manager draws it (4 pixels around, a 23-pixel caption).
  window.move(496, 375);
  window.resize(429, 94);
  window.show();
  return QApplication::exec();
}
