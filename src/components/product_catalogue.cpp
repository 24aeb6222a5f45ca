/*
 * Holds the products in memory, searches them and merges the store's answers into them. Rows and
 * search keys are parallel vectors, and an index maps a product id to its position in both. A
 * merge overwrites known products where they stand, collects new ones as inserts and marks missing
 * ones for dropping; splice then rebuilds the vectors and the index in one pass. Rows and keys
 * must keep the same length and order, and the index must be rebuilt whenever positions move.
 */
#include "components/product_catalogue.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include <QString>

namespace pos {

// Both paths have to agree, because a plain search is compared with keys made from accented names:
// "CAFE" takes the short path, "Café" the long one, and both give "cafe".
std::string fold_search_key(std::string_view text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        // Nearly every name and code: no decoding needed.
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }
    // Compatibility decomposition splits "é" into "e" and a combining accent,
    // which is then dropped.
    const QString decomposed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                                   .normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) bare.append(c);
    }
    return bare.toCaseFolded().toStdString();
}

std::string card_stock_text(Quantity stock) {
    // The trimming below counts on these decimals: "12.000" becomes "12." and then "12", "2.500"
    // becomes "2.5", but a bare "10" would be cut to "1".
    std::string text = stock.to_string();  // three decimals
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    // A negative zero such as "-0.000" is left as "-0" by the trimming.
    if (text == "-0") text = "0";
    return text;
}

namespace {

// The name must come first and end at the line break: the names-only search and the placing by
// name both cut the key there.
std::string make_key(const ProductRow& row) {
    return fold_search_key(row.nombre) + '\n' + fold_search_key(row.codigo);
}

}  // namespace

ProductCatalogue::ProductCatalogue(std::vector<ProductRow> rows,
                                   const std::vector<CategoryRow>& categorias)
    : rows_(std::move(rows)) {
    keys_.reserve(rows_.size());
    for (const ProductRow& r : rows_) keys_.push_back(make_key(r));
    for (const CategoryRow& c : categorias) categorias_.emplace(c.categoria_id, c.categoria_nombre);
    rebuild_index();
}

// Needed after every change of positions. For a repeated id the first position is kept. The
// largest id is only ever raised, so it stays when that product is dropped.
void ProductCatalogue::rebuild_index() {
    by_id_.clear();
    by_id_.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        by_id_.emplace(rows_[i].id, i);
        max_id_ = std::max(max_id_, rows_[i].id);
    }
}

// The pointer leads into the row vector, so a splice makes it invalid; an unknown id gives null.
const ProductRow* ProductCatalogue::find(std::int64_t id) const {
    const auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : &rows_[it->second];
}

ProductCatalogue::Filter ProductCatalogue::make_filter(
    const std::string& search, std::optional<std::int64_t> categoria_id) const {
    Filter f;
    f.folded = fold_search_key(search);
    // An unknown category id still sets by_category but leaves the name empty: filter_matches then
    // refuses every product, and ids_matching can tell this from a search without hits.
    if (categoria_id && *categoria_id != 0) {
        f.by_category = true;
        const auto it = categorias_.find(*categoria_id);
        if (it != categorias_.end()) f.categoria = it->second;
    }
    return f;
}

bool ProductCatalogue::filter_matches(const Filter& f, std::size_t i) const {
    if (f.by_category) {
        // By name: the rows carry no category id. Two categories of the same
        // name both match here; the store's answer then corrects the view.
        const auto& c = rows_[i].categoria;
        // A product without a category fails any category filter.
        if (!f.categoria || !c || *c != *f.categoria) return false;
    }
    if (f.folded.empty()) return true;
    const std::size_t hit = keys_[i].find(f.folded);
    if (hit == std::string::npos) return false;
    // The name comes first in the key: a first hit past it is in the code.
    return !f.names_only || hit + f.folded.size() <= keys_[i].find('\n');
}

std::vector<const ProductRow*> ProductCatalogue::matches(const std::string& search,
                                                         std::optional<std::int64_t> categoria_id,
                                                         bool names_only) const {
    Filter f = make_filter(search, categoria_id);
    f.names_only = names_only;
    std::vector<const ProductRow*> out;
    constexpr Quantity zero;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Stock is tested here and not in filter_matches, so ids_matching and the dropping in
        // apply_answer also see products that are sold out.
        if (rows_[i].stock > zero && filter_matches(f, i)) out.push_back(&rows_[i]);
    }
    return out;
}

