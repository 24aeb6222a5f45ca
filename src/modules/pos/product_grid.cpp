#include "modules/pos/product_grid.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>
#include <QAbstractListModel>
#include <QKeyEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "components/product_catalogue.h"
#include "core/base/constants.h"
#include "core/database_manager.h"
#include "modules/pos/product_card_delegate.h"
#include "platform/gui_post.h"
#include "ui/screen_kit.h"
#include "ui/theme.h"

namespace pos {
namespace {

// The cards shown: pointers into the catalogue (the preview) or into the
// store's last answer, which the grid keeps alive.
class CardModel final : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
        const ProductRow& p = *rows_[static_cast<std::size_t>(index.row())];
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return qs(p.nombre) + QStringLiteral("\n\n") + details(p);
            case Qt::ToolTipRole:
            case ProductGrid::NameRole:
                return qs(p.nombre);
            case ProductGrid::DetailsRole:
                return details(p);
            case ProductGrid::CategoryRole:
                return p.categoria ? qs(*p.categoria).toUpper() : QStringLiteral("---");
            case ProductGrid::UnitRole:
                return qs(p.unidad);
            default:
                return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

    const ProductRow& row(int i) const { return *rows_[static_cast<std::size_t>(i)]; }

    // `change` may free what the old rows point to: the view hears of the
    // reset before and after.
    template <class F>
    void reset_with(F&& change) {
        beginResetModel();
        rows_ = change();
        endResetModel();
    }

    // The cards become `next` (pointers into the same rows): cards that left
    // are removed where they stand and the `changed` products redrawn, so the
    // view keeps its place; anything else is a reset.
    void update_rows(std::vector<const ProductRow*> next,
                     const std::unordered_set<std::int64_t>& changed) {
        if (!remove_missing(next)) {
            reset_with([&] { return std::move(next); });
            return;
        }
        for (int i = 0; i < rowCount(); ++i) {
            if (changed.contains(rows_[static_cast<std::size_t>(i)]->id))
                emit dataChanged(index(i), index(i));
        }
    }

  private:
    // Removes the rows missing from `next`; false (nothing removed) when
    // `next` is not the present rows with some left out.
    bool remove_missing(const std::vector<const ProductRow*>& next) {
        std::vector<int> gone;
        std::size_t n = 0;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (n < next.size() && next[n] == rows_[i]) {
                ++n;
            } else {
                gone.push_back(static_cast<int>(i));
            }
        }
        if (n != next.size()) return false;
        for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
            beginRemoveRows({}, *it, *it);
            rows_.erase(rows_.begin() + *it);
            endRemoveRows();
        }
        return true;
    }

    static QString details(const ProductRow& p) {
        return qs(format_currency(p.precio_venta)) + QStringLiteral("\nStock: ") +
               qs(card_stock_text(p.stock));
    }

    std::vector<const ProductRow*> rows_;
};

// A full read of the products passes through several hundred MB of
// short-lived buffers (driver rows, values, product rows); the allocator keeps
// them mapped unless asked, which would leave the terminal far above its
// memory budget.
void release_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

struct Query {
    std::uint64_t generation = 0;
    std::string search;
    std::optional<std::int64_t> categoria_id;
    // With a whole catalogue in memory, the store is asked for the products
    // changed since it was last read, and only about the products the filter
    // matches there, those added since it was read and the changed ones.
    std::optional<std::vector<std::int64_t>> among;
    std::int64_t newer_than = 0;
    std::string changed_since;
    std::uint64_t catalogue_epoch = 0;  // the catalogue those were taken from
};

// The store's changes to take into the catalogue they were asked for.
struct Changes {
    std::uint64_t catalogue_epoch = 0;
    std::vector<ProductRow> rows;
    std::string read_at;
};

// Above this many matches in memory a search reads every product: as cheap
// for the server, and a shorter statement.
constexpr std::size_t MAX_NARROWED = 8192;

// Products to read again; requests that waited together are read at once.
struct Reread {
    std::vector<std::int64_t> ids;
    std::size_t requests = 0;
};

}  // namespace

