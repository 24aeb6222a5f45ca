#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/records/product_rows.h"

namespace pos {

// Lower case with the accents of Latin letters taken off ("Café" -> "cafe"),
// close to how the name column's utf8mb4_unicode_ci collation compares, so a
// search typed without accents finds what the store would find.
std::string fold_search_key(std::string_view text);

// Stock as a card shows it: no trailing zeros, no point for whole numbers
// ("12", "2.5", "0.125", "-3").
std::string card_stock_text(Quantity stock);

// Every product in the store's name order with a folded search key each: the
// instant preview of what a search will show while the store is asked.
// Plain data; the grid keeps it on the GUI thread and builds replacements on
// its worker.
class ProductCatalogue {
  public:
    ProductCatalogue() = default;
    // `rows` in the store's order; `categorias` names the category ids a
    // filter may ask for.
    ProductCatalogue(std::vector<ProductRow> rows, const std::vector<CategoryRow>& categorias);

    std::size_t size() const { return rows_.size(); }
    const ProductRow& at(std::size_t i) const { return rows_[i]; }
    const ProductRow* find(std::int64_t id) const;

    // The products in stock (> 0) whose name or code (with `names_only`,
    // the name alone) contains `search` (folded), within the category (none
    // or 0: all), in catalogue order. The pointers stay valid until the
    // catalogue is changed.
    std::vector<const ProductRow*> matches(const std::string& search,
                                           std::optional<std::int64_t> categoria_id,
                                           bool names_only = false) const;

    // The ids of every product the filter matches here, in stock or not;
    // nothing when more than `at_most` match or the category is unknown here.
    std::optional<std::vector<std::int64_t>> ids_matching(const std::string& search,
                                                          std::optional<std::int64_t> categoria_id,
                                                          std::size_t at_most) const;
    // The largest product id here (0 when empty): products added to the
    // store later have larger ones.
    std::int64_t max_id() const { return max_id_; }
    // The server's clock when the store was last read into this catalogue
    // (empty: unknown): what changed after it is not known here yet.
    const std::string& read_at() const { return read_at_; }
    // Notes that the store's changes up to `read_at` are held here.
    void mark_read(const std::string& read_at) { read_at_ = std::max(read_at_, read_at); }
    // The rows that would change something here: unknown ids, or values
    // other than those held.
    std::vector<ProductRow> differing(const std::vector<ProductRow>& rows) const;

    // Takes the store's answer for that filter as the truth: changed products
    // are updated, new ones inserted beside their neighbours in the answer
    // (so the name order holds), and products the filter matched here but the
    // store no longer lists (deleted, renamed, moved) are dropped.
    void apply_answer(const std::string& search, std::optional<std::int64_t> categoria_id,
                      const std::vector<ProductRow>& answer);

    // Takes the store's rows for these ids as the truth (after a sale): known
    // products are updated where they stand, new ones inserted by name, and
    // ids the store no longer has are dropped.
    void update_products(const std::vector<std::int64_t>& ids, const std::vector<ProductRow>& rows);
    // True when that update only changes values: nothing inserted or
    // dropped, so pointers into the catalogue stay valid.
    bool updates_in_place(const std::vector<std::int64_t>& ids,
                          const std::vector<ProductRow>& rows) const;

  private:
    struct Filter {
        std::string folded;
        bool by_category = false;
        // The category's name; none when the id is unknown here.
        std::optional<std::string> categoria;
        bool names_only = false;
    };
    Filter make_filter(const std::string& search, std::optional<std::int64_t> categoria_id) const;
    bool filter_matches(const Filter& f, std::size_t i) const;
    void rebuild_index();
    // `row` in place of the product at `i`, its search key made again when
    // the name or code changed.
    void replace_row(std::size_t i, const ProductRow& row);
    // A row to insert before position `before` (`seq` keeps the order of
    // inserts at the same place).
    struct Insert {
        std::size_t before;
        std::size_t seq;
        const ProductRow* row;
    };
    // `unplaced` (their `before` unset) added to `inserts`, each before the
    // first product whose folded name is not below its own, in name order;
    // the only inserts of that splice.
    void place_by_name(const std::vector<Insert>& unplaced, std::vector<Insert>& inserts) const;
    // Drops the marked rows and inserts the new ones.
    void splice(const std::vector<bool>& drop, std::vector<Insert> inserts);

    std::vector<ProductRow> rows_;
    // fold(name) + '\n' + fold(code): one scan per product, and no search
    // text holds a line break, so a match never spans both.
    std::vector<std::string> keys_;
    std::unordered_map<std::int64_t, std::size_t> by_id_;
    std::unordered_map<std::int64_t, std::string> categorias_;
    std::int64_t max_id_ = 0;
    std::string read_at_;
};

}  // namespace pos