// The row keeps its position even when its name changes. Callers find `i` by the row's id, so the
// index stays right; a change of stock alone leaves the key as it is.
void ProductCatalogue::replace_row(std::size_t i, const ProductRow& row) {
    if (rows_[i] == row) return;
    const bool rekey = rows_[i].nombre != row.nombre || rows_[i].codigo != row.codigo;
    rows_[i] = row;
    if (rekey) keys_[i] = make_key(row);
}

void ProductCatalogue::place_by_name(const std::vector<Insert>& unplaced,
                                     std::vector<Insert>& inserts) const {
    // In folded-name order (their own order among equal names), each one's
    // place is at or after the one before: one walk over the catalogue places
    // them all, and those landing together go in that order. The names'
    // folded forms are already in the keys, before the '\n'.
    std::vector<std::tuple<std::string, std::size_t, std::size_t>> by_name;
    by_name.reserve(unplaced.size());
    for (std::size_t u = 0; u < unplaced.size(); ++u)
        by_name.emplace_back(fold_search_key(unplaced[u].row->nombre), unplaced[u].seq, u);
    std::sort(by_name.begin(), by_name.end());
    // `pos` never goes back, which is why the names are sorted first. Between "arroz" and "leche",
    // new "cafe" and "azucar" both stop at 1, with ranks 1 and 0, so "azucar" goes in first.
    std::size_t pos = 0;
    for (std::size_t rank = 0; rank < by_name.size(); ++rank) {
        const auto& [key, seq, u] = by_name[rank];
        while (pos < rows_.size() &&
               std::string_view(keys_[pos]).substr(0, keys_[pos].find('\n')) < key)
            ++pos;
        inserts.push_back({pos, rank, unplaced[u].row});
    }
}

std::optional<std::vector<std::int64_t>> ProductCatalogue::ids_matching(
    const std::string& search, std::optional<std::int64_t> categoria_id,
    std::size_t at_most) const {
    const Filter f = make_filter(search, categoria_id);
    // Nothing is returned, as an empty list would claim that no product matches.
    if (f.by_category && !f.categoria) return std::nullopt;
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!filter_matches(f, i)) continue;
        // With `at_most` 2, two matches are returned and a third gives nothing.
        if (ids.size() == at_most) return std::nullopt;
        ids.push_back(rows_[i].id);
    }
    return ids;
}

// Position in the answer decides where a new product goes. With A at 0 and C at 1, the answer A,
// B, C puts B before 1, right after A. In the answer B, C, B waits until C is met and then also
// goes before 1. The inserts point into `answer`, which must stay alive until splice has copied
// them.
void ProductCatalogue::apply_answer(const std::string& search,
                                    std::optional<std::int64_t> categoria_id,
                                    const std::vector<ProductRow>& answer) {
    const Filter f = make_filter(search, categoria_id);

    // Known products are updated in place; new ones wait with the position
    // (in the present order) they go before.
    std::unordered_set<std::int64_t> listed;
    listed.reserve(answer.size());
    std::vector<Insert> inserts;
    std::optional<std::size_t> last_known;
    std::vector<std::size_t> waiting;  // new rows (answer positions) before any known one
    for (std::size_t a = 0; a < answer.size(); ++a) {
        const ProductRow& row = answer[a];
        listed.insert(row.id);
        const auto it = by_id_.find(row.id);
        if (it == by_id_.end()) {
            if (last_known) {
                inserts.push_back({*last_known + 1, a, &row});
            } else {
                waiting.push_back(a);
            }
            continue;
        }
        const std::size_t i = it->second;
        replace_row(i, row);
        if (!last_known) {
            for (std::size_t w : waiting) inserts.push_back({i, w, &answer[w]});
            waiting.clear();
        }
        last_known = i;
    }
    // Nothing of the answer is known here: place by the folded name.
    std::vector<Insert> unplaced;
    // Rows are still waiting only if no known product was met, so `inserts` is empty here and the
    // ranks given by place_by_name do not mix with answer positions.
    for (std::size_t w : waiting) unplaced.push_back({0, w, &answer[w]});
    place_by_name(unplaced, inserts);

    // Products this filter matched here that the store did not list.
    std::vector<bool> drop(rows_.size(), false);
    bool any_drop = false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Sold-out products are dropped too when the filter matches them and the answer leaves
        // them out.
        if (!listed.contains(rows_[i].id) && filter_matches(f, i)) {
            drop[i] = true;
            any_drop = true;
        }
    }
    // With positions unchanged, the index and pointers into the rows stay valid.
    if (inserts.empty() && !any_drop) return;
    splice(drop, std::move(inserts));
}

