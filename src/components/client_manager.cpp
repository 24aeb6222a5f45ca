/*
 * Shows the clients in a searchable table and starts every action on them. Each reload asks the
 * store for the rows matching the search text and replaces the model's content, and the actions
 * then find their client through the table's selected row. A double click or Return confirms the
 * selection in select mode, whereas management mode opens the edit form on a double click and
 * offers deletion. Saving a form or deleting a client leads back to refresh_clients, so the list
 * shows what the store holds. An event filter links the keyboard handling of search box and table
 * and keeps the columns fitted.
 */
#include "components/client_manager.h"

#include <exception>

#include <spdlog/logger.h>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "components/client_form_dialog.h"
#include "components/client_table_model.h"
#include "components/list_table.h"
#include "core/database_manager.h"
#include "ui/dialogs.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

// The search box and the buttons beside it share this height so that the header forms one even
// row.
constexpr int HEADER_HEIGHT = 40;

// Less inner space than the house default: icon and text must fit the
// fixed widths.
QPushButton* icon_button(QWidget* parent, ButtonOptions options, const QPixmap& icon) {
    options.compact = true;
    QPushButton* button = Theme::make_button(parent, options);
    // A null pixmap leaves a button with text alone.
    if (!icon.isNull()) {
        button->setIcon(QIcon(icon));
        button->setIconSize(icon.size());
    }
    return button;
}

}  // namespace

ClientManager::ClientManager(QWidget* parent, DatabaseManager& db, Mode mode)
    : QWidget(parent), db_(db), mode_(mode), icon_factory_(20, QColor(Qt::white)) {
    setObjectName("client_manager");
    set_icon_factory(this, &icon_factory_);
    build_ui();
    // Must follow build_ui, because it reads the search entry and fills the model created there.
    refresh_clients();
}

ClientManager::~ClientManager() = default;

