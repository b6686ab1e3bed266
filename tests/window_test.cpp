// The main window, driven through real widgets on Qt's offscreen platform, on every
// platform: nothing here needs a server.
#include <QDialog>
#include <QSignalSpy>

#include <optional>

#include "application.h"
#include "repair_settings.h"
#include "support/row_name.h"
#include "support/window_fixture.h"
#include "translation.h"

namespace {

using support::Child;
using WindowTest = support::WindowFixture;

TEST_F(WindowTest, HoldsTheDesignedValues) {
  EXPECT_EQ(form_.windowTitle(), QString::fromUtf8("【unique_no】表修复工具"));
  EXPECT_EQ(form_.frameGeometry(), QRect(496, 375, 437, 121));  // no frame offscreen
  EXPECT_EQ(form_.font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(form_.font().pointSize(), 8);
  EXPECT_EQ(form_.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
  EXPECT_TRUE(form_.windowIcon().availableSizes().contains(QSize(32, 32)));
  EXPECT_TRUE(form_.isWindow());
  EXPECT_EQ(qobject_cast<QDialog*>(&form_), nullptr);

  struct Component {
    const char* name;
    const char* class_name;
    QRect geometry;
    const char* text;
    bool hidden;
  };
  const Component components[] = {
      {"lbl1", "QLabel", QRect(216, 37, 36, 13), "端口：", false},
      {"lbl2", "QLabel", QRect(24, 37, 44, 13), "主机ip：", false},
      {"edt1", "QLineEdit", QRect(252, 35, 61, 21), "3306", false},
      {"btn1", "QPushButton", QRect(344, 32, 75, 25), "修复", false},
      {"edt2", "QLineEdit", QRect(68, 35, 125, 21), "127.0.0.1", false},
      {"mmo1", "QPlainTextEdit", QRect(8, 88, 1129, 121), nullptr, true},
  };
  const auto children = form_.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(children.size(), std::size(components));
  for (qsizetype i = 0; i < children.size(); ++i) {
    const Component& c = components[i];
    QWidget* widget = children[i];  // in the order the form creates them
    EXPECT_EQ(widget->objectName(), QString::fromLatin1(c.name));
    EXPECT_STREQ(widget->metaObject()->className(), c.class_name) << c.name;
    EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
    EXPECT_EQ(widget->isHidden(), c.hidden) << c.name;
    if (c.text) {
      EXPECT_EQ(widget->property("text").toString(), QString::fromUtf8(c.text)) << c.name;
    }
  }
  EXPECT_FALSE(btn1_->isDefault());
  EXPECT_FALSE(btn1_->autoDefault());

  // The hidden holder shows the script line by line.
  EXPECT_EQ(mmo1_->document()->blockCount(), 6);
  QString lines = mmo1_->toPlainText() + "\n";
  EXPECT_EQ(lines.replace("\n", "\r\n").toStdString(), repair::kRepairScript);

  EXPECT_FALSE(form_.con.Connected());
  EXPECT_EQ(form_.con.Database, "velkarin");
  EXPECT_EQ(form_.con.Username, "root");
  EXPECT_EQ(form_.con.Server, "127.0.0.1");
  EXPECT_EQ(form_.qry1.Connection, &form_.con);
}

TEST_F(WindowTest, StartsInThePortFieldAndTabsToTheButtonAndTheHost) {
  EXPECT_EQ(QApplication::focusWidget(), edt1_);
  for (QWidget* next :
       {static_cast<QWidget*>(btn1_), static_cast<QWidget*>(edt2_), static_cast<QWidget*>(edt1_)}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
}

// As in a Windows edit control, a field entered by the window's activation or by Tab
// has its text selected: what is typed replaces it.
TEST_F(WindowTest, TypingIntoAFieldJustEnteredReplacesItsText) {
  ASSERT_EQ(QApplication::focusWidget(), edt1_);
  QTest::keyClicks(edt1_, QStringLiteral("5"));
  EXPECT_EQ(edt1_->text(), QStringLiteral("5"));

  QTest::keyClick(edt1_, Qt::Key_Tab);
  QTest::keyClick(btn1_, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), edt2_);
  QTest::keyClicks(edt2_, QStringLiteral("10.0.0.5"));
  EXPECT_EQ(edt2_->text(), QStringLiteral("10.0.0.5"));
}

// A focused push button is pressed by Enter on Windows, as by Space. The port is one
// refused before any traffic, so the box shows that a run took place.
TEST_F(WindowTest, EnterOnTheFocusedButtonRuns) {
  edt1_->setText(QStringLiteral("70000"));
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    btn1_->setFocus();
    support::BoxAnswerer answerer;
    QTest::keyClick(btn1_, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_TRUE(answerer.seen().seen) << "no run for key " << key;
    EXPECT_EQ(answerer.seen().text, QStringLiteral("Port 70000 is outside the range 1 to 65535.")) << key;
  }
}

// During a run the window does not repaint; the wait cursor shows that it works, and
// is gone once the box tells the outcome.
TEST_F(WindowTest, ShowsTheWaitCursorForTheRunOnly) {
  edt1_->setText(QStringLiteral("70000"));
  std::optional<Qt::CursorShape> during_run;
  // Fires at the first chance the run gives the event loop: while it runs, if the
  // cursor is to be shown then.
  QTimer::singleShot(0, [&] {
    during_run = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
  });
  std::optional<Qt::CursorShape> at_the_box;
  support::BoxAnswerer answerer([&] {
    at_the_box = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
  });
  QTest::mouseClick(btn1_, Qt::LeftButton);
  ASSERT_TRUE(answerer.seen().seen);
  EXPECT_EQ(during_run, Qt::WaitCursor);
  EXPECT_EQ(at_the_box, Qt::ArrowCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WindowTest, EnterOrEscapeInAFieldStartsNothing) {
  QSignalSpy clicks(btn1_, &QPushButton::clicked);
  for (QLineEdit* field : {edt1_, edt2_}) {
    field->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(field, key);
  }
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_TRUE(form_.isVisible());
  EXPECT_FALSE(form_.con.Connected());
}

TEST_F(WindowTest, NeverShowsTheScriptHolder) {
  form_.resize(1600, 900);
  QApplication::processEvents();
  EXPECT_FALSE(mmo1_->isVisible());
  form_.showMaximized();
  QApplication::processEvents();
  EXPECT_FALSE(mmo1_->isVisible());
}

struct TitleCase {
  const char* path;
  const char* title;
};

class ApplicationTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitle, IsTheFileNameCutAtItsFirstDotInLowerCaseAfterTheFirstCharacter) {
  EXPECT_EQ(application::TitleFor(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().title))
      << GetParam().path;
}

const TitleCase kTitleCases[] = {
    {"/opt/valtu/Project1", "Project1"}, {"C:/Valtu/Project1.exe", "Project1"},
    {"/opt/PROJECT1.EXE", "Project1"},   {"/opt/project1.tar.gz", "project1"},
    {"/opt/ÄRGER.exe", "Ärger"},         {"/opt/.hidden", ""},
};

INSTANTIATE_TEST_SUITE_P(Paths, ApplicationTitle, ::testing::ValuesIn(kTitleCases), support::RowName());

// The boxes a run ends with: the completion box, and the error display for a failure
// found before any traffic, so that no server is needed.
TEST_F(WindowTest, ShowsTheOutcomeInABoxCaptionedWithTheTitle) {
  support::BoxAnswerer completion_answerer;
  application::ShowMessage(QString::fromUtf8("修复完成！"));
  const support::SeenBox& completion = completion_answerer.seen();
  ASSERT_TRUE(completion.seen);
  EXPECT_EQ(completion.title, QStringLiteral("window_test"));
  EXPECT_EQ(completion.text, QString::fromUtf8("修复完成！"));
  EXPECT_EQ(completion.icon, QMessageBox::NoIcon);
  EXPECT_EQ(completion.buttons, 1);
  EXPECT_TRUE(completion.ok_is_default);
  EXPECT_TRUE(completion.centred_on_screen);
  // Wide enough for its caption, with the icon, the close button and the margins that
  // Windows draws beside it, about a title bar's height each (Qt's own room for them,
  // 50 pixels, left "Project1" unreadable under Wine).
  const int caption =
      QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(completion.title);
  EXPECT_GE(completion.width, caption + 3 * completion.title_bar_height);

  edt1_->setText(QStringLiteral("70000"));
  const support::SeenBox error = Click();
  ASSERT_TRUE(error.seen);
  EXPECT_EQ(error.title, QStringLiteral("window_test"));
  EXPECT_EQ(error.text, QStringLiteral("Port 70000 is outside the range 1 to 65535."));
  EXPECT_EQ(error.icon, QMessageBox::Critical);
  EXPECT_EQ(error.format, Qt::PlainText);
  EXPECT_EQ(error.buttons, 1);
  EXPECT_EQ(edt1_->text(), QStringLiteral("70000"));
  EXPECT_TRUE(btn1_->isEnabled());
  EXPECT_FALSE(form_.con.Connected());
}

// The window's own texts beyond its design follow the operator's language: an error of
// ours, the boxes' button, the display of an error that is no exception of ours. The
// designed ones stay as they are.
TEST_F(WindowTest, SaysItsOwnTextsInTheOperatorsLanguage) {
  struct Case {
    repair::Language language;
    QString ok;
    QString port_refused;
    QString unknown;
  };
  const Case cases[] = {
      {repair::Language::English, QStringLiteral("OK"),
       QStringLiteral("Port 70000 is outside the range 1 to 65535."), QStringLiteral("Unknown error.")},
      {repair::Language::Chinese, QString::fromUtf8("确定"),
       QString::fromUtf8("端口 70000 不在 1 到 65535 的范围内."), QString::fromUtf8("未知错误.")},
  };
  for (const Case& c : cases) {
    repair::UseLanguage(c.language);
    EXPECT_EQ(btn1_->text(), QString::fromUtf8("修复"));
    edt1_->setText(QStringLiteral("70000"));
    const support::SeenBox refused = Click();
    EXPECT_EQ(refused.text, c.port_refused);
    EXPECT_EQ(refused.ok_text, c.ok);

    support::BoxAnswerer answerer;
    application::CallHandler([] { throw 0; });
    EXPECT_EQ(answerer.seen().text, c.unknown);
    EXPECT_EQ(answerer.seen().ok_text, c.ok);

    support::BoxAnswerer completion_answerer;
    application::ShowMessage(QString::fromUtf8("修复完成！"));
    EXPECT_EQ(completion_answerer.seen().text, QString::fromUtf8("修复完成！"));
    EXPECT_EQ(completion_answerer.seen().ok_text, c.ok);
  }
  repair::UseLanguage(repair::Language::English);
}

}  // namespace
