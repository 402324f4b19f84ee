#include "modelcheck.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QListWidget>
#include <QSet>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace pelu::test {

namespace {

QtMessageHandler previousHandler = nullptr;

// The tester reports each fault as a warning of its own category; those become test failures, every
// other message goes where it went before.
void failOnModelTesterWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && qstrcmp(context.category, "qt.modeltest") == 0) {
        ADD_FAILURE() << "model tester: " << message.toStdString();
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void checkModel(QAbstractItemModel *model)
{
    static const bool installed = (previousHandler = qInstallMessageHandler(failOnModelTesterWarning), true);
    (void)installed;
    // A child of the model, so that it goes with it.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Warning, model);
}

void checkModelsOf(QWidget *window)
{
    QSet<QAbstractItemModel *> models;
    for (const QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        models.insert(view->model()); // a header shows the model of its grid
    for (QAbstractItemModel *model : std::as_const(models)) {
        // The item widgets keep Qt's own model, which tears itself down in a way the tester cannot follow.
        const QObject *owner = model ? model->parent() : nullptr;
        const bool ofAnItemWidget = qobject_cast<const QTreeWidget *>(owner) ||
                                    qobject_cast<const QListWidget *>(owner) ||
                                    qobject_cast<const QTableWidget *>(owner);
        if (model && !ofAnItemWidget)
            checkModel(model);
    }
}

} // namespace pelu::test