void ClientManager::build_ui() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // Header: search box, then the buttons at the right.
    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    auto* search = new QFrame(this);
    search->setObjectName("search_box");
    search->setFixedHeight(HEADER_HEIGHT);
    Theme::set_role(search, StyleRole::inset);
    auto* search_layout = new QHBoxLayout(search);
    search_layout->setContentsMargins(12, 0, 10, 0);
    search_layout->setSpacing(8);
    auto* search_icon = new QLabel(search);
    search_icon->setObjectName("icon_buscar");
    search_icon->setPixmap(
        icon_factory_.get_icon(QStringLiteral("search"), 18, theme_color(Theme::TEXT_MUTED)));
    Theme::set_role(search_icon, StyleRole::icon_label);
    search_layout->addWidget(search_icon);
    entry_buscar_ = new QLineEdit(search);
    entry_buscar_->setObjectName("entry_buscar_cliente");
    const QString hint = QStringLiteral("Buscar cliente por nombre o documento...");
    entry_buscar_->setPlaceholderText(hint);
    entry_buscar_->setAccessibleName(hint);
    entry_buscar_->setFont(Theme::font(Theme::FONT_SIZE_NORMAL));
    entry_buscar_->setFrame(false);
    Theme::set_role(entry_buscar_, StyleRole::bare_entry);
    QPalette palette = entry_buscar_->palette();
    palette.setColor(QPalette::PlaceholderText, theme_color(Theme::TEXT_MUTED));
    entry_buscar_->setPalette(palette);
    entry_buscar_->installEventFilter(this);
    search_layout->addWidget(entry_buscar_, 1);
    header->addWidget(search, 1);

    auto* nuevo =
        icon_button(this,
                    {.text = QStringLiteral("Nuevo Cliente"),
                     .role = StyleRole::primary_button,
                     .object_name = "btn_nuevo_cliente",
                     .font_size = 12,
                     .bold = false,
                     .width = 140,
                     .height = HEADER_HEIGHT},
                    icon_factory_.get_icon(QStringLiteral("user-plus"), 16, QColor(Qt::white)));
    connect(nuevo, &QPushButton::clicked, this, [this] { _open_client_form(false); });
    header->addWidget(nuevo);

    if (mode_ == Mode::management) {
        auto* eliminar =
            icon_button(this,
                        {.text = QStringLiteral("Eliminar"),
                         .role = StyleRole::danger_button,
                         .object_name = "btn_eliminar",
                         .font_size = 12,
                         .bold = false,
                         .width = 100,
                         .height = HEADER_HEIGHT},
                        icon_factory_.get_icon(QStringLiteral("trash-2"), 16, QColor(Qt::white)));
        connect(eliminar, &QPushButton::clicked, this, &ClientManager::_delete_client);
        header->addWidget(eliminar);
    }
    layout->addLayout(header);

    // The list, in a card.
    auto* card = new QFrame(this);
    card->setObjectName("clientes_card");
    Theme::apply_card_style(card);
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(2, 2, 2, 2);
    model_ = new ClientTableModel(this);
    table_ = new QTableView(card);
    table_->setObjectName("tabla_clientes");
    table_->setAccessibleName(QStringLiteral("Clientes"));
    setup_list_table(table_, model_, false, 40);
    fit_columns();
    // Two filters on the table: the viewport reports the resizes that fit_columns needs, while key
    // presses arrive at the table itself, which holds the focus.
    table_->viewport()->installEventFilter(this);
    table_->installEventFilter(this);
    connect(table_, &QTableView::doubleClicked, this, &ClientManager::on_double_click);
    card_layout->addWidget(table_);
    layout->addWidget(card, 1);

    if (mode_ == Mode::select) {
        auto* footer = new QHBoxLayout();
        footer->addStretch(1);
        auto* confirmar = icon_button(
            this,
            {.text = QStringLiteral("CONFIRMAR SELECCIÓN"),
             .role = StyleRole::success_button,
             .object_name = "btn_confirmar",
             .font_size = 14,
             .width = 280,
             .height = 50},
            icon_factory_.get_icon(QStringLiteral("circle-check"), 18, QColor(Qt::white)));
        connect(confirmar, &QPushButton::clicked, this, &ClientManager::_confirm_selection);
        footer->addWidget(confirmar);
        layout->addLayout(footer);
    }
}

// Returning true swallows a key press, so the watched widget never sees it; whatever the helpers
// decline goes on as usual. The search runs on key release, when the entry already contains the
// typed character, and only if the text differs from listed_search_. With "ana" listed, pressing
// Left or Shift therefore causes no query, and the selected row is not lost to a reload.
bool ClientManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (watched == entry_buscar_ && search_key(key)) return true;
        if (watched == table_ && list_key(key)) return true;
    }
    if (watched == entry_buscar_ && event->type() == QEvent::KeyRelease &&
        entry_buscar_->text() != listed_search_)
        refresh_clients();
    if (watched == table_->viewport() && event->type() == QEvent::Resize) fit_columns();
    return QWidget::eventFilter(watched, event);
}

// With an empty list Down stays with the entry. Otherwise an existing selection is kept, and the
// first row is selected only when there is none, so that Return has a row to act on.
bool ClientManager::search_key(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Down || model_->rowCount() == 0) return false;
    table_->setFocus(Qt::TabFocusReason);
    if (!selected_row()) table_->selectRow(0);
    return true;
}

bool ClientManager::list_key(const QKeyEvent& key) {
    // In management mode Return is not consumed and reaches the table's own handling.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        if (mode_ != Mode::select) return false;
        _confirm_selection();
        return true;
    }
    const QString text = key.text();
    // Arrow and function keys carry no text, and Escape, Tab or Backspace carry control
    // characters. They fail this test and keep their usual effect in the table.
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    // Focus given with the Tab reason would select the entry's whole text, and insert would then
    // replace it. With this reason the character is added to the search already there.
    entry_buscar_->setFocus(Qt::OtherFocusReason);
    entry_buscar_->insert(text);
    // The press was consumed here, so the list is reloaded at once. That also updates
    // listed_search_, and the key release that now reaches the entry does not run the same query
    // again.
    refresh_clients();
    return true;
}

