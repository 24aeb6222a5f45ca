#pragma once

#include <future>
#include <memory>

#include <QObject>

#include "ui/background_wait.h"

namespace pos {

class DatabaseManager;
class ProductCatalogue;

// Every product, read off the GUI thread into the terminal's in-memory
// catalogue, so the product selector filters 100,000 products per keystroke
// without asking the store. Each opening of the selector asks for a fresh
// read and shows the previous one meanwhile.
class CatalogueLoader final : public QObject {
    Q_OBJECT
  public:
    using Catalogue = std::shared_ptr<const ProductCatalogue>;

    CatalogueLoader(DatabaseManager& db, QObject* parent = nullptr);
    // Waits until a read in flight is done with the manager.
    ~CatalogueLoader() override;

    // The latest read; nullptr until the first one has landed.
    Catalogue current() const { return current_; }
    // Starts a read, or one more after the read in flight.
    void reload();
    bool loading() const { return running_; }

  signals:
    void loaded();

  private:
    void finish(const Outcome<Catalogue>& outcome);

    DatabaseManager& db_;
    Catalogue current_;
    // Ready once the read in flight no longer touches the manager.
    std::future<void> reading_;
    bool running_ = false;
    bool again_ = false;
};

}  // namespace pos
