/*
 * Reads products and categories in the background and keeps the result as one shared, immutable
 * catalogue. reload() starts the read and finish() stores what came back, emits loaded() and
 * starts the follow-up read if one was requested meanwhile.
 */
#include "modules/restaurant/catalogue_loader.h"

#include <spdlog/logger.h>

#include "components/product_catalogue.h"
#include "core/database_manager.h"
#include "platform/gui_post.h"

namespace pos {

CatalogueLoader::CatalogueLoader(DatabaseManager& db, QObject* parent) : QObject(parent), db_(db) {}

CatalogueLoader::~CatalogueLoader() {
    if (reading_.valid()) reading_.wait();
}

void CatalogueLoader::reload() {
    if (running_) {
        // A flag, not a counter: three calls during one read lead to a single further read.
        again_ = true;
        return;
    }
    running_ = true;
    auto released = std::make_shared<std::promise<void>>();
    reading_ = released->get_future();
    // Taken as a local so the background read never goes through this object.
    DatabaseManager& db = db_;
    run_then<Catalogue>(
        this,
        [&db, released]() -> Catalogue {
            // Told however the read ends: this loader may be waiting to go.
            try {
                Catalogue fresh = std::make_shared<const ProductCatalogue>(db.get_products(),
                                                                           db.get_categories());
                released->set_value();
                return fresh;
            } catch (...) {
                released->set_value();
                throw;
            }
        },
        [this](const Outcome<Catalogue>& outcome) { finish(outcome); });
}

void CatalogueLoader::finish(const Outcome<Catalogue>& outcome) {
    running_ = false;
    if (outcome.value) {
        current_ = *outcome.value;
    } else {
        // After a failure current_ keeps the previous catalogue, and loaded() is still emitted.
        db_.logger()->error("Error cargando productos: {}", outcome.error);
    }
    emit loaded();
    if (again_) {
        again_ = false;
        reload();
    }
}

}  // namespace pos
