/*
 * Offers the sale rate as three mutually exclusive buttons and passes a click on to the callback
 * given at construction. Nothing is written to the store here: once the callback returns,
 * elegir_tasa reads the configuration again and select checks the button that matches it. The
 * first selection comes from the RowRecord handed to the constructor, later ones from the
 * database.
 */
#include "modules/config/advanced_tab.h"

#include <exception>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <spdlog/logger.h>

#include "core/base/config_keys.h"
#include "core/database_manager.h"
#include "modules/config/config_widgets.h"
#include "ui/screen_kit.h"

namespace pos {

namespace {

// Each string is at once the button's text, the end of its object name and the value compared with
// the stored one, so changing one changes all three.
constexpr const char* PREFERENCIAS[] = {"BCV", "USDT", "EURO"};

// An absent, NULL or empty preference counts as "BCV", so a fresh configuration still shows a
// choice.
QString stored_preference(const RowRecord& config) {
    const QString value = config_text(config, config_key::PREFERENCIA_TASA);
    return value.isEmpty() ? QStringLiteral("BCV") : value;
}

}  // namespace

AdvancedTab::AdvancedTab(QWidget* parent, DatabaseManager& db, const RowRecord& config,
                         std::function<void(const QString&)> change_tasa_preference)
    : QWidget(parent), db_(db), change_tasa_preference_(std::move(change_tasa_preference)) {
    setObjectName("tab_ajustes_avanzados");
    build_ui(config);
}

void AdvancedTab::build_ui(const RowRecord& config) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(make_label(this, QStringLiteral("Preferencias del Motor de Ventas"),
                                 StyleRole::muted_label, 16, true, "lbl_preferencias"));

    QFrame* card = make_card(this, StyleRole::card, "card_tasa");
    auto* cl = new QHBoxLayout(card);
    cl->setContentsMargins(20, 16, 20, 16);
    cl->addWidget(make_label(card, QStringLiteral("Referencia de Tasa para Ventas"),
                             StyleRole::text_label, 13, true, "lbl_referencia_tasa"));
    cl->addStretch(1);

    QFrame* segmented = make_card(card, StyleRole::segmented, "seg_tasa");
    segmented->setAccessibleName(QStringLiteral("Referencia de Tasa para Ventas"));
    auto* sl = new QHBoxLayout(segmented);
    sl->setContentsMargins(3, 3, 3, 3);
    sl->setSpacing(3);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (const char* value : PREFERENCIAS) {
        const std::string name = std::string("seg_tasa_") + value;
        QPushButton* segment = Theme::make_button(segmented, {.text = QLatin1String(value),
                                                              .role = StyleRole::segment_button,
                                                              .object_name = name.c_str(),
                                                              .width = 90,
                                                              .height = 34});
        segment->setCheckable(true);
        group_->addButton(segment);
        sl->addWidget(segment);
    }
    // buttonClicked comes from a click and not from setChecked, so select() can move the selection
    // without calling elegir_tasa again.
    connect(group_, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* b) { elegir_tasa(b->text()); });
    cl->addWidget(segmented);
    layout->addWidget(card);
    layout->addStretch(1);
    select(stored_preference(config));
}

// The exclusive group ignores unchecking its checked button; checking another one releases it.
// With BCV checked and "USDT" given, BCV stays until USDT is checked. A value that matches no
// button leaves the selection as it was.
void AdvancedTab::select(const QString& value) {
    for (QAbstractButton* b : group_->buttons()) b->setChecked(b->text() == value);
}

void AdvancedTab::elegir_tasa(const QString& value) {
    if (change_tasa_preference_) change_tasa_preference_(value);
    try {
        // The click has already checked the new button, so this puts the old one back when the
        // store kept its former value. If the read throws, the clicked button stays checked.
        select(stored_preference(db_.get_config()));
    } catch (const std::exception& e) {
        db_.logger()->error("Error leyendo la preferencia de tasa: {}", e.what());
    }
}

}  // namespace pos
