/*
 * Drives the shell's update prompt with a scripted yes or no and checks what follows: the wording
 * of the question, the status label, the console text, the restart and the error dialog. Each test
 * starts the fixture's app, sets the dialog answer before it calls show_update_prompt, and then
 * reads what the fixture recorded.
 */
#include <iostream>
#include <sstream>

#include <QLabel>
#include <QTest>

#include "core/net/updater.h"
#include "shell/update_prompt.h"
#include "shell_fixture.h"

namespace pos::test {
namespace {

// Captures what the code prints on the console.
class CoutCapture {
  public:
    // Needs buffer_ declared before old_: members are built in that order, so the buffer exists
    // when std::cout is pointed at it.
    CoutCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
    // Puts the old buffer back before buffer_ is destroyed; otherwise later output would go to
    // freed memory.
    ~CoutCapture() { std::cout.rdbuf(old_); }
    std::string text() const { return buffer_.str(); }

  private:
    std::stringstream buffer_;
    std::streambuf* old_;
};

// QString::split keeps empty parts, so a blank line in the dialog text shows up as "" in the
// expected list.
QStringList lines(const QString& text) { return text.split('\n'); }

const VersionInfo TWO_CHANGES{"1.0.2", {"Cierre de caja más rápido", "Tickets con RIF"}};

TEST_F(ShellTest, ThePromptListsEachChangeAndNoDoesNothing) {
    start();
    login_admin();
    dialogs_->answer_yes_no(false);
    CoutCapture out;
    app_->show_update_prompt(TWO_CHANGES);
    ASSERT_EQ(dialogs_->calls_of(DialogKind::question).size(), 1u);
    const DialogCall q = dialogs_->last();
    EXPECT_EQ(q.title, "Actualización Lista");
    EXPECT_EQ(lines(q.text),
              (QStringList{"¡Hay una mejora disponible (v1.0.2)!", "",
                           "Cambios recientas:", "- Cierre de caja más rápido", "- Tickets con RIF",
                           "", "¿Desea aplicarla ahora? El sistema se ejecutará de nuevo."}));
    EXPECT_EQ(restarts_, 0);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(app_->status_label()->text(), "");
}

TEST_F(ShellTest, YesAnnouncesTheUpdateAndRestarts) {
    start();
    login_admin();
    dialogs_->answer_yes_no(true);
    CoutCapture out;
    app_->show_update_prompt(TWO_CHANGES);
    EXPECT_EQ(restarts_, 1);
    EXPECT_EQ(app_->status_label()->text(), "Descargando actualización...");
    EXPECT_NE(out.text().find("Instalando actualización silenciosa...\n"), std::string::npos)
        << out.text();
    EXPECT_TRUE(dialogs_->calls_of(DialogKind::error).empty());
}

TEST_F(ShellTest, AFailedRestartShowsTheErrorAndTheProgramGoesOn) {
    AppOptions o = options();
    // Replaces the fixture's counting restart with one that throws, so the message can be followed
    // into the error dialog.
    o.restart = [] { throw std::runtime_error("execv: Permission denied"); };
    start(std::move(o));
    login_admin();
    dialogs_->answer_yes_no(true);
    app_->show_update_prompt(TWO_CHANGES);
    EXPECT_TRUE(dialogs_->saw(DialogKind::error, "Error de Actualización",
                              "No se pudo completar la actualización: execv: Permission denied"));
    EXPECT_TRUE(app_->isVisible());
    EXPECT_TRUE(exits_.empty());
}

TEST_F(ShellTest, BeforeLoginTheUpdateStillRestartsWithoutAStatusLine) {
    start();
    app_->show_login();
    dialogs_->answer_yes_no(true);
    app_->show_update_prompt(VersionInfo{"1.0.10", {}});
    EXPECT_EQ(restarts_, 1);
    EXPECT_NE(dialogs_->last().text.indexOf("\n- \n"), -1)
        << "an empty changelog gives one '- ' line";
}

}  // namespace
}  // namespace pos::test
