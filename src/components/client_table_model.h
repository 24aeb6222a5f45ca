#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "core/repositories/client_repository.h"

namespace pos {

// The client list as the manager shows it: the rows of get_clients in the
// order returned, seven columns (the credit days are not shown).
class ClientTableModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { ID, NOMBRE, DOCUMENTO, TELEFONO, LIMITE, SALDO, ESTADO, COLUMN_COUNT };

    explicit ClientTableModel(QObject* parent = nullptr);

    // Heading text and width in pixels of a column.
    static QString column_title(int column);
    static int column_width(int column);
    // The widths for a list `available` pixels wide: the heading widths
    // above, and any room beyond their sum shared in proportion to them so
    // the columns fill the list (texts the plain widths clip then fit).
    static std::vector<int> fitted_widths(int available);

    void set_rows(std::vector<ClientRow> rows);
    const std::vector<ClientRow>& rows() const { return rows_; }
    // The seven shown texts of a row in column order (money as money text).
    QStringList shown_values(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    QString text(const ClientRow& row, int column) const;

    std::vector<ClientRow> rows_;
};

}  // namespace pos