struct ProductGrid::Impl {
    explicit Impl(DatabaseManager& d) : db(d) {}

    DatabaseManager& db;
    CardModel* model = nullptr;
    ProductCardDelegate* delegate = nullptr;

    // GUI thread only.
    ProductCatalogue catalogue;
    std::vector<std::int64_t> answer_ids;  // the store's rows in stock, while shown
    bool showing_preview = true;
    std::string search;
    std::optional<std::int64_t> categoria_id;
    std::uint64_t generation = 0;
    bool settling = false;
    bool catalogue_whole = false;       // every product was read into it
    std::uint64_t catalogue_epoch = 0;  // counts the catalogues read whole
    std::size_t rereads_waiting = 0;
    QTimer* pause = nullptr;  // the pause in typing before the store is asked

    // The worker: one store request at a time; a newer filter replaces the
    // one still waiting, so only the latest is asked.
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Query> pending_query;
    Reread pending_reread;
    // Spent answers, freed (and the memory handed back) off the GUI thread.
    std::vector<std::shared_ptr<std::vector<ProductRow>>> spent;
    bool stopping = false;
    std::thread worker;

    void log_error(const std::string& error) const {
        if (db.logger()) db.logger()->error("Error cargando productos: {}", error);
    }

    std::vector<const ProductRow*> preview_rows() const {
        return catalogue.matches(search, categoria_id);
    }

    void start(QPointer<ProductGrid> grid) {
        worker = std::thread([this, grid] { run(grid); });
    }

