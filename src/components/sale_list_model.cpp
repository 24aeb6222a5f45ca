#include "components/sale_list_model.h"

#include <array>

#include "core/base/constants.h"
#include "core/database_manager.h"
#include "ui/screen_kit.h"

namespace pos {
namespace {

using Columns = std::array<TableColumn, SaleListModel::COLUMN_COUNT>;

constexpr Qt::Alignment LEFT = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment RIGHT = Qt::AlignRight | Qt::AlignVCenter;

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

SaleSummary SaleSummary::from_record(const RowRecord& record) {
    SaleSummary s;
    s.venta_codigo = record.at("venta_codigo").to_string();
    s.fecha_completa = record.at("fecha_completa").to_string();
    s.usuario_nombre = record.at("usuario_nombre").to_string();
    s.venta_total = record.at("venta_total").to_money();
    s.venta_tipo = record.at("venta_tipo").to_string();
    s.tasa_cambio = record.at("tasa_cambio").to_rate();
    s.total_bs = s.venta_total * s.tasa_cambio;
    return s;
}

std::vector<SaleSummary> sale_summaries(const std::vector<RowRecord>& records) {
    std::vector<SaleSummary> out;
    out.reserve(records.size());
    for (const RowRecord& r : records) out.push_back(SaleSummary::from_record(r));
    return out;
}

SaleTotals running_totals(const std::vector<SaleSummary>& rows) {
    SaleTotals t;
    for (const SaleSummary& s : rows) {
        t.usd += s.venta_total;  // already whole cents
        t.bs = plus_times_rate(t.bs, s.venta_total, s.tasa_cambio);
        ++t.count;
    }
    return t;
}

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
            return qs(preview ? row.venta_total.to_string() : format_currency(row.venta_total));
        case BS:
            return qs(preview ? row.total_bs.to_string() : format_currency(row.total_bs, false));
        case METODO:
            return qs(row.venta_tipo);
        default:
            return QString();
    }
}

}  // namespace pos
