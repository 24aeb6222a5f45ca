/*
 * Tests the two implementations that can stand behind Dialogs::instance(): the scripted fake,
 * which records calls and answers from queues, and QtDialogs, which shows real boxes. The fake is
 * called directly and its record is checked afterwards. A real box blocks its caller in a modal
 * event loop, so those tests first arm when_modal, then make the blocking call. The armed callback
 * inspects the box, stores what it saw in the test's locals and ends the box, which lets the call
 * return and the checks run.
 */
#include "ui/dialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "qt_support/scripted_dialogs.h"
#include "support/test_files.h"
#include "ui/translations.h"

namespace pos {
namespace {

using test::DialogCall;
using test::DialogKind;
using test::ScopedDialogs;
using test::ScriptedDialogs;

TEST(Dialogs, ScopedFakeReplacesTheRealBoxesAndPutsThemBack) {
    ASSERT_NE(dynamic_cast<QtDialogs*>(&Dialogs::instance()), nullptr);
    {
        // The inner scope matters: the fake is the current instance just while this object lives,
        // and the last check needs it gone.
        ScopedDialogs dialogs;
        EXPECT_EQ(&Dialogs::instance(), &dialogs.get());
        Dialogs::instance().info(nullptr, QStringLiteral("Éxito"), QStringLiteral("Guardado"));
        EXPECT_EQ(dialogs->calls().size(), 1u);
    }
    EXPECT_NE(dynamic_cast<QtDialogs*>(&Dialogs::instance()), nullptr);
}

TEST(ScriptedDialogs, RecordsEveryBoxAndAnswersFromTheQueuesInOrder) {
    ScopedDialogs dialogs;
    // Answers wait in queues by kind, so the warning and the error shown between questions use
    // none up. The first question below gets true, the second false. A scripted nullopt stands for
    // a cancelled input.
    dialogs->answer_yes_no(true);
    dialogs->answer_yes_no(false);
    dialogs->answer_text(QStringLiteral("36.5"));
    dialogs->answer_text(std::nullopt);
    dialogs->answer_folder(QStringLiteral("/tmp/export"));

    Dialogs& d = Dialogs::instance();
    d.warning(nullptr, QStringLiteral("Atención"), QStringLiteral("Ingrese un nombre"));
    EXPECT_TRUE(d.ask_yes_no(nullptr, QStringLiteral("Confirmar"), QStringLiteral("¿Eliminar?")));
    d.error(nullptr, QStringLiteral("Error"), QStringLiteral("Sin conexión"));
    EXPECT_FALSE(d.ask_yes_no(nullptr, QStringLiteral("Confirmar"), QStringLiteral("¿Anular?")));
    EXPECT_EQ(d.ask_text(nullptr, QStringLiteral("Tasa"), QStringLiteral("Bs por $"), QString()),
              std::optional<QString>(QStringLiteral("36.5")));
    EXPECT_EQ(d.ask_text(nullptr, QStringLiteral("Tasa"), QStringLiteral("Otra"), QString()),
              std::nullopt);
    EXPECT_EQ(d.choose_folder(nullptr, QStringLiteral("Carpeta"), QStringLiteral("/tmp")),
              std::optional<QString>(QStringLiteral("/tmp/export")));
    d.info(nullptr, QStringLiteral("Éxito"), QStringLiteral("Exportado"));

    // All eight calls share one record in the order they were made, whatever their kind. For a
    // text input the prompt is recorded as the text, and for a folder chooser the start folder is.
    const std::vector<DialogCall> expected = {
        {DialogKind::warning, QStringLiteral("Atención"), QStringLiteral("Ingrese un nombre")},
        {DialogKind::question, QStringLiteral("Confirmar"), QStringLiteral("¿Eliminar?")},
        {DialogKind::error, QStringLiteral("Error"), QStringLiteral("Sin conexión")},
        {DialogKind::question, QStringLiteral("Confirmar"), QStringLiteral("¿Anular?")},
        {DialogKind::text, QStringLiteral("Tasa"), QStringLiteral("Bs por $")},
        {DialogKind::text, QStringLiteral("Tasa"), QStringLiteral("Otra")},
        {DialogKind::folder, QStringLiteral("Carpeta"), QStringLiteral("/tmp")},
        {DialogKind::info, QStringLiteral("Éxito"), QStringLiteral("Exportado")},
    };
    EXPECT_EQ(dialogs->calls(), expected);
    EXPECT_EQ(dialogs->calls_of(DialogKind::question).size(), 2u);
    EXPECT_EQ(dialogs->last(), expected.back());
    EXPECT_TRUE(
        dialogs->saw(DialogKind::error, QStringLiteral("Error"), QStringLiteral("Sin conexión")));
    // The same title and text under another kind must not match.
    EXPECT_FALSE(
        dialogs->saw(DialogKind::info, QStringLiteral("Error"), QStringLiteral("Sin conexión")));
    // The five scripted answers have all been taken. One left over would also fail the test when
    // the fake is destroyed.
    EXPECT_EQ(dialogs->pending_answers(), 0u);
}

TEST(ScriptedDialogs, UnscriptedQuestionsFailTheTestAndAnswerNo) {
    struct Case {
        const char* what;
        std::function<void(ScriptedDialogs&)> ask;
        // A part of the failure message to expect, not the whole of it.
        const char* failure;
    };
    const Case cases[] = {
        {"question",
         [](ScriptedDialogs& d) {
             // This check has to pass inside the captured statement: EXPECT_NONFATAL_FAILURE
             // accepts exactly one failure, so a wrong answer would add a second and be noticed.
             EXPECT_FALSE(d.ask_yes_no(nullptr, QStringLiteral("Confirmar"),
                                       QStringLiteral("¿Borrar todo?")));
         },
         "unscripted question \"Confirmar\" / \"¿Borrar todo?\""},
        {"text",
         [](ScriptedDialogs& d) {
             EXPECT_EQ(
                 d.ask_text(nullptr, QStringLiteral("Tasa"), QStringLiteral("Valor"), QString()),
                 std::nullopt);
         },
         "unscripted text input"},
        {"folder",
         [](ScriptedDialogs& d) {
             EXPECT_EQ(d.choose_folder(nullptr, QStringLiteral("Respaldo"), QString()),
                       std::nullopt);
         },
         "unscripted folder chooser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fake for each case keeps its count of calls at one.
        ScriptedDialogs dialogs;
        EXPECT_NONFATAL_FAILURE(c.ask(dialogs), c.failure);
        // The call is recorded even though no answer was ready for it.
        EXPECT_EQ(dialogs.calls().size(), 1u);
    }
}

TEST(ScriptedDialogs, AnswersNeverAskedForFailTheTest) {
    // The fake is built inside the braces because its destructor reports the unused answer, and
    // that has to happen while failures are being captured.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedDialogs dialogs;
            dialogs.answer_yes_no(true);
        },
        "never used");
    EXPECT_NONFATAL_FAILURE({ ScriptedDialogs().last(); }, "no dialog was shown");
}

// Runs `act` on the modal dialog as soon as it is up.
void when_modal(std::function<void(QWidget*)> act) {
    // Call this before the blocking dialog call, whose own event loop then fires the timer. Until
    // a modal widget exists each tick does nothing. The timer stays armed until one appears, so
    // every use must be paired with one dialog.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before acting, so that an event loop run inside `act` cannot fire it again.
            // Deletion is deferred because this lambda is running on the timer's own signal.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start(10);
}

// Compares the raw text exactly, mnemonic "&" included, and returns null when no button matches.
// Callers then close the box themselves, so a missing button shows up as a failed check and not as
// a test that hangs.
QAbstractButton* button_with_text(QWidget* dialog, const QString& text) {
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (b->text() == text) return b;
    }
    return nullptr;
}