// Follows the same cases as update_products without changing anything: an unknown row would be
// inserted, and a held id missing from `rows` would be dropped. An id unknown on both sides is
// harmless.
bool ProductCatalogue::updates_in_place(const std::vector<std::int64_t>& ids,
                                        const std::vector<ProductRow>& rows) const {
    std::unordered_set<std::int64_t> listed;
    for (const ProductRow& r : rows) {
        if (!by_id_.contains(r.id)) return false;
        listed.insert(r.id);
    }
    return std::all_of(ids.begin(), ids.end(), [&](std::int64_t id) {
        return listed.contains(id) || !by_id_.contains(id);
    });
}

std::vector<ProductRow> ProductCatalogue::differing(const std::vector<ProductRow>& rows) const {
    std::vector<ProductRow> out;
    for (const ProductRow& r : rows) {
        const ProductRow* held = find(r.id);
        if (!held || *held != r) out.push_back(r);
    }
    return out;
}

// `ids` says what was asked and `rows` what still exists: with ids 3 and 7 and a row for 3 alone,
// 3 is updated and 7 is dropped if held here.
void ProductCatalogue::update_products(const std::vector<std::int64_t>& ids,
                                       const std::vector<ProductRow>& rows) {
    std::unordered_set<std::int64_t> listed;
    std::vector<Insert> unplaced;
    for (std::size_t a = 0; a < rows.size(); ++a) {
        listed.insert(rows[a].id);
        const auto it = by_id_.find(rows[a].id);
        if (it == by_id_.end()) {
            unplaced.push_back({0, a, &rows[a]});
        } else {
            replace_row(it->second, rows[a]);
        }
    }
    std::vector<Insert> inserts;
    // Placed after the updates, so the walk compares with the names as they now are.
    place_by_name(unplaced, inserts);
    std::vector<bool> drop(rows_.size(), false);
    bool any_drop = false;
    for (const std::int64_t id : ids) {
        const auto it = by_id_.find(id);
        if (it != by_id_.end() && !listed.contains(id)) {
            drop[it->second] = true;
            any_drop = true;
        }
    }
    if (!inserts.empty() || any_drop) splice(drop, std::move(inserts));
}

// Positions in `drop` and `before` refer to the old order, and `drop` needs one entry per old row.
// A new row aimed at a dropped one still takes its place. Pointers handed out earlier are invalid
// afterwards.
void ProductCatalogue::splice(const std::vector<bool>& drop, std::vector<Insert> inserts) {
    std::stable_sort(inserts.begin(), inserts.end(), [](const Insert& x, const Insert& y) {
        return x.before != y.before ? x.before < y.before : x.seq < y.seq;
    });
    std::vector<ProductRow> rows;
    std::vector<std::string> keys;
    rows.reserve(rows_.size() + inserts.size());
    keys.reserve(rows_.size() + inserts.size());
    std::size_t next = 0;
    // Runs one step past the last row, so inserts meant for the end are placed as well.
    for (std::size_t i = 0; i <= rows_.size(); ++i) {
        for (; next < inserts.size() && inserts[next].before == i; ++next) {
            rows.push_back(*inserts[next].row);
            keys.push_back(make_key(*inserts[next].row));
        }
        if (i < rows_.size() && !drop[i]) {
            rows.push_back(std::move(rows_[i]));
            keys.push_back(std::move(keys_[i]));
        }
    }
    rows_ = std::move(rows);
    keys_ = std::move(keys);
    rebuild_index();
}

}  // namespace pos
