#pragma once

// What the window's tests share: the window with its components found by name, and a
// click on the repair button that answers the box the run ends with.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "Unit1.h"

namespace support {

template <typename Widget>
Widget* Child(QWidget& form, const char* name) {
  auto* widget = form.findChild<Widget*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// What a message box showed before the test pressed its OK button.
struct SeenBox {
  bool seen = false;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  int buttons = 0;
  QString ok_text;
  bool ok_is_default = false;
  bool centred_on_screen = false;
  int width = 0;
  int title_bar_height = 0;  // the box's style's
};

// Watches for the next message box, reads it and presses its OK button, so that a
// call that shows a box returns.
class BoxAnswerer {
 public:
  // `on_box` is called when the box is found, before it is read.
  explicit BoxAnswerer(std::function<void()> on_box = {}) {
    QObject::connect(&timer_, &QTimer::timeout, [this, on_box] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      timer_.stop();
      if (on_box) on_box();
      seen_.seen = true;
      seen_.title = box->windowTitle();
      seen_.text = box->text();
      seen_.icon = box->icon();
      seen_.format = box->textFormat();
      seen_.buttons = static_cast<int>(box->buttons().size());
      seen_.ok_text = box->button(QMessageBox::Ok)->text();
      seen_.ok_is_default = box->defaultButton() == box->button(QMessageBox::Ok);
      const QPoint offset = box->frameGeometry().center() - box->screen()->geometry().center();
      seen_.centred_on_screen = offset.manhattanLength() <= 2;
      seen_.width = box->width();
      seen_.title_bar_height = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    timer_.start(10);
  }
  const SeenBox& seen() const { return seen_; }

 private:
  QTimer timer_;
  SeenBox seen_;
};

class WindowFixture : public ::testing::Test {
 protected:
  TForm1 form_;
  QLineEdit* edt1_ = Child<QLineEdit>(form_, "edt1");
  QLineEdit* edt2_ = Child<QLineEdit>(form_, "edt2");
  QPushButton* btn1_ = Child<QPushButton>(form_, "btn1");
  QPlainTextEdit* mmo1_ = Child<QPlainTextEdit>(form_, "mmo1");

  void SetUp() override {
    form_.show();
    // QTest's own 5 s are short on two busy cores.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_, 60'000))
        << "the window did not become active within 60 s";
  }

  // Every box a case opened is gone again: only the window is left.
  void TearDown() override {
    QApplication::processEvents();
    EXPECT_EQ(QApplication::topLevelWidgets(), QWidgetList{&form_});
  }

  // Presses the repair button and returns the box the run ended with.
  SeenBox Click() {
    BoxAnswerer answerer;
    QTest::mouseClick(btn1_, Qt::LeftButton);
    return answerer.seen();
  }
};

}  // namespace support
