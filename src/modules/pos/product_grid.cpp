#include "modules/pos/product_grid.h"

// Scaffolding until the grid is written.
namespace pos {
struct ProductGrid::Impl {};
ProductGrid::ProductGrid(DatabaseManager&, QWidget* parent) : QListView(parent), d_(std::make_unique<Impl>()) {}
ProductGrid::~ProductGrid() = default;
void ProductGrid::load_catalogue() {}
void ProductGrid::show_matches(const std::string&, std::optional<std::int64_t>) {}
void ProductGrid::reload_catalogue_in_background() {}
int ProductGrid::shown_count() const { return 0; }
const ProductRow& ProductGrid::shown(int) const { static ProductRow none; return none; }
bool ProductGrid::settling() const { return false; }
void ProductGrid::resizeEvent(QResizeEvent* e) { QListView::resizeEvent(e); }
}  // namespace pos
