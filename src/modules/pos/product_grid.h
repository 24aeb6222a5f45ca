#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QListView>

#include "core/records/product_rows.h"

namespace pos {

class DatabaseManager;

// The terminal's product cards: one virtualised view over the products in
// stock that match the search and the category, three equal columns, in name
// order. Typing redraws at once from the catalogue read last; the store's own
// answer for the filter follows from a background thread once typing pauses
// and replaces what is shown, so stocks and prices are the database's. With
// every product in memory each search first takes in the products the store
// changed since it was last read (renamed, recoded, moved, sold, new),
// then asks only about the products the filter matches, those added and
// those changed: index range reads in one statement, not a pass over the
// whole table.
class ProductGrid final : public QListView {
    Q_OBJECT
  public:
    // What a card's index offers besides its text (Qt::DisplayRole, also
    // Qt::AccessibleTextRole): "{name}\n\n{price}\nStock: {stock}".
    enum CardRole {
        NameRole = Qt::UserRole + 1,
        DetailsRole,   // "{price}\nStock: {stock}"
        CategoryRole,  // upper case, "---" when none
        UnitRole,
    };

    explicit ProductGrid(DatabaseManager& db, QWidget* parent = nullptr);
    ~ProductGrid() override;

    // Reads every product now, on the calling thread, for a caller that needs
    // the preview before it goes on. The terminal does not: the answer to the
    // unfiltered search it shows first builds the catalogue off the GUI thread.
    void load_catalogue();
    // When the store is asked for a filter: at once, or once the keys stop
    // for SEARCH_PAUSE_MS (each key starts the pause again), so a word typed
    // costs the shared server one search, not one per key.
    enum class Ask { now, after_pause };
    static constexpr int SEARCH_PAUSE_MS = 250;

    // Shows the matches of `search` (inside the name or the code) within the
    // category (none: all), leaving out products with stock 0 or less.
    void show_matches(const std::string& search, std::optional<std::int64_t> categoria_id,
                      Ask ask = Ask::now);
    // Reads these products again off the GUI thread (after a sale) and
    // updates their cards where they stand; the rest is not read.
    void reread_products(const std::vector<std::int64_t>& ids);

    int shown_count() const;
    const ProductRow& shown(int row) const;
    // True while a store answer for the shown filter, or for products to
    // read again, is still awaited.
    bool settling() const;

  signals:
    // A card was clicked (or activated with the keyboard).
    void product_activated(const pos::ProductRow& product);
    // The store's answer for the filter shown is on the screen.
    void settled();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    struct Impl;
    void update_cell_size();
    std::unique_ptr<Impl> d_;
};

}  // namespace pos
