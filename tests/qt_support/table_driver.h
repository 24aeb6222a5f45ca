#pragma once

// Driving a list view as a person does: clicks on its rows (with Ctrl for a
// second selection), real double clicks, and reading what it shows.

#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTest>

namespace pos::test {

inline QPoint row_centre(QTableView* table, int row, int column = 0) {
    return table->visualRect(table->model()->index(row, column)).center();
}

inline void click_row(QTableView* table, int row, Qt::KeyboardModifiers modifiers = {}) {
    table->scrollTo(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, row_centre(table, row));
}

// The sequence a real double click sends: press, release, double click,
// release (QTest's widget double click alone skips the first press).
inline void double_click_row(QTableView* table, int row) {
    table->scrollTo(table->model()->index(row, 0));
    QWidget* viewport = table->viewport();
    const QPoint at = row_centre(table, row);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::qWait(0);
}

// The shown text of `column` in every row, top to bottom.
inline std::vector<std::string> column_texts(const QTableView* table, int column) {
    std::vector<std::string> out;
    const QAbstractItemModel* m = table->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out.push_back(m->index(r, column).data().toString().toStdString());
    return out;
}

// The row whose `column` shows `text`; -1 when none does.
inline int row_showing(const QTableView* table, int column, const QString& text) {
    const QAbstractItemModel* m = table->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, column).data().toString() == text) return r;
    return -1;
}

// The visible window of the program with this object name; nullptr if none.
template <class T = QWidget>
T* shown_window(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == QLatin1String(name)) {
            if (auto* t = qobject_cast<T*>(w)) return t;
        }
    }
    return nullptr;
}

}  // namespace pos::test
