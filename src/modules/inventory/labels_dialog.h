#pragma once

#include <vector>

#include "core/documents/receipt_templates.h"
#include "ui/modal_dialog.h"

class QComboBox;
class QPushButton;
class QSpinBox;

namespace pos {

// "Imprimir Etiquetas": N labels of each selected product (name, price in
// dollars and bolívares, the barcode of its code) on the receipt printer or
// on an A4 sheet of labels (PDF, rows and columns to choose). A code the
// chosen symbology cannot take is named with the reason and gets no label;
// the others are printed. Modal, not blocking; closes once the labels are on
// their way.
//
// Object names: "labels_window", "spin_copias", "combo_simbologia",
// "combo_destino", "spin_filas", "spin_columnas", "btn_imprimir_etiquetas".
class LabelsDialog final : public ModalDialog {
    Q_OBJECT
  public:
    // The products with the rate their bolívar price is figured at.
    LabelsDialog(QWidget* parent, std::vector<LabelData> products);

    void imprimir();

  private:
    void build_ui();

    std::vector<LabelData> products_;
    QSpinBox* copies_ = nullptr;
    QComboBox* symbology_ = nullptr;
    QComboBox* destination_ = nullptr;
    QSpinBox* rows_ = nullptr;
    QSpinBox* columns_ = nullptr;
    QPushButton* print_ = nullptr;
};

}  // namespace pos
