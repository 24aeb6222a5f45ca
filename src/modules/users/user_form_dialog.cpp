/*
 * Shows the window in which one account is created, edited or deleted, passing each change to
 * DatabaseManager and reporting its answer. The optional user_ decides the mode: empty means a new
 * account, a value means editing that row, and title, buttons and store call follow from it. The
 * constructor builds the widgets first and then fills them, because filling writes through the
 * entry pointers set while building. guardar() and eliminar() follow one path: call the store,
 * keep the window open with an error box if it refuses, otherwise close and emit the signal that
 * tells listeners to reload.
 */
#include "modules/users/user_form_dialog.h"

#include <utility>

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/database_manager.h"
#include "ui/dialogs.h"
#include "ui/field_names.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"
#include "ui/ui_components.h"

namespace pos {
namespace {

constexpr int WIDTH = 400;
// Every field and both buttons without scrolling; a lower screen makes the
// window lower (Theme::center_window) and only the fields scroll.
constexpr int HEIGHT = 700;
// Fits inside the window: 400 wide less the two 20 px margins of build_ui leaves 360, so a 330 px
// field has 30 px to spare.
constexpr int FIELD_WIDTH = 330;
// User 1 is the main administrator: it can be edited, never deleted.
constexpr std::int64_t MAIN_ADMIN = 1;

// An entry's text exactly as typed.
std::string typed(const QLineEdit* entry) { return us(entry->text()); }

// A null pixmap leaves the button with its text alone. The icon size is set to the pixmap's own,
// since the button would otherwise use the style's default size and could draw it smaller.
void set_icon(QPushButton* button, const QPixmap& icon) {
    if (icon.isNull()) return;
    button->setIcon(QIcon(icon));
    button->setIconSize(icon.size());
}

}  // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. The order matters: build_fields preselects the last entry.
const QStringList& UserFormDialog::roles() {
    static const QStringList list = {QStringLiteral("Administrador"), QStringLiteral("Vendedor")};
    return list;
}

// The title reads `user` before it is moved from: the ModalDialog base is initialised ahead of the
// members, so the name is still there when the title is made. Past the initialisers only user_ may
// be used.
UserFormDialog::UserFormDialog(QWidget* parent, DatabaseManager& db, std::optional<UserRow> user)
    : ModalDialog(
          parent, "user_form",
          user ? QStringLiteral("Editar: ") + qs(user->usuario_usuario) : QStringLiteral("Usuario"),
          WIDTH, HEIGHT),
      db_(db),
      user_(std::move(user)),
      icon_factory_(18, QColor(Qt::white)) {
    build_ui();
    if (is_edit()) fill_from(*user_);
}

void UserFormDialog::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    layout->addWidget(make_label(this, QStringLiteral("Datos del Usuario"),
                                 StyleRole::primary_label, 20, true, "lbl_datos_usuario"),
                      0, Qt::AlignHCenter);
    // The stretch of 1 gives the fields all the spare height, so in a low window they shrink and
    // the buttons keep their size.
    layout->addWidget(build_fields(this), 1);

    auto* guardar = Theme::make_button(this, {.text = QStringLiteral(" Guardar Usuario"),
                                              .role = StyleRole::success_button,
                                              .object_name = "btn_guardar",
                                              .font_size = 14,
                                              .width = 300,
                                              .height = 45});
    set_icon(guardar, icon_factory_.get_icon(QStringLiteral("save"), 18, QColor(Qt::white)));
    connect(guardar, &QPushButton::clicked, this, &UserFormDialog::guardar);
    layout->addWidget(guardar, 0, Qt::AlignHCenter);

    // is_edit() has to be tested first, because user_ is dereferenced right after it. A new
    // account and user 1 both end up without this button.
    if (is_edit() && user_->usuario_id != MAIN_ADMIN) {
        auto* eliminar = Theme::make_button(this, {.text = QStringLiteral(" Eliminar"),
                                                   .role = StyleRole::danger_button,
                                                   .object_name = "btn_eliminar",
                                                   .width = 300,
                                                   .height = 40});
        set_icon(eliminar, icon_factory_.get_icon(QStringLiteral("trash"), 18, QColor(Qt::white)));
        connect(eliminar, &QPushButton::clicked, this, &UserFormDialog::eliminar);
        layout->addWidget(eliminar, 0, Qt::AlignHCenter);
    }
}

