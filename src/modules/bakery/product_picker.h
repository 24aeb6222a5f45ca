#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/records/product_rows.h"

class QLineEdit;
class QListView;

namespace pos {

class ChoiceListModel;

// A modal window that lists products under a search entry; a click on one
// hands it to the caller. Serves both the finished product and the
// ingredient choice. It filters the products it was given as the search is
// typed: reading the catalogue again on every key would stall on a large one.
class ProductPicker final : public QWidget {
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
    using OnPick = std::function<void(const ProductRow&)>;

    // Shows itself at once, application-modal, centred; does not block.
    ProductPicker(QWidget* parent, std::vector<ProductRow> products, Options options,
                  OnPick on_pick);

    QLineEdit* search_entry() const { return search_; }
    QListView* list() const { return list_; }
    ChoiceListModel* model() const { return model_; }

  private:
    void filter(const QString& text);
    void pick(const QModelIndex& index);

    std::vector<ProductRow> products_;
    std::vector<QString> lowered_names_;  // once, not on every key
    Options options_;
    OnPick on_pick_;
    ChoiceListModel* model_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
};

}  // namespace pos
