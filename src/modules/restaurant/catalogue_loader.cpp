#include "modules/restaurant/catalogue_loader.h"

#include <exception>

#include <spdlog/logger.h>
#include <QPointer>

#include "components/product_catalogue.h"
#include "core/database_manager.h"
#include "platform/gui_post.h"

namespace pos {

CatalogueLoader::CatalogueLoader(DatabaseManager& db, QObject* parent) : QObject(parent), db_(db) {}

CatalogueLoader::~CatalogueLoader() {
    if (worker_.joinable()) worker_.join();
}

void CatalogueLoader::reload() {
    if (running_) {
        again_ = true;
        return;
    }
    running_ = true;
    if (worker_.joinable()) worker_.join();  // the last read, already done
    QPointer<CatalogueLoader> self(this);
    DatabaseManager& db = db_;
    worker_ = std::thread([self, &db] {
        std::shared_ptr<const ProductCatalogue> fresh;
        std::string error;
        try {
            fresh =
                std::make_shared<const ProductCatalogue>(db.get_products(), db.get_categories());
        } catch (const std::exception& e) {
            error = e.what();
        }
        post_to_gui([self, fresh, error] {
            if (self) self->finish(fresh, error);
        });
    });
}

void CatalogueLoader::finish(std::shared_ptr<const ProductCatalogue> fresh,
                             const std::string& error) {
    running_ = false;
    if (fresh) {
        current_ = std::move(fresh);
    } else {
        db_.logger()->error("Error cargando productos: {}", error);
    }
    emit loaded();
    if (again_) {
        again_ = false;
        reload();
    }
}

}  // namespace pos
