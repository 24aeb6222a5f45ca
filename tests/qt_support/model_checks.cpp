#include "qt_support/model_checks.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QtGlobal>

#include <string>
#include <vector>

namespace pos::test {

namespace {

std::vector<std::string> complaints_;
QtMessageHandler previous_ = nullptr;
// Checkers may overlap (a screen reopened in one test): the handler is
// installed by the first and removed by the last.
int active_ = 0;

void collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category != nullptr && qstrcmp(context.category, "qt.modeltest") == 0) {
        complaints_.push_back(text.toStdString());
        return;
    }
    if (previous_ != nullptr) previous_(type, context, text);
}

}  // namespace

CheckedModel::CheckedModel(QAbstractItemModel* model) {
    if (active_++ == 0) previous_ = qInstallMessageHandler(collect);
    tester_ = std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::Warning);
}

CheckedModel::~CheckedModel() {
    tester_.reset();
    if (--active_ == 0) qInstallMessageHandler(previous_);
    for (const std::string& complaint : complaints_) ADD_FAILURE() << "model: " << complaint;
    complaints_.clear();
}

}  // namespace pos::test
