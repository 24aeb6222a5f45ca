#pragma once

// A stand-in for the message boxes in widget tests: it records every box and
// answers questions, text inputs and folder choosers from queues the test
// fills beforehand. A question without a scripted answer fails the test.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "ui/dialogs.h"

namespace pos::test {

enum class DialogKind { info, warning, error, question, text, folder };

const char* to_string(DialogKind kind);

struct DialogCall {
    DialogKind kind;
    QString title;
    QString text;  // the label for text inputs; the folder it opens at for folder choosers

    bool operator==(const DialogCall&) const = default;
};

// Printed by GoogleTest in failure messages.
void PrintTo(const DialogCall& call, std::ostream* out);

class ScriptedDialogs final : public Dialogs {
  public:
    ScriptedDialogs() = default;
    // Answers that were scripted but never asked for fail the test too: the
    // question the test expected did not come.
    ~ScriptedDialogs() override;

    // Queue the next answers, one per question of that sort, in order.
    void answer_yes_no(bool yes) { yes_no_.push_back(yes); }
    void answer_text(std::optional<QString> text) { texts_.push_back(std::move(text)); }
    void answer_folder(std::optional<QString> folder) { folders_.push_back(std::move(folder)); }

    const std::vector<DialogCall>& calls() const { return calls_; }
    // The calls of one kind, in order.
    std::vector<DialogCall> calls_of(DialogKind kind) const;
    // The last call; fails the test and gives an empty call when none came.
    DialogCall last() const;
    bool saw(DialogKind kind, const QString& title, const QString& text) const;
    void clear_calls() { calls_.clear(); }
    // Scripted answers not yet used.
    std::size_t pending_answers() const { return yes_no_.size() + texts_.size() + folders_.size(); }

    void info(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label,
                                    const QString& initial) override;
    std::optional<QString> choose_folder(QWidget* parent, const QString& title,
                                         const QString& start) override;

  private:
    std::vector<DialogCall> calls_;
    std::deque<bool> yes_no_;
    std::deque<std::optional<QString>> texts_;
    std::deque<std::optional<QString>> folders_;
};

// Installs a fresh ScriptedDialogs for the scope and puts the real boxes back
// afterwards.
class ScopedDialogs {
  public:
    ScopedDialogs();
    ~ScopedDialogs();
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

    ScriptedDialogs& operator*() const { return *dialogs_; }
    ScriptedDialogs* operator->() const { return dialogs_; }
    ScriptedDialogs& get() const { return *dialogs_; }

  private:
    ScriptedDialogs* dialogs_;  // owned by Dialogs while installed
};

}  // namespace pos::test
