#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

namespace pos {

// One column of a list: heading, width in pixels (0 where the screen sizes
// it) and the alignment of heading and cells alike.
struct TableColumn {
    const char* title;
    int width;
    Qt::Alignment alignment;
};

// The plumbing every list model shares: a fixed set of columns, their
// headings and alignment, and a cell's text asked of the subclass.
class ColumnTableModel : public QAbstractTableModel {
  public:
    ColumnTableModel(std::span<const TableColumn> columns, QObject* parent);

    // Heading text and width of a column of `columns`; empty and 0 outside.
    static QString column_title(std::span<const TableColumn> columns, int column);
    static int column_width(std::span<const TableColumn> columns, int column);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  protected:
    // The shown text of a cell; row and column are in range.
    virtual QString cell_text(int row, int column) const = 0;
    // Any role beyond text and alignment; none unless a list adds one.
    virtual QVariant cell_role(int row, int column, int role) const;

  private:
    bool valid_column(int column) const;

    std::span<const TableColumn> columns_;
};

// The one base of every list model: the columns above over a plain vector of
// the typed rows a store returned, shown in the order given.
template <class Row>
class RowTableModel : public ColumnTableModel {
  public:
    using ColumnTableModel::ColumnTableModel;

    void set_rows(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<Row>& rows() const { return rows_; }
    const Row& row_at(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    // The shown texts of a row, in column order; empty for a row not there.
    QStringList shown_values(int row) const {
        QStringList out;
        if (row < 0 || row >= rowCount()) return out;
        for (int c = 0; c < columnCount(); ++c) out << text(row_at(row), c);
        return out;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

  protected:
    virtual QString text(const Row& row, int column) const = 0;
    QString cell_text(int row, int column) const override { return text(row_at(row), column); }

  private:
    std::vector<Row> rows_;
};

}  // namespace pos