    void stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        // A query in flight still uses the manager: wait for it rather than
        // leave it running against a manager that may go next.
        if (worker.joinable()) worker.join();
    }

    void ask(Query q) {
        {
            std::lock_guard lock(mutex);
            pending_query = std::move(q);
        }
        wake.notify_one();
    }

    void discard(std::shared_ptr<std::vector<ProductRow>> rows) {
        {
            std::lock_guard lock(mutex);
            spent.push_back(std::move(rows));
        }
        wake.notify_one();
    }

    void ask_current() {
        Query q;
        q.generation = generation;
        q.search = search;
        q.categoria_id = categoria_id;
        if (catalogue_whole && (!search.empty() || (categoria_id && *categoria_id != 0))) {
            q.among = catalogue.ids_matching(search, categoria_id, MAX_NARROWED);
            q.newer_than = catalogue.max_id();
            q.changed_since = catalogue.read_at();
            q.catalogue_epoch = catalogue_epoch;
        }
        ask(std::move(q));
    }

    void ask_reread(const std::vector<std::int64_t>& ids) {
        {
            std::lock_guard lock(mutex);
            pending_reread.ids.insert(pending_reread.ids.end(), ids.begin(), ids.end());
            ++pending_reread.requests;
        }
        wake.notify_one();
    }

    void run(const QPointer<ProductGrid>& grid) {
        for (;;) {
            std::optional<Query> q;
            Reread reread;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] {
                    return stopping || pending_query || pending_reread.requests > 0 ||
                           !spent.empty();
                });
                if (stopping) return;
                if (!spent.empty()) {
                    auto garbage = std::move(spent);
                    spent.clear();
                    lock.unlock();
                    garbage.clear();
                    release_free_memory();
                    continue;
                }
                // Queries first: the cashier waits for those.
                if (pending_query) {
                    q = std::move(pending_query);
                    pending_query.reset();
                } else {
                    reread = std::exchange(pending_reread, Reread{});
                }
            }
            if (q) {
                run_query(grid, std::move(*q));
            } else {
                run_reread(grid, std::move(reread));
            }
            release_free_memory();
        }
    }

    void run_query(const QPointer<ProductGrid>& grid, Query q) {
        auto rows = std::make_shared<std::vector<ProductRow>>();
        std::string error;
        bool ok = true;
        // The unfiltered answer is the whole catalogue: built here, where the
        // folding of every name does not hold up the screen (the terminal's
        // opening asks for it instead of reading everything twice).
        std::shared_ptr<ProductCatalogue> whole;
        auto changes = std::make_shared<Changes>();
        try {
            if (q.among) {
                ProductSearchUpdate update = db.get_products_among(
                    q.search, q.categoria_id, *q.among, q.newer_than, q.changed_since);
                *rows = std::move(update.matches);
                *changes = {q.catalogue_epoch, std::move(update.changed), update.read_at};
            } else if (q.search.empty() && !q.categoria_id) {
                ProductsAsOf all = db.get_products_as_of();
                *rows = std::move(all.rows);
                whole = std::make_shared<ProductCatalogue>(*rows, db.get_categories());
                whole->mark_read(all.read_at);
            } else {
                *rows = db.get_products(q.search, q.categoria_id);
            }
        } catch (const std::exception& e) {
            ok = false;
            error = e.what();
        }
        post_to_gui([grid, generation = q.generation, rows, whole, changes, ok, error]() mutable {
            if (!grid) return;
            Impl& d = *grid->d_;
            if (whole && generation == d.generation) d.swap_catalogue(std::move(*whole));
            if (ok) d.take_changes(*changes);
            d.take_answer(*grid, generation, ok, *rows, error);
            d.discard(std::move(rows));
        });
    }

    void run_reread(const QPointer<ProductGrid>& grid, Reread reread) {
        auto rows = std::make_shared<std::vector<ProductRow>>();
        std::string error;
        try {
            *rows = db.get_products_by_ids(reread.ids);
        } catch (const std::exception& e) {
            error = e.what();
        }
        post_to_gui([grid, reread = std::move(reread), rows, error] {
            if (!grid) return;
            Impl& d = *grid->d_;
            d.rereads_waiting -= reread.requests;
            if (error.empty()) {
                d.merge_rows(reread.ids, *rows);
            } else {
                d.log_error(error);  // the cards keep what they showed
            }
        });
    }

    // The shown rows of the store's answer, found again in the catalogue,
    // which holds each of them as the answer gave it, or as read since; ids
    // it lacks and products no longer in stock are left out.
    std::vector<const ProductRow*> answer_rows() const {
        std::vector<const ProductRow*> rows;
        rows.reserve(answer_ids.size());
        constexpr Quantity zero;
        for (const std::int64_t id : answer_ids) {
            const ProductRow* r = catalogue.find(id);
            if (r && r->stock > zero) rows.push_back(r);
        }
        return rows;
    }

    std::vector<const ProductRow*> shown_rows() const {
        return showing_preview ? preview_rows() : answer_rows();
    }

    void swap_catalogue(ProductCatalogue fresh) {
        catalogue_whole = true;
        ++catalogue_epoch;
        model->reset_with([&] {
            catalogue = std::move(fresh);
            // The store's answer stays shown, with the newer read's values.
            return shown_rows();
        });
    }

    // The store's rows for these ids as the truth; the cards on show follow.
    void merge_rows(const std::vector<std::int64_t>& ids, const std::vector<ProductRow>& rows) {
        if (!catalogue.updates_in_place(ids, rows)) {
            model->reset_with([&] {
                catalogue.update_products(ids, rows);
                return shown_rows();
            });
            return;
        }
        catalogue.update_products(ids, rows);
        model->update_rows(shown_rows(), {ids.begin(), ids.end()});
    }

    // Changes asked for a catalogue read whole since are older than it.
    void take_changes(const Changes& changes) {
        if (changes.catalogue_epoch != catalogue_epoch) return;
        // The overlap brings rows already held again: only the others count.
        const std::vector<ProductRow> rows = catalogue.differing(changes.rows);
        if (!rows.empty()) {
            std::vector<std::int64_t> ids;
            ids.reserve(rows.size());
            for (const ProductRow& r : rows) ids.push_back(r.id);
            merge_rows(ids, rows);
        }
        catalogue.mark_read(changes.read_at);
    }

    void take_answer(ProductGrid& grid, std::uint64_t answer_generation, bool ok,
                     const std::vector<ProductRow>& rows, const std::string& error) {
        if (answer_generation != generation) return;  // a newer filter is shown
        settling = false;
        if (!ok) {
            log_error(error);  // the preview stays
            return;
        }
        model->reset_with([&] {
            catalogue.apply_answer(search, categoria_id, rows);
            // No copy of the answer: the catalogue now holds every row of it.
            answer_ids.clear();
            constexpr Quantity zero;
            for (const ProductRow& r : rows) {
                if (r.stock > zero) answer_ids.push_back(r.id);
            }
            showing_preview = false;
            return answer_rows();
        });
        emit grid.settled();
    }
};