// Qt's own chooser, with Qt's Spanish texts as the program installs them: it
// opens at the folder given, or at the nearest folder above it that exists.
TEST(QtDialogs, TheFolderChooserSpeaksSpanishAndOpensAtTheFolderInUse) {
    // The label checks below depend on the translations, so there is no point in going on without
    // them.
    ASSERT_EQ(install_spanish_translations(), QString()) << "qtbase_es.qm missing";
    const test::TempDir home("velmora-chooser");
    const QString here = QString::fromStdString(home.path().string());
    // The new temporary folder is empty, so "Backups/2025" does not exist in it and the chooser
    // must climb two levels, back to `here`.
    for (const QString& start : {here, here + QStringLiteral("/Backups/2025")}) {
        SCOPED_TRACE(start.toStdString());
        QString opened_at;
        QStringList texts;
        // Capturing locals by reference works because choose_folder returns only after the dialog
        // has closed, while they are still alive.
        when_modal([&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            // With some other kind of dialog `opened_at` and `texts` stay empty and the checks
            // below fail.
            if (chooser != nullptr) {
                opened_at = chooser->directory().absolutePath();
                for (const QLabel* l : chooser->findChildren<QLabel*>()) texts << l->text();
                for (const QAbstractButton* b : chooser->findChildren<QAbstractButton*>())
                    texts << b->text();
            }
            // Outside the `if`, so whatever dialog came up is closed and the call returns. Closing
            // counts as cancelling, hence the nullopt expected below.
            modal->close();
        });
        EXPECT_EQ(QtDialogs().choose_folder(nullptr, QStringLiteral("Carpeta"), start),
                  std::nullopt);
        EXPECT_EQ(opened_at, here);
        for (const char* spanish : {"Ver en:", "Directorio:", "&Seleccionar", "Cancelar"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(spanish)))
                << spanish << " not in " << texts.join(QStringLiteral(" | ")).toStdString();
    }
    // The standard context menu of every entry.
    QLineEdit entry;
    // Qt hands this menu over to the caller, which has to delete it.
    std::unique_ptr<QMenu> menu(entry.createStandardContextMenu());
    QStringList items;
    // An action's text may carry its shortcut after a tab, so "&Copiar\tCtrl+C" is cut down to
    // "&Copiar".
    for (const QAction* a : menu->actions()) items << a->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_TRUE(items.contains(QStringLiteral("&Copiar"))) << items.join(' ').toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("Seleccionar todo")))
        << items.join(' ').toStdString();
}

