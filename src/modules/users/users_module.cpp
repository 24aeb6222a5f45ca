/*
 * Shows the accounts in a table with a search entry, opens the form for one of them and deletes
 * the selected ones. load_users() is the centre: the constructor, each key released in the search
 * entry, a form's saved() or deleted() signal and a confirmed bulk deletion all end in it, so the
 * table shows what the store returned last. The delete button follows the table's selection and
 * has to be refreshed by hand after a reload. Bulk deletion drops the main administrator, asks
 * once, then deletes user by user and reports both outcomes.
 */
#include "modules/users/users_module.h"

#include <algorithm>
#include <exception>

#include <spdlog/logger.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "components/list_table.h"
#include "core/database_manager.h"
#include "modules/users/user_form_dialog.h"
#include "modules/users/user_table_model.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

constexpr int BAR_HEIGHT = 40;
constexpr int SEARCH_WIDTH = 250;
constexpr int ROW_HEIGHT = 40;
// The form dialog has its own constant for the same id; the two must agree, or one screen would
// delete an account that the other protects.
constexpr std::int64_t MAIN_ADMIN = 1;

}  // namespace

UsersModule::UsersModule(QWidget* parent, DatabaseManager& db)
    : QWidget(parent), db_(db), icon_factory_(20, QColor(Qt::white)) {
    setObjectName("users_module");
    set_icon_factory(this, &icon_factory_);
    // Has to come before load_users, which reads entry_buscar_ and uses model_, table_ and
    // btn_eliminar_, all null until the widgets are built.
    build_ui();
    load_users();
}

UsersModule::~UsersModule() = default;

void UsersModule::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);
    layout->addWidget(build_control_bar());
    layout->addWidget(build_table_card(), 1);
}

QWidget* UsersModule::build_control_bar() {
    auto* bar = new QWidget(this);
    bar->setObjectName("users_control_bar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* heading_box = new QWidget(bar);
    auto* heading_layout = new QHBoxLayout(heading_box);
    heading_layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("Gestión de Usuarios"), heading_box);
    heading->setObjectName("lbl_gestion_usuarios");
    heading_layout->addWidget(heading);
    Theme::apply_header_style(heading_box);
    row->addWidget(heading_box);
    row->addStretch(1);

    const QString hint = QStringLiteral("Buscar usuario...");
    entry_buscar_ = make_entry(bar, "entry_buscar_usuario", hint, QString(), SEARCH_WIDTH);
    entry_buscar_->setPlaceholderText(hint);
    // Sends the entry's events through eventFilter first, where a released key starts the search.
    entry_buscar_->installEventFilter(this);
    row->addWidget(entry_buscar_);

    auto* nuevo = Theme::make_button(bar, {.text = QStringLiteral("+ Nuevo Usuario"),
                                           .role = StyleRole::success_button,
                                           .object_name = "btn_nuevo_usuario",
                                           .font_size = 12,
                                           .height = BAR_HEIGHT});
    // An empty optional puts the form in its new-account mode.
    connect(nuevo, &QPushButton::clicked, this, [this] { open_user_form(std::nullopt); });
    row->addWidget(nuevo);

    btn_eliminar_ = Theme::make_button(bar, {.text = QStringLiteral(" Eliminar Seleccionados"),
                                             .role = StyleRole::danger_button,
                                             .object_name = "btn_eliminar_seleccionados",
                                             .font_size = 12,
                                             .height = BAR_HEIGHT});
    const QPixmap trash = icon_factory_.get_icon(QStringLiteral("trash-2"), 16, QColor(Qt::white));
    if (!trash.isNull()) {
        btn_eliminar_->setIcon(QIcon(trash));
        btn_eliminar_->setIconSize(trash.size());
    }
    // Nothing is selected yet; from here on update_delete_button decides.
    btn_eliminar_->setEnabled(false);
    connect(btn_eliminar_, &QPushButton::clicked, this, &UsersModule::delete_selected);
    row->addWidget(btn_eliminar_);
    return bar;
}

QWidget* UsersModule::build_table_card() {
    auto* card = new QWidget(this);
    card->setObjectName("usuarios_card");
    Theme::apply_card_style(card);
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(2, 2, 2, 2);

    model_ = new UserTableModel(this);
    table_ = new QTableView(card);
    table_->setObjectName("tabla_usuarios");
    table_->setAccessibleName(QStringLiteral("Usuarios"));
    setup_list_table(table_, model_, true, ROW_HEIGHT);
    QHeaderView* columns = table_->horizontalHeader();
    // The call without an index sets every column, so it has to precede the one for ID, which
    // would otherwise be overwritten. The 70 px width holds because ID is Fixed; a stretched
    // column takes its width from the space available.
    columns->setSectionResizeMode(QHeaderView::Stretch);
    columns->setSectionResizeMode(UserTableModel::ID, QHeaderView::Fixed);
    table_->setColumnWidth(UserTableModel::ID, 70);
    // The view has a selection model only once it has a model, so this follows setup_list_table.
    // Giving the view another model later would replace the selection model and leave this
    // connection on the old one.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &UsersModule::update_delete_button);
    connect(table_, &QTableView::doubleClicked, this, &UsersModule::on_double_click);
    card_layout->addWidget(table_);
    return card;
}

