#pragma once

#include "mainformfixture.h"

#include <QPointer>
#include <QStringList>

namespace pelu::test {

// A main window over the emulated device, with the helpers of the transfer window tests.
class TransferWindowTest : public MainFormTest
{
protected:
    void startWith(const QList<ConfigRow> &configs, const QList<KeyRow> &keyRows = {});

    static void click(QWidget *window, const QString &button);
    static int gauge(QWidget *window, const QString &name);
    // Every key row of the store in the order the rows were added, as "config/key/group/owner".
    QStringList storedKeyRows();
    QStringList configNames();
};

} // namespace pelu::test
