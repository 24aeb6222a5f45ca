/*
 * Keeps its own set of products and lists those whose name contains the search text. Each edit of
 * the search runs filter(), which rebuilds the choices; a click runs pick(), which turns the row
 * back into a product and emits it. The link between the two is the choice's id, an index into
 * products_, so that vector must keep its order while the window lives.
 */
#include "modules/bakery/product_picker_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include "components/product_catalogue.h"
#include "ui/choice_list_model.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {

// The base class is built before the members, so it reads the title and size before the last
// initialiser moves options away. The body must therefore use options_, not options.
ProductPickerDialog::ProductPickerDialog(QWidget* parent, std::vector<ProductRow> products,
                                         Options options)
    : ModalDialog(parent, options.object_name, options.title, options.size.width(),
                  options.size.height()),
      products_(std::move(products)),
      options_(std::move(options)) {
    // folded_names_[i] belongs to products_[i]; filter() relies on equal length and order.
    folded_names_.reserve(products_.size());
    for (const ProductRow& p : products_) folded_names_.push_back(fold_search_key(p.nombre));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 20, 25, 20);
    layout->setSpacing(12);

    layout->addWidget(
        make_label(this, options_.heading, StyleRole::primary_label, 20, true, "lbl_seleccion"), 0,
        Qt::AlignHCenter);

    search_ = make_entry(this, "entry_buscar", options_.hint, QString(), 450);
    search_->setPlaceholderText(options_.hint);
    layout->addWidget(search_, 0, Qt::AlignHCenter);

    model_ = new ChoiceListModel(this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("lista_productos"));
    list_->setAccessibleName(options_.heading);
    list_->setModel(model_);
    list_->setUniformItemSizes(true);
    list_->setSpacing(2);
    list_->setMouseTracking(true);
    list_->setFont(Theme::font(12));
    list_->setCursor(Qt::PointingHandCursor);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Theme::set_role(list_, StyleRole::card);
    layout->addWidget(list_, 1);

    connect(search_, &QLineEdit::textEdited, this, &ProductPickerDialog::filter);
    connect(list_, &QListView::clicked, this, &ProductPickerDialog::pick);
    // textEdited reports typing only, so the first fill needs its own call; an empty search
    // matches every name.
    filter(QString());
    focus_soon(search_);
}

void ProductPickerDialog::filter(const QString& text) {
    // Case and accents aside, as the terminal searches: "azucar" finds "Azúcar".
    const std::string wanted = fold_search_key(us(text));
    std::vector<Choice> choices;
    // With Harina, Azúcar and Sal, the search "sal" leaves one choice: row 0 with id 2.
    for (std::size_t i = 0; i < products_.size(); ++i) {
        if (folded_names_[i].find(wanted) == std::string::npos) continue;
        // The id is the product's place in products_, so a pick finds its row.
        choices.push_back({static_cast<std::int64_t>(i), options_.entry_text(products_[i])});
    }
    model_->set_choices(std::move(choices));
}

void ProductPickerDialog::pick(const QModelIndex& index) {
    // The row counts what is shown, not products_: in the example above, row 0 gives id 2 and so
    // products_[2]. A row without an id emits nothing.
    const auto at = model_->id_at(index.row());
    if (!at) return;
    // Copied: a receiver may close (and so delete) this window.
    const ProductRow product = products_[static_cast<std::size_t>(*at)];
    emit chosen(product);
}

}  // namespace pos
