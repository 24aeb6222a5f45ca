#pragma once

#include <memory>
#include <string>
#include <thread>

#include <QObject>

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
    CatalogueLoader(DatabaseManager& db, QObject* parent = nullptr);
    // Waits for a read in flight: it still uses the manager.
    ~CatalogueLoader() override;

    // The latest read; nullptr until the first one has landed.
    std::shared_ptr<const ProductCatalogue> current() const { return current_; }
    // Starts a read, or one more after the read in flight.
    void reload();
    bool loading() const { return running_; }

  signals:
    void loaded();

  private:
    void finish(std::shared_ptr<const ProductCatalogue> fresh, const std::string& error);

    DatabaseManager& db_;
    std::shared_ptr<const ProductCatalogue> current_;
    std::thread worker_;
    bool running_ = false;
    bool again_ = false;
};

}  // namespace pos