ProductGrid::ProductGrid(DatabaseManager& db, QWidget* parent)
    : QListView(parent), d_(std::make_unique<Impl>(db)) {
    d_->model = new CardModel(this);
    d_->delegate = new ProductCardDelegate(this);
    setModel(d_->model);
    setItemDelegate(d_->delegate);

    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(ProductCardDelegate::CELL_HEIGHT / 4);
    // Always there, so the columns do not jump when the list outgrows the
    // panel.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover, true);
    Theme::set_role(this, StyleRole::plain_list);
    setAccessibleName(QStringLiteral("Productos"));
    update_cell_size();

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        // A copy: a receiver may redraw the grid while the signal runs.
        const ProductRow product = d_->model->row(index.row());
        emit product_activated(product);
    });

    d_->pause = new QTimer(this);
    d_->pause->setSingleShot(true);
    d_->pause->setInterval(SEARCH_PAUSE_MS);
    connect(d_->pause, &QTimer::timeout, this, [this] { d_->ask_current(); });

    d_->start(QPointer<ProductGrid>(this));
}

ProductGrid::~ProductGrid() {
    d_->stop();
    // The rows point into d_, which goes before the view and its model.
    d_->model->reset_with([] { return std::vector<const ProductRow*>{}; });
}

void ProductGrid::load_catalogue() {
    ProductsAsOf all;
    std::vector<CategoryRow> categorias;
    try {
        all = d_->db.get_products_as_of();
        categorias = d_->db.get_categories();
    } catch (const std::exception& e) {
        d_->log_error(e.what());
        return;
    }
    ProductCatalogue fresh(std::move(all.rows), categorias);
    fresh.mark_read(all.read_at);
    d_->swap_catalogue(std::move(fresh));
    d_->discard(nullptr);  // the worker hands the read's buffers back
}

void ProductGrid::show_matches(const std::string& search, std::optional<std::int64_t> categoria_id,
                               Ask ask) {
    d_->search = search;
    d_->categoria_id = categoria_id;
    d_->settling = true;
    ++d_->generation;
    d_->model->reset_with([&] {
        d_->showing_preview = true;
        d_->answer_ids.clear();
        return d_->preview_rows();
    });
    scrollToTop();
    if (ask == Ask::after_pause) {
        d_->pause->start();  // from the start again while keys come
        return;
    }
    d_->pause->stop();
    d_->ask_current();
}

void ProductGrid::reread_products(const std::vector<std::int64_t>& ids) {
    if (ids.empty()) return;
    ++d_->rereads_waiting;
    d_->ask_reread(ids);
}

int ProductGrid::shown_count() const { return d_->model->rowCount(); }

const ProductRow& ProductGrid::shown(int row) const { return d_->model->row(row); }

bool ProductGrid::settling() const { return d_->settling || d_->rereads_waiting > 0; }

void ProductGrid::update_cell_size() {
    // Three equal columns over the width the cards can use. The icon layout
    // wraps a row that reaches the last pixel, hence the one pixel less.
    const int width = std::max(viewport()->width() - 1, 3 * 60);
    const QSize cell(width / 3, ProductCardDelegate::CELL_HEIGHT);
    if (cell == gridSize()) return;
    d_->delegate->set_cell_size(cell);
    setGridSize(cell);
}

void ProductGrid::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    update_cell_size();
}

void ProductGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && currentIndex().isValid()) {
        const ProductRow product = d_->model->row(currentIndex().row());
        emit product_activated(product);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace pos
