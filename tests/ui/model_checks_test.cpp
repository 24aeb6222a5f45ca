#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractListModel>

#include "qt_support/model_checks.h"

namespace pos::test {
namespace {

// A list that announces a new row but keeps its old count when `honest` is
// false: the kind of slip a screen's model makes when it swaps its rows.
class TwoRows final : public QAbstractListModel {
  public:
    explicit TwoRows(bool honest) : honest_(honest) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole && index.isValid() ? QVariant(index.row()) : QVariant();
    }
    void add_row() {
        beginInsertRows({}, rows_, rows_);
        if (honest_) ++rows_;
        endInsertRows();
    }

  private:
    bool honest_;
    int rows_ = 2;
};

TEST(CheckedModel, FailsTheTestWhenTheModelBreaksARule) {
    EXPECT_NONFATAL_FAILURE(
        {
            TwoRows model(false);
            CheckedModel checked(&model);
            model.add_row();
        },
        "model:");
}

TEST(CheckedModel, StaysQuietForAModelThatKeepsTheRules) {
    TwoRows model(true);
    CheckedModel checked(&model);
    model.add_row();
    EXPECT_EQ(model.rowCount(), 3);
}

}  // namespace
}  // namespace pos::test
