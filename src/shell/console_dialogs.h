#pragma once

#include "ui/dialogs.h"

namespace pos {

// Boxes written to the error output instead of shown: "title\ntext" per box;
// questions answer no, inputs and folder choosers are cancelled. Installed
// by the program when VELMORA_CONSOLE_TRACE=1, so a child process run by a
// test never waits on a box nobody can click.
class ConsoleDialogs final : public Dialogs {
  public:
    void info(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label,
                                    const QString& initial) override;
    std::optional<QString> choose_folder(QWidget* parent, const QString& title,
                                         const QString& start) override;
};

// True when VELMORA_CONSOLE_TRACE=1: boxes and screen changes go to the console.
bool console_trace_enabled();

}  // namespace pos
