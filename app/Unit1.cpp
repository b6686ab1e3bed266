#include "Unit1.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTextBlock>

#include <cmath>

#include "application.h"
#include "frame_margins.h"
#include "message_text.h"
#include "platform.h"
#include "repair_settings.h"
#include "run_repair.h"

namespace {

// The designed outer size of the window, frame included.
constexpr QSize kOuterSize(437, 121);

// The memo's lines, each followed by CR LF, as the script reaches the server.
std::string LinesOf(const QPlainTextEdit& memo) {
  std::string text;
  for (QTextBlock line = memo.document()->begin(); line.isValid(); line = line.next()) {
    text += line.text().toStdString();
    text += "\r\n";
  }
  return text;
}

// A run blocks the event loop, so input given meanwhile waits in the queue. This
// shows the busy cursor for the run and afterwards drops that waiting input, so
// that the window takes none while it runs.
class RunInProgress : public QObject {
 public:
  RunInProgress() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);  // show it now
  }
  ~RunInProgress() override {
    qApp->installEventFilter(this);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::Shortcut:
        return true;
      default:
        return false;
    }
  }
};

// Windows' habits for its controls, which Qt leaves to the platform's dialogs: a
// field that gains the focus by the window's activation selects its text, as one
// entered by Tab already does in Qt, so that typing replaces it; a focused push button
// is pressed by Enter as well as by Space. Enter in a field still does nothing.
class WindowsKeyboardHabits : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      auto* field = qobject_cast<QLineEdit*>(watched);
      if (field && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
        field->selectAll();
    } else if (event->type() == QEvent::KeyPress) {
      auto* button = qobject_cast<QPushButton*>(watched);
      const auto* key = static_cast<QKeyEvent*>(event);
      if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat() &&
          (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        button->click();
        return true;
      }
    }
    return false;
  }
};

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  // The form's "place" is the designed top-left of the frame, which is what
  // QWidget::move places (uic keeps only the size of a top-level form).
  move(property("place").toPoint());

  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  QFont designed = font();
  designed.setStyleHint(QFont::SansSerif);  // where "MS Sans Serif" is missing
  setFont(designed);

  repair::GiveFixedAccount(con);
  con.Server = repair::kDefaultHost;
  qry1.Connection = &con;

  auto* habits = new WindowsKeyboardHabits(this);
  for (QWidget* control :
       {static_cast<QWidget*>(edt1), static_cast<QWidget*>(edt2), static_cast<QWidget*>(btn1)}) {
    control->installEventFilter(habits);
  }

  connect(btn1, &QPushButton::clicked, this,
          [this] { application::CallHandler([this] { btn1Click(btn1); }); });
}

bool TForm1::event(QEvent* event) {
  // The designed place and size are the frame's, which the window system reports only
  // once the window is shown: the client area is fitted inside it then.
  const auto type = event->type();
  if (!frame_fitted_ && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
    if (const auto frame = Frame()) {
      frame_fitted_ = true;
      setGeometry(QRect(property("place").toPoint(), kOuterSize) - *frame);
    }
  }
  return QWidget::event(event);
}

std::optional<QMargins> TForm1::Frame() const {
  if (!isVisible()) return std::nullopt;
  // Windows tells the frame it draws; its pixels are Qt's times the screen's scale.
  if (QGuiApplication::platformName() == QLatin1String("windows")) {
    const auto drawn = app::WindowFrameMargins(static_cast<std::uintptr_t>(winId()));
    if (!drawn) return std::nullopt;
    const double scale = devicePixelRatioF();
    const auto logical = [scale](int pixels) { return static_cast<int>(std::lround(pixels / scale)); };
    return QMargins(logical(drawn->left), logical(drawn->top), logical(drawn->right), logical(drawn->bottom));
  }
  // Elsewhere the window manager's frame shows in Qt's frame geometry once it is
  // there. It may have no width at all, only a caption (Wine's, under a window
  // manager that draws the borders), so only a frame of no size at all is waited for.
  const QRect outer = frameGeometry(), client = geometry();
  const QMargins managed(client.left() - outer.left(), client.top() - outer.top(),
                         outer.right() - client.right(), outer.bottom() - client.bottom());
  if (managed.isNull()) return std::nullopt;
  return managed;
}

void TForm1::btn1Click(QObject* /*sender*/) {
  {
    RunInProgress busy;
    repair::RunRepair({.host = edt2->text().toStdString(),
                       .port_text = edt1->text().toStdString(),
                       .script = LinesOf(*mmo1),
                       .executable_path = repair::platform::ExecutablePath()},
                      con, qry1);
  }
  application::ShowMessage(QString::fromUtf8(repair::kCompletionMessage.data(),
                                             static_cast<qsizetype>(repair::kCompletionMessage.size())));
}
