#include "shell/console_dialogs.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace pos {
namespace {

// A warning titled "Caja" with the text "Sin red" comes out as "[box warning] Caja", then "Sin
// red" on its own line.
void print(const char* kind, const QString& title, const QString& text) {
    std::cerr << "[box " << kind << "] " << title.toStdString() << "\n"
              << text.toStdString() << std::endl;
}

}  // namespace

bool console_trace_enabled() {
    const char* v = std::getenv("VELMORA_CONSOLE_TRACE");
    // Only the exact value "1" counts: "true", "01" and an empty value give false. The null test
    // comes first because strcmp must not receive the null of an unset variable.
    return v && std::strcmp(v, "1") == 0;
}

void ConsoleDialogs::info(QWidget*, const QString& title, const QString& text) {
    print("info", title, text);
}
void ConsoleDialogs::warning(QWidget*, const QString& title, const QString& text) {
    print("warning", title, text);
}
void ConsoleDialogs::error(QWidget*, const QString& title, const QString& text) {
    print("error", title, text);
}
bool ConsoleDialogs::ask_yes_no(QWidget*, const QString& title, const QString& text) {
    print("question", title, text);
    return false;
}
std::optional<QString> ConsoleDialogs::ask_text(QWidget*, const QString& title,
                                                const QString& label, const QString&) {
    print("input", title, label);
    return std::nullopt;
}
std::optional<QString> ConsoleDialogs::choose_folder(QWidget*, const QString& title,
                                                     const QString& start) {
    print("folder", title, start);
    return std::nullopt;
}

}  // namespace pos
