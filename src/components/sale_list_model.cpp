/*
 * Turns sale summaries into the texts of a six-column table in two styles. The style picks both
 * the column set, with its headings, widths and alignments, and the way amounts are written. The
 * order in both column sets has to match the column numbers text() switches on, or values would
 * appear under the wrong heading.
 */
#include "components/sale_list_model.h"

#include <array>

#include "core/base/constants.h"
#include "ui/screen_kit.h"

namespace pos {
namespace {

using Columns = std::array<TableColumn, SaleListModel::COLUMN_COUNT>;

constexpr Qt::Alignment LEFT = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment RIGHT = Qt::AlignRight | Qt::AlignVCenter;

// The widths add up to 690 pixels; the history set takes 6 x 120 = 720.
const Columns PREVIEW_COLUMNS = {{
    {"CÓDIGO", 120, LEFT},
    {"FECHA/HORA", 180, LEFT},
    {"CAJERO", 150, LEFT},
    {"USD", 80, RIGHT},
    {"BS", 80, RIGHT},
    {"MÉTODO", 80, Qt::AlignCenter},
}};

const Columns HISTORY_COLUMNS = {{
    {"CÓDIGO VENTA", 120, Qt::AlignCenter},
    {"FECHA Y HORA", 120, Qt::AlignCenter},
    {"CAJERO", 120, Qt::AlignCenter},
    {"TOTAL USD", 120, Qt::AlignCenter},
    {"TOTAL BS", 120, Qt::AlignCenter},
    {"MÉTODO", 120, Qt::AlignCenter},
}};

const Columns& columns_of(SaleListModel::Style style) {
    return style == SaleListModel::Style::preview ? PREVIEW_COLUMNS : HISTORY_COLUMNS;
}

}  // namespace

// The base class is built before style_ is set, so the columns are chosen from the parameter.
SaleListModel::SaleListModel(Style style, QObject* parent)
    : RowTableModel(columns_of(style), parent), style_(style) {}

int SaleListModel::column_width(int column) const {
    return ColumnTableModel::column_width(columns_of(style_), column);
}

QString SaleListModel::text(const SaleSummary& row, int column) const {
    const bool preview = style_ == Style::preview;
    switch (column) {
        case CODIGO:
            return qs(row.venta_codigo);
        case FECHA:
            return qs(row.fecha_completa);
        case CAJERO:
            return qs(row.usuario_nombre);
        case USD:
            // The preview writes the bare number, the history goes through format_currency.
            return qs(preview ? row.venta_total.to_string() : format_currency(row.venta_total));
        case BS:
            // The total in BS is optional, so it is tested before either style reads it.
            if (!row.total_bs) return QStringLiteral("---");
            return qs(preview ? row.total_bs->to_string() : format_currency(*row.total_bs, false));
        case METODO:
            return qs(methods_text(row));
        default:
            return QString();
    }
}

}  // namespace pos
