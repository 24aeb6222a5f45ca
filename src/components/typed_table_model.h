/*
 * Holds a vector of rows and answers Qt's model calls from it, while a subclass supplies the
 * columns through four virtual methods. The Qt overrides are final: they check the position first,
 * so text, title and alignment are asked only about existing rows and columns. Rows are replaced
 * as a whole with set_rows.
 */
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

namespace pos {

// A read-only table over the typed rows a store returned. A subclass names
// its columns: how many, each heading, alignment and cell text.
template <class RowType>
class TypedTableModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    void set_rows(std::vector<RowType> rows) {
        // The reset pair must enclose the swap: views drop their indexes and selection and read
        // the new row count afterwards.
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    // The reference shows the new rows after set_rows, but references to single rows die with the
    // old vector.
    const std::vector<RowType>& rows() const { return rows_; }

    // The shown texts of a row, in column order; empty for a row not there.
    QStringList shown_values(int row) const {
        QStringList out;
        if (row < 0 || row >= rowCount()) return out;
        for (int c = 0; c < column_count(); ++c) out << text(rows_[index_of(row)], c);
        return out;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const final {
        // In a flat table only the invisible root has children; a cell used as parent has none.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const final {
        return parent.isValid() ? 0 : column_count();
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const final {
        if (!index.isValid() || index.row() >= rowCount() || !valid(index.column())) return {};
        if (role == Qt::DisplayRole) return text(rows_[index_of(index.row())], index.column());
        // Qt expects the alignment as a plain number inside the QVariant, hence the cast. Roles
        // not handled here get an empty QVariant, which leaves the view its defaults.
        if (role == Qt::TextAlignmentRole) return static_cast<int>(alignment(index.column()));
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const final {
        if (orientation != Qt::Horizontal || !valid(section)) return {};
        if (role == Qt::DisplayRole) return title(section);
        if (role == Qt::TextAlignmentRole) return static_cast<int>(alignment(section));
        return {};
    }

  protected:
    virtual int column_count() const = 0;
    virtual QString title(int column) const = 0;
    virtual Qt::Alignment alignment(int column) const = 0;
    virtual QString text(const RowType& row, int column) const = 0;

  private:
    bool valid(int column) const { return column >= 0 && column < column_count(); }
    static std::size_t index_of(int row) { return static_cast<std::size_t>(row); }

    std::vector<RowType> rows_;
};

}  // namespace pos
