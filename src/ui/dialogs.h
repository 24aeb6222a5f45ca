#pragma once

#include <memory>
#include <optional>

#include <QString>

class QWidget;

namespace pos {

// Every message box, question, text input and folder chooser of the program
// goes through this service, so tests can script the answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void info(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    // Yes/no question; true for yes.
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
    // Text input; nullopt when cancelled.
    virtual std::optional<QString> ask_text(QWidget* parent, const QString& title,
                                            const QString& label,
                                            const QString& initial = QString()) = 0;
    // Folder chooser; nullopt when cancelled.
    virtual std::optional<QString> choose_folder(QWidget* parent, const QString& title) = 0;

    // The process-wide instance (QtDialogs unless a test installed another).
    static Dialogs& instance();
    // Installs `dialogs` (tests); nullptr restores the real boxes.
    static void install(std::unique_ptr<Dialogs> dialogs);
};

// The real boxes (QMessageBox, QInputDialog, QFileDialog).
class QtDialogs final : public Dialogs {
public:
    void info(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label,
                                    const QString& initial) override;
    std::optional<QString> choose_folder(QWidget* parent, const QString& title) override;
};

}  // namespace pos