void ClientManager::fit_columns() {
    // The viewport's width leaves out the frame and a visible vertical scroll bar, so the columns
    // fill exactly the area that shows cells.
    const std::vector<int> widths = ClientTableModel::fitted_widths(table_->viewport()->width());
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        table_->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

void ClientManager::refresh_clients() {
    // Noted before the query, so that after a failure the next key release does not repeat it
    // unless the text has changed.
    listed_search_ = entry_buscar_->text();
    // Emptying the list first means a failed query leaves no rows of an earlier search under the
    // new text. The model reset also clears the selection, so callers must not expect a selected
    // row to outlast a reload.
    model_->set_rows({});
    try {
        model_->set_rows(db_.get_clients(us(entry_buscar_->text())));
    } catch (const std::exception& e) {
        db_.logger()->error("Error cargando clientes: {}", e.what());
    }
}

// If several rows are selected, the first one reported counts.
std::optional<int> ClientManager::selected_row() const {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty()) return std::nullopt;
    return rows.front().row();
}

std::optional<int> ClientManager::selected_row_or_warn(const QString& warning) {
    const auto row = selected_row();
    if (!row) Dialogs::instance().warning(this, QStringLiteral("Atención"), warning);
    return row;
}

void ClientManager::_confirm_selection() {
    const auto row = selected_row_or_warn(QStringLiteral("Seleccione un cliente de la lista."));
    // The receiver gets display texts, not typed values: the limit and the balance arrive as
    // formatted currency.
    if (row) emit chosen(model_->shown_values(*row));
}

void ClientManager::_delete_client() {
    const auto row = selected_row_or_warn(QStringLiteral("Seleccione un cliente para eliminar."));
    if (!row) return;
    // A copy, not a reference into the model: a reload while the question is open would replace
    // the rows. The client named in the question is thus the one whose id is deleted.
    const ClientRow client = model_->row_at(*row);
    const QString question =
        QStringLiteral("¿Eliminar al cliente '%1'?\nEsta acción es permanente.")
            .arg(qs(client.cliente_nombre));
    if (!Dialogs::instance().ask_yes_no(this, QStringLiteral("Confirmar"), question)) return;
    // The store answers only success: a refusal (a client that sales still
    // refer to) comes as the driver's exception.
    Result result;
    try {
        result = db_.delete_client(client.cliente_id);
    } catch (const std::exception& e) {
        // The exception's text becomes a failed result, so a refusal and a reported failure share
        // the error branch below.
        result = {false, e.what()};
    }
    if (!result.ok) {
        Dialogs::instance().error(this, QStringLiteral("Error"), qs(result.message));
        return;
    }
    Dialogs::instance().info(this, QStringLiteral("Éxito"), QStringLiteral("Cliente eliminado"));
    refresh_clients();
}

// An edit takes the id of the selected row, and an empty id makes the form create a client. The
// returned pointer is valid until the form closes, because the form deletes itself then; callers
// must not keep it longer.
ClientFormDialog* ClientManager::_open_client_form(bool edit) {
    std::optional<std::int64_t> id;
    if (edit) {
        const auto row = selected_row();
        if (!row) return nullptr;
        id = model_->row_at(*row).cliente_id;
    }
    auto* form = new ClientFormDialog(this, db_, id);
    // Connected before the form opens, so that a save reloads the list.
    connect(form, &ClientFormDialog::saved, this, &ClientManager::refresh_clients);
    form->open();
    form->activateWindow();
    return form;
}

// Works on the selected row rather than the clicked index, which the signal offers but this slot
// does not take.
void ClientManager::on_double_click() {
    if (mode_ == Mode::select)
        _confirm_selection();
    else
        _open_client_form(true);
}

}  // namespace pos
