// Program entry: the application, its one window, and the message loop.
#include <QApplication>
#include <QIcon>

#include "Unit1.h"
#include "translation.h"

int main(int argc, char** argv) {
  // QApplication takes the user's locale; the window's own texts follow its language.
  QApplication app(argc, argv);
  repair::UseLanguage(repair::OperatorsLanguage());
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON.xpm")));
  TForm1 Form1;
  Form1.show();
  return QApplication::exec();
}
