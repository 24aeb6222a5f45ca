#pragma once

// Barcode labels: the products checked for the chosen symbology (a code
// that cannot be printed in it gets a Spanish reason and no label), and the
// A4 sheet of labels in rows and columns for an office printer. The thermal
// printer's labels are receipt_templates.h's labels_job.

#include <filesystem>
#include <string>
#include <vector>

#include "core/documents/escpos_encoder.h"
#include "core/documents/receipt_templates.h"

namespace pos {

class Clock;

struct LabelBatch {
    std::vector<LabelData> labels;      // the printable ones, in order
    std::vector<std::string> problems;  // one line each: "Harina (ABC): un EAN-13 lleva ..."
};

LabelBatch check_labels(const std::vector<LabelData>& products, EscPosEncoder::Symbology symbology);

struct SheetLayout {
    int rows = 8;
    int columns = 3;
    static constexpr int MAX = 20;  // rows or columns on one A4 page
};

// Writes `copies` of each label, left to right and top to bottom, onto as
// many A4 pages as they need, into Sistema_POS_Data/Etiquetas as
// "Etiquetas_{YYYYmmdd_HHMMSS}.pdf"; answers the file. Throws
// std::runtime_error (Spanish) when the layout is out of range or the file
// cannot be written.
std::filesystem::path write_label_sheet(const std::vector<LabelData>& labels, int copies,
                                        EscPosEncoder::Symbology symbology, SheetLayout layout,
                                        const Clock& clock);

inline constexpr const char* LABELS_DIR = "Etiquetas";

}  // namespace pos
