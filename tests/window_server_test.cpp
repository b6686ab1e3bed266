// The window's repair button against a real server, on Qt's offscreen platform.
#include <mysql.h>

#include <string>
#include <string_view>

#include "repair_settings.h"
#include "support/files.h"
#include "support/listener.h"
#include "support/repaired_table.h"
#include "support/sql_session.h"
#include "support/throwaway_server.h"
#include "support/window_fixture.h"

namespace {

class WindowServerTest : public support::WindowFixture {
 protected:
  support::ThrowawayServer server_;
};

TEST_F(WindowServerTest, AClickRepairsTheTableAndSaysSo) {
  server_.Damage();
  const auto log = server_.LogStatements();
  edt1_->setText(QString::number(server_.port()));

  const support::SeenBox box = Click();
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.title, QStringLiteral("window_server_test"));
  EXPECT_EQ(box.text, QString::fromUtf8("修复完成！"));
  support::ExpectTheTableIsRepaired(server_.port());

  // The script reached the server as the memo's lines, each ended by CR LF (the
  // server's log leaves out the last ";" and what follows it).
  const std::string logged = support::ReadFile(log);
  const std::string_view script = repair::kRepairScript;
  EXPECT_NE(logged.find(script.substr(0, script.size() - 3)), std::string::npos) << logged;
}

TEST_F(WindowServerTest, AfterAFailedClickTheWindowIsReadyForTheNext) {
  // The client library's own wording is pinned in the fault tests; here its start.
  struct Case {
    const char* host;
    std::string port_text;
    const char* message_start;
  };
  const Case cases[] = {
      {"127.0.0.1", "1", "Can't connect to server on '127.0.0.1' ("},
      {"<b>no-such-host</b>.invalid", server_.PortText(),
       "Unknown server host '<b>no-such-host</b>.invalid' ("},
      // Refused before any traffic: the client library would take this machine, and
      // repair this test's server.
      {"", server_.PortText(), "The host name is empty."},
  };
  for (const auto& c : cases) {
    edt2_->setText(QString::fromUtf8(c.host));
    edt1_->setText(QString::fromStdString(c.port_text));
    const support::SeenBox box = Click();
    ASSERT_TRUE(box.seen) << c.message_start;
    EXPECT_EQ(box.title, QStringLiteral("window_server_test"));
    EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(c.message_start))) << box.text.toStdString();
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_EQ(edt2_->text(), QString::fromUtf8(c.host));
    EXPECT_EQ(edt1_->text(), QString::fromStdString(c.port_text));
    EXPECT_TRUE(btn1_->isEnabled());
    EXPECT_FALSE(form_.con.Connected());
  }

  // The next click runs in full, and so does the one after it, on a new connection.
  edt2_->setText(QStringLiteral("127.0.0.1"));
  edt1_->setText(QString::number(server_.port()));
  EXPECT_EQ(Click().text, QString::fromUtf8("修复完成！"));
  const unsigned long first_session = mysql_thread_id(form_.con.Handle());
  support::SqlSession(server_.port()).Execute("INSERT INTO unique_no (id) VALUES ('between')");
  EXPECT_EQ(Click().text, QString::fromUtf8("修复完成！"));
  EXPECT_NE(mysql_thread_id(form_.con.Handle()), first_session);
  support::ExpectTheTableIsRepaired(server_.port());
}

// A server's text may hold direction controls, which would reorder what the box
// shows: they show escaped, and the rest as it came.
TEST_F(WindowServerTest, TheErrorBoxShowsDirectionControlsEscaped) {
  const support::ErrorGreetingListener refusing(1040, "repair \u202edeliaf ton saw \u2067<b>x</b>\u2069");
  edt1_->setText(QString::number(refusing.port()));
  const support::SeenBox box = Click();
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.text,
            QString::fromUtf8("Received error packet before completion of TLS handshake. The authenticity of "
                              "the following error cannot be verified: 1040 - "
                              R"(repair \u202edeliaf ton saw \u2067<b>x</b>\u2069 — 127.0.0.1, port )") +
                QString::number(refusing.port()) + QStringLiteral("."));
  EXPECT_EQ(box.icon, QMessageBox::Critical);
}

}  // namespace
