#pragma once

// Qt's model checker over a screen's model for as long as the screen lives:
// every rule the model breaks while a test drives the screen (rows announced
// and not there, data for invalid indexes, ...) fails that test.

#include <memory>

class QAbstractItemModel;
class QAbstractItemModelTester;

namespace pos::test {

class CheckedModel {
  public:
    explicit CheckedModel(QAbstractItemModel* model);
    CheckedModel(const CheckedModel&) = delete;
    CheckedModel& operator=(const CheckedModel&) = delete;
    // Adds one test failure per complaint of the checker.
    ~CheckedModel();

  private:
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

}  // namespace pos::test