// Acts on the release, not the press, because by then the typed character is already in the
// entry's text. The event is passed on, so the entry handles the key as usual.
bool UsersModule::eventFilter(QObject* watched, QEvent* event) {
    if (watched == entry_buscar_ && event->type() == QEvent::KeyRelease) load_users();
    return QWidget::eventFilter(watched, event);
}

// Emptying the table first means that a failed query leaves no rows from the previous search,
// which could be mistaken for results. The exception is logged and goes no further, as this also
// runs from Qt event handlers.
void UsersModule::load_users() {
    model_->set_rows({});
    try {
        model_->set_rows(db_.get_users(us(entry_buscar_->text())));
    } catch (const std::exception& e) {
        db_.logger()->error("Error cargando usuarios: {}", e.what());
    }
    // A model reset clears the selection without announcing it.
    update_delete_button();
}

// Returns copies, so the users stay usable after a reload has replaced the model's rows.
std::vector<UserRow> UsersModule::selected_users() const {
    std::vector<UserRow> out;
    for (int row : selected_rows(table_)) out.push_back(model_->row_at(row));
    return out;
}

void UsersModule::update_delete_button() {
    btn_eliminar_->setEnabled(table_->selectionModel()->hasSelection());
}

// Goes by the selection and not by the cell clicked: with several rows selected, the first in
// table order opens.
void UsersModule::on_double_click() {
    const std::vector<UserRow> users = selected_users();
    if (!users.empty()) open_user_form(users.front());
}

// open() returns at once, so the caller gets the form while it is still on screen. The form
// deletes itself on closing, so the pointer must not be kept beyond that. `user` is moved into the
// form and is not to be read afterwards.
UserFormDialog* UsersModule::open_user_form(std::optional<UserRow> user) {
    auto* form = new UserFormDialog(this, db_, std::move(user));
    connect(form, &UserFormDialog::saved, this, &UsersModule::load_users);
    connect(form, &UserFormDialog::deleted, this, &UsersModule::load_users);
    form->open();
    form->activateWindow();
    return form;
}

void UsersModule::delete_selected() {
    std::vector<UserRow> users = selected_users();
    if (users.empty()) return;
    const auto main_admin = std::find_if(
        users.begin(), users.end(), [](const UserRow& u) { return u.usuario_id == MAIN_ADMIN; });
    // Noted before the erase, which invalidates the iterator; the question below still needs the
    // answer. With users 1, 4 and 7 selected, 4 and 7 remain, the question asks about 2 and the
    // note on the administrator is added.
    const bool skipped_admin = main_admin != users.end();
    if (skipped_admin) users.erase(main_admin);

    Dialogs& dialogs = Dialogs::instance();
    // Empty at this point means that the main administrator was the only one selected.
    if (users.empty()) {
        dialogs.warning(
            this, QStringLiteral("Aviso"),
            QStringLiteral("No se puede eliminar la cuenta de Administrador principal."));
        return;
    }
    QString question = QStringLiteral("¿Eliminar %1 usuario(s) seleccionado(s)?").arg(users.size());
    if (skipped_admin)
        question += QStringLiteral("\n\n(El administrador principal se omitirá de esta acción)");
    if (!dialogs.ask_yes_no(this, QStringLiteral("Confirmar"), question)) return;
    delete_users(users);
    // Runs even if some deletions were refused, so that the table drops exactly the users that are
    // gone.
    load_users();
}

// Each user is deleted by a call of its own, and a refusal does not stop the rest. With three
// users and one refused, the first box reports 2 deleted and the second lists 1 name with its
// reason.
void UsersModule::delete_users(const std::vector<UserRow>& users) {
    std::size_t deleted = 0;
    QStringList failures;
    for (const UserRow& user : users) {
        const Result r = db_.delete_user(user.usuario_id);
        if (r.ok) {
            ++deleted;
            continue;
        }
        db_.logger()->error("No se pudo eliminar el usuario {}: {}", user.usuario_id, r.message);
        failures << qs(user.usuario_usuario) + QStringLiteral(": ") + qs(r.message);
    }
    Dialogs& dialogs = Dialogs::instance();
    // Only what the store accepted is counted as deleted.
    if (deleted > 0)
        dialogs.info(this, QStringLiteral("Éxito"),
                     QStringLiteral("%1 usuario(s) eliminado(s) correctamente").arg(deleted));
    if (!failures.isEmpty())
        dialogs.error(
            this, QStringLiteral("Error"),
            QStringLiteral("No se pudieron eliminar %1 usuario(s):\n").arg(failures.size()) +
                failures.join(QLatin1Char('\n')));
}

}  // namespace pos
