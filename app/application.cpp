#include "application.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

#include "message_text.h"

namespace application {
namespace {

// Widens `box` so that its caption can be read. Qt sizes a box by its text and buttons,
// with little room for the title bar, where Windows also draws the window's icon and
// its close button: a short message gave a box too narrow for "Project1".
void FitToCaption(QMessageBox& box) {
  const int caption =
      QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle());
  // The icon, the close button and the margins: about a title bar's height each.
  const int width = caption + 4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    // The box's own layout keeps its size: a spacer across its full width holds it open.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
  }
}

// The box's one button, named in the operator's language: Qt's own word is English.
void NameOkButton(QMessageBox& box) {
  const std::string ok = repair::Tr("OK");
  box.button(QMessageBox::Ok)->setText(QString::fromUtf8(ok.data(), static_cast<qsizetype>(ok.size())));
}

}  // namespace

QString TitleFor(const QString& executable_path) {
  const QString name = QFileInfo(executable_path).fileName().section(QLatin1Char('.'), 0, 0);
  return name.left(1) + name.mid(1).toLower();
}

QString Title() { return TitleFor(QCoreApplication::applicationFilePath()); }

void ShowException(const std::exception& error) {
  // The full stop is judged on the message as it came, as on the command line.
  const std::string shown = repair::LayoutControlsEscaped(repair::ShownError(error));
  QMessageBox box(QMessageBox::Critical, Title(), QString::fromStdString(shown), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  NameOkButton(box);
  FitToCaption(box);
  box.exec();
}

void ShowMessage(const QString& text) {
  // Without a parent the box is centred on the screen.
  QMessageBox box(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  NameOkButton(box);
  FitToCaption(box);
  box.exec();
}

}  // namespace application