TEST(QtDialogs, QuestionsOfferSiAndNo) {
    struct Case {
        const char* click;  // nullptr: Escape
        bool answer;
    };
    for (const Case c : {Case{"Sí", true}, Case{"No", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.click ? c.click : "Escape");
        QStringList seen;
        when_modal([&seen, c](QWidget* box) {
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) seen << b->text();
            // The cast is unchecked and relies on ask_yes_no showing a QMessageBox.
            seen << box->windowTitle() << static_cast<QMessageBox*>(box)->text();
            if (c.click) {
                // If the button is missing, closing the box still ends the modal loop. For "Sí"
                // the answer is then wrong, and the list of seen texts shows which label was
                // absent.
                if (QAbstractButton* b = button_with_text(box, QString::fromUtf8(c.click)))
                    b->click();
                else
                    box->close();
            } else {
                // Dismissing the question must count as No.
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        QtDialogs real;
        EXPECT_EQ(real.ask_yes_no(nullptr, QStringLiteral("Confirmar"), QStringLiteral("¿Seguro?")),
                  c.answer);
        EXPECT_TRUE(seen.contains(QStringLiteral("Sí")));
        EXPECT_TRUE(seen.contains(QStringLiteral("No")));
        EXPECT_TRUE(seen.contains(QStringLiteral("Confirmar")));
        EXPECT_TRUE(seen.contains(QStringLiteral("¿Seguro?")));
    }
}

TEST(QtDialogs, ReturnConfirmsASaleButNeverADeletion) {
    using Ask = bool (QtDialogs::*)(QWidget*, const QString&, const QString&);
    // The two ways of asking differ in what the Return key does: `return_answers` is the result
    // expected for it.
    struct Case {
        const char* what;
        Ask ask;
        bool return_answers;
    };
    for (const Case c : {Case{"confirm", &QtDialogs::ask_to_confirm, true},
                         Case{"guard", &QtDialogs::ask_yes_no, false}}) {
        // Of the four combinations only ask_to_confirm with Return gives true. Escape gives false
        // for both, so a box that is waved away never confirms.
        for (const bool escape : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (escape ? " Escape" : " Return"));
            when_modal([escape](QWidget* box) {
                QTest::keyClick(box, escape ? Qt::Key_Escape : Qt::Key_Return);
            });
            QtDialogs real;
            EXPECT_EQ(
                (real.*c.ask)(nullptr, QStringLiteral("Confirmar"), QStringLiteral("¿Seguro?")),
                !escape && c.return_answers);
        }
    }
}

TEST(QtDialogs, MessageBoxesShowTitleTextAndAceptar) {
    using Show = void (QtDialogs::*)(QWidget*, const QString&, const QString&);
    struct Case {
        Show show;
        QMessageBox::Icon icon;
    };
    for (const Case c : {Case{&QtDialogs::info, QMessageBox::Information},
                         Case{&QtDialogs::warning, QMessageBox::Warning},
                         Case{&QtDialogs::error, QMessageBox::Critical}}) {
        SCOPED_TRACE(static_cast<int>(c.icon));
        QString title, text;
        // The starting values differ from the expected ones (no icon, automatic format, no
        // button), so a callback that did not run cannot pass for a correct box.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat format = Qt::AutoText;
        bool had_aceptar = false;
        when_modal([&](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
            icon = box->icon();
            QAbstractButton* ok = button_with_text(box, QStringLiteral("Aceptar"));
            had_aceptar = ok != nullptr;
            // Either branch ends the box, since the show call blocks until it is gone.
            if (ok)
                ok->click();
            else
                box->close();
        });
        QtDialogs real;
        (real.*c.show)(nullptr, QStringLiteral("Éxito"), QStringLiteral("Cliente guardado"));
        EXPECT_EQ(title, QStringLiteral("Éxito"));
        EXPECT_EQ(text, QStringLiteral("Cliente guardado"));
        EXPECT_EQ(icon, c.icon);
        // A client named "<b>Ana</b>" is shown as typed, never as markup.
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_TRUE(had_aceptar);
    }
}

TEST(QtDialogs, TextInputGivesTheTypedTextOrNothingWhenCancelled) {
    QtDialogs real;
    // The first dialog must open with the initial value 36.50. The callback replaces it with 40.25
    // and accepts, so the result proves that the edited text is returned and not the initial one.
    when_modal([](QWidget* w) {
        auto* dialog = static_cast<QInputDialog*>(w);
        EXPECT_EQ(dialog->textValue(), QStringLiteral("36.50"));
        dialog->setTextValue(QStringLiteral("40.25"));
        dialog->accept();
    });
    EXPECT_EQ(real.ask_text(nullptr, QStringLiteral("Tasa"), QStringLiteral("Bs por $"),
                            QStringLiteral("36.50")),
              std::optional<QString>(QStringLiteral("40.25")));

    when_modal([](QWidget* w) {
        EXPECT_NE(button_with_text(w, QStringLiteral("Cancelar")), nullptr);
        // Cancelling must give nullopt, which callers can tell from an empty text that was
        // accepted.
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_EQ(real.ask_text(nullptr, QStringLiteral("Tasa"), QStringLiteral("Bs por $"), QString()),
              std::nullopt);
}

}  // namespace
}  // namespace pos
