/*
 * Keeps every box as a DialogCall in one list, in order of showing, and takes replies from three
 * queues the test fills beforehand. A question is recorded before its queue is looked at, so one
 * nobody scripted still turns up in calls(). An empty queue fails the test and declines, with no
 * or with no value, so the screen under test can carry on. ScopedDialogs hands ownership to
 * Dialogs and keeps a plain pointer for the test.
 */
#include "qt_support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace pos::test {

namespace {

// The queue must not be empty; both callers check first. The value is copied out before pop_front,
// which destroys the element. A queued nullopt is a scripted cancel and, unlike an empty queue, no
// failure.
std::optional<QString> take_front(std::deque<std::optional<QString>>& queue) {
    const bool given = queue.front().has_value();
    const QString value = given ? *queue.front() : QString();
    queue.pop_front();
    if (!given) return std::nullopt;
    return value;
}

}  // namespace

const char* to_string(DialogKind kind) {
    switch (kind) {
        case DialogKind::info:
            return "info";
        case DialogKind::warning:
            return "warning";
        case DialogKind::error:
            return "error";
        case DialogKind::question:
            return "question";
        case DialogKind::text:
            return "text";
        case DialogKind::folder:
            return "folder";
    }
    // Reached only by a value outside the enumerators; without a default label the compiler can
    // warn when a new kind has no case.
    return "?";
}

void PrintTo(const DialogCall& call, std::ostream* out) {
    *out << to_string(call.kind) << " \"" << call.title.toStdString() << "\" / \""
         << call.text.toStdString() << '"';
}

// Counts what is left over all three queues: two yes/no answers and one text give 3.
ScriptedDialogs::~ScriptedDialogs() {
    if (pending_answers() != 0) {
        ADD_FAILURE() << pending_answers()
                      << " scripted dialog answer(s) never used; the expected question did not "
                         "come";
    }
}

std::vector<DialogCall> ScriptedDialogs::calls_of(DialogKind kind) const {
    std::vector<DialogCall> out;
    for (const DialogCall& call : calls_) {
        if (call.kind == kind) out.push_back(call);
    }
    return out;
}

DialogCall ScriptedDialogs::last() const {
    if (calls_.empty()) {
        ADD_FAILURE() << "no dialog was shown";
        return {DialogKind::info, QString(), QString()};
    }
    return calls_.back();
}

// Compares all three fields in full, so part of a text does not match.
bool ScriptedDialogs::saw(DialogKind kind, const QString& title, const QString& text) const {
    for (const DialogCall& call : calls_) {
        if (call == DialogCall{kind, title, text}) return true;
    }
    return false;
}

void ScriptedDialogs::info(QWidget*, const QString& title, const QString& text) {
    calls_.push_back({DialogKind::info, title, text});
}

void ScriptedDialogs::warning(QWidget*, const QString& title, const QString& text) {
    calls_.push_back({DialogKind::warning, title, text});
}

void ScriptedDialogs::error(QWidget*, const QString& title, const QString& text) {
    calls_.push_back({DialogKind::error, title, text});
}

bool ScriptedDialogs::ask_yes_no(QWidget*, const QString& title, const QString& text) {
    calls_.push_back({DialogKind::question, title, text});
    if (yes_no_.empty()) {
        ADD_FAILURE() << "unscripted question \"" << title.toStdString() << "\" / \""
                      << text.toStdString() << "\" (answered no)";
        return false;
    }
    const bool yes = yes_no_.front();
    yes_no_.pop_front();
    return yes;
}

// The label is recorded as the call's text; the initial value is left out, so a test cannot read
// it back.
std::optional<QString> ScriptedDialogs::ask_text(QWidget*, const QString& title,
                                                 const QString& label, const QString&) {
    calls_.push_back({DialogKind::text, title, label});
    if (texts_.empty()) {
        ADD_FAILURE() << "unscripted text input \"" << title.toStdString() << "\" / \""
                      << label.toStdString() << "\" (cancelled)";
        return std::nullopt;
    }
    return take_front(texts_);
}

std::optional<QString> ScriptedDialogs::choose_folder(QWidget*, const QString& title,
                                                      const QString& start) {
    calls_.push_back({DialogKind::folder, title, start});
    if (folders_.empty()) {
        ADD_FAILURE() << "unscripted folder chooser \"" << title.toStdString() << "\" (cancelled)";
        return std::nullopt;
    }
    return take_front(folders_);
}

ScopedDialogs::ScopedDialogs() {
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // Taken before the move below, which leaves the local pointer null.
    dialogs_ = dialogs.get();
    Dialogs::install(std::move(dialogs));
}

ScopedDialogs::~ScopedDialogs() { Dialogs::install(nullptr); }

}  // namespace pos::test
