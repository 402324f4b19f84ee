/*
 * Brings up the main form over a filled store, presses buttons by object name and turns gauges and
 * store rows into plain values that tests can compare.
 */
#include "transferwindowfixture.h"

#include "devicework.h"
#include "transfergauge.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace pelu::test {

void TransferWindowTest::startWith(const QList<ConfigRow> &configs, const QList<KeyRow> &keyRows)
{
    startMainForm();
    fillStore(configs, keyRows);
    form().show();
    QApplication::setActiveWindow(&form());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form()));
}

void TransferWindowTest::click(QWidget *window, const QString &button)
{
    auto *found = window->findChild<QPushButton *>(button);
    // A missing button ends only this helper, not the calling test, which goes on with the failure
    // recorded.
    ASSERT_NE(found, nullptr) << button.toStdString();
    EXPECT_TRUE(clickThroughDeviceWork(window, found)) << button.toStdString() << " still runs";
}

int TransferWindowTest::gauge(QWidget *window, const QString &name)
{
    // The name must be that of a TransferGauge inside the window, since the result is used at
    // once.
    return window->findChild<TransferGauge *>(name)->value();
}

QStringList TransferWindowTest::storedKeyRows()
{
    QStringList rows;
    keys().forEachStoredRow([&](RowView row, Table::RowChange) {
        QStringList fields;
        for (const QVariant &value : row.values())
            fields << value.toString();
        rows << fields.join(u'/');
    });
    return rows;
}

QStringList TransferWindowTest::configNames()
{
    QStringList names;
    for (int row = 0; row < settings().recordCount(); ++row)
        names << settings().valueAt(row, settings().fieldIndex(u"DeviceConfigID")).toString();
    return names;
}

} // namespace pelu::test
