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
    // The two kinds of yes/no question, which differ in the answer Return gives.
    enum class Question {
        guard,    // deletes, voids, empties, resets or closes: Return says "No"
        confirm,  // confirms a sale, a payment or a save: Return says "Sí"
    };
    // The button Return presses for a kind of question; true for "Sí".
    static bool yes_by_default(Question kind);

    // Yes/no question guarding a step that loses something; true for yes.
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
    // Yes/no question confirming a sale, a payment or a save; true for yes.
    // Answered like any other question unless a service tells them apart.
    virtual bool ask_to_confirm(QWidget* parent, const QString& title, const QString& text) {
        return ask_yes_no(parent, title, text);
    }
    // Text input; nullopt when cancelled.
    virtual std::optional<QString> ask_text(QWidget* parent, const QString& title,
                                            const QString& label,
                                            const QString& initial = QString()) = 0;
    // Folder chooser opening at `start` (the folder now in use: its nearest
    // existing parent when it is gone); nullopt when cancelled.
    virtual std::optional<QString> choose_folder(QWidget* parent, const QString& title,
                                                 const QString& start) = 0;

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
    bool ask_to_confirm(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label,
                                    const QString& initial) override;
    std::optional<QString> choose_folder(QWidget* parent, const QString& title,
                                         const QString& start) override;

  private:
    static bool ask(QWidget* parent, const QString& title, const QString& text, Question kind);
};

}  // namespace pos