QWidget* UserFormDialog::build_fields(QWidget* parent) {
    auto* body = new NativeScrollableFrame(parent, QLatin1String(Theme::BG_SECONDARY));
    body->setObjectName("user_form_body");
    auto* fields = new QVBoxLayout(body->inner);
    fields->setContentsMargins(0, 5, 0, 5);
    fields->setSpacing(6);
    fields->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto add_caption = [&](const QString& caption) {
        fields->addWidget(make_label(body->inner, caption, StyleRole::secondary_label, 12, true));
    };
    // Returns the entry so that the caller can keep it in its member. The extra 6 px after each
    // entry sets the next caption apart, so a caption reads as belonging to the entry below it.
    auto add_entry = [&](const QString& caption, const char* name) {
        add_caption(caption);
        QLineEdit* entry = make_entry(body->inner, name, caption, QString(), FIELD_WIDTH);
        fields->addWidget(entry);
        fields->addSpacing(6);
        return entry;
    };

    entry_usuario_ = add_entry(QStringLiteral("Nombre de Usuario"), "entry_usuario");
    entry_password_ =
        add_entry(QStringLiteral("Contraseña (vacío para no cambiar)"), "entry_password");
    entry_password_->setEchoMode(QLineEdit::Password);
    Theme::set_role(entry_password_, StyleRole::password_entry);
    entry_nombre_ = add_entry(QStringLiteral("Nombre Completo"), "entry_nombre");
    entry_apellido_ = add_entry(QStringLiteral("Apellido"), "entry_apellido");
    entry_email_ = add_entry(QStringLiteral("Correo Electrónico"), "entry_email");

    const QString rol_caption = QStringLiteral("Rol del Sistema");
    add_caption(rol_caption);
    combo_rol_ = new QComboBox(body->inner);
    combo_rol_->setObjectName("combo_rol");
    combo_rol_->setAccessibleName(rol_caption);
    combo_rol_->addItems(roles());
    // This is "Vendedor", so a new account becomes an administrator only if someone picks that
    // role. When editing, fill_from replaces the choice.
    combo_rol_->setCurrentText(roles().last());
    Theme::apply_combo_style(combo_rol_);
    combo_rol_->setFixedWidth(FIELD_WIDTH);
    fields->addWidget(combo_rol_);
    return body;
}

// The password entry is left blank on purpose: its caption promises that empty means unchanged,
// and guardar hands the empty text on to update_user.
void UserFormDialog::fill_from(const UserRow& user) {
    entry_usuario_->setText(qs(user.usuario_usuario));
    entry_nombre_->setText(qs(user.usuario_nombre));
    entry_apellido_->setText(qs(user.usuario_apellido));
    entry_email_->setText(qs(user.usuario_email));
    // A role outside the two offered (e.g. "Super Admin") stays as it is,
    // so saving the form does not change it unasked.
    const QString rol = qs(user.rol_nombre);
    // findText gives -1 for a missing text, and setCurrentText ignores a text that a non-editable
    // combo box does not hold. Without the added entry, a "Super Admin" would stay on "Vendedor"
    // and be saved as that.
    if (combo_rol_->findText(rol) < 0) combo_rol_->addItem(rol);
    combo_rol_->setCurrentText(rol);
}

void UserFormDialog::guardar() {
    Dialogs& dialogs = Dialogs::instance();
    const std::string password = typed(entry_password_);
    // An empty password stops only a new account. When editing it goes through to the store.
    if (!is_edit() && password.empty()) {
        dialogs.error(this, QStringLiteral("Error"),
                      QStringLiteral("La contraseña es requerida para nuevos usuarios"));
        return;
    }
    const std::string rol = us(combo_rol_->currentText());
    // Only the update passes an id; the other arguments are the same and in the same order for
    // both calls.
    const Result r = is_edit() ? db_.update_user(user_->usuario_id, typed(entry_usuario_), password,
                                                 typed(entry_nombre_), typed(entry_apellido_),
                                                 typed(entry_email_), rol)
                               : db_.add_user(typed(entry_usuario_), password, typed(entry_nombre_),
                                              typed(entry_apellido_), typed(entry_email_), rol);
    if (!r.ok) {
        // Pairs the store's column names with the entries they belong to, for rewording the
        // message. Password and role have no pair.
        dialogs.error(this, QStringLiteral("Error"),
                      named_as_form(qs(r.message), {{"usuario_usuario", entry_usuario_},
                                                    {"usuario_nombre", entry_nombre_},
                                                    {"usuario_apellido", entry_apellido_},
                                                    {"usuario_email", entry_email_}}));
        return;
    }
    dialogs.info(this, QStringLiteral("Éxito"), qs(r.message));
    close();
    emit saved();
}

// Needs a user to edit, since user_ is dereferenced without a test; build_ui creates the button
// only in that case. Answering no returns before the store is touched.
void UserFormDialog::eliminar() {
    Dialogs& dialogs = Dialogs::instance();
    if (!dialogs.ask_yes_no(this, QStringLiteral("Confirmar"),
                            QStringLiteral("¿Eliminar usuario?")))
        return;
    const Result r = db_.delete_user(user_->usuario_id);
    // A refusal is shown and the window stays, so nothing looks deleted that is not.
    if (!r.ok) {
        dialogs.error(this, QStringLiteral("Error"), qs(r.message));
        return;
    }
    // The deletion closing asks for waits for the event loop: the signal
    // still leaves from a living window.
    close();
    emit deleted();
}

}  // namespace pos
