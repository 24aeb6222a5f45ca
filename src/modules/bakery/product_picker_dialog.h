#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "core/records/product_rows.h"
#include "ui/modal_dialog.h"

class QLineEdit;
class QListView;

namespace pos {

class ChoiceListModel;

// A modal window that lists products under a search entry; a click on one
// emits chosen(). Serves both the finished product and the ingredient
// choice. It filters the products it was given as the search is typed:
// reading the catalogue again on every key would stall on a large one.
class ProductPickerDialog final : public ModalDialog {
    Q_OBJECT
  public:
    struct Options {
        const char* object_name;
        QString title;
        QSize size;
        QString heading;
        QString hint;
        // The text of a product's entry in the list.
        std::function<QString(const ProductRow&)> entry_text;
    };

    // Centred over the application; the caller opens it.
    ProductPickerDialog(QWidget* parent, std::vector<ProductRow> products, Options options);

    QLineEdit* search_entry() const { return search_; }
    QListView* list() const { return list_; }
    ChoiceListModel* model() const { return model_; }

  signals:
    void chosen(const pos::ProductRow& product);

  private:
    void filter(const QString& text);
    void pick(const QModelIndex& index);

    std::vector<ProductRow> products_;
    std::vector<std::string> folded_names_;  // once, not on every key
    Options options_;
    ChoiceListModel* model_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
};

}  // namespace pos
