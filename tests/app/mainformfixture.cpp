/*
 * Runs the main window over a fresh working folder and reads its state back as string lists that a
 * test can compare. SetUp makes the folder and the scripted dialogs but no window; startMainForm
 * creates that, and fillStore and the functions that read the form or its tables need it first.
 * Rows go into the tables directly, not through the form's commands. TearDown takes everything
 * apart in the reverse order of its creation.
 */
#include "mainformfixture.h"

#include "modelcheck.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace pelu::test {

void MainFormTest::SetUp()
{
    m_folder = std::make_unique<WorkingFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void MainFormTest::TearDown()
{
    // The command windows close while the main form still exists, and the form goes before the
    // dialogs and the folder it was started with.
    closeCommandWindows();
    m_form.reset();
    m_dialogs.reset();
    m_folder.reset();
}

void MainFormTest::closeCommandWindows()
{
    // The last window of each chain first: a window that another holds disabled does not close.
    for (bool closedOne = true; closedOne;) {
        // Closing one window may enable the one that opened it, so passes repeat over a new window
        // list until one closes nothing. A window that refuses to close gives false and so cannot
        // keep the loop going.
        closedOne = false;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->isEnabled() && window != m_form.get())
                closedOne = window->close() || closedOne;
        }
    }
    QApplication::processEvents();
}

TmainForm &MainFormTest::startMainForm()
{
    // A window dropped without closing leaves the journal of its changes, as a killed run does; the
    // test's next window starts from the store files.
    if (m_form) {
        // After endAsKilled m_form is already null, so this branch is skipped and the journal
        // stays for the next start to find. The path is relative: the current directory has to be
        // the working folder.
        m_form.reset();
        QFile::remove(QStringLiteral("data/.unsaved-changes"));
    }
    m_form = std::make_unique<TmainForm>(m_device.link());
    checkModelsOf(m_form.get());
    return *m_form;
}

void MainFormTest::fillStore(const QList<ConfigRow> &configs, const QList<KeyRow> &keyRows)
{
    Table &settingsTable = settings();
    for (const ConfigRow &config : configs) {
        settingsTable.append();
        settingsTable.setValue(u"DeviceConfigID", config.name);
        settingsTable.setValue(u"Memo", config.memo);
        settingsTable.setValue(u"DeviceModel", config.deviceModel);
        settingsTable.setValue(u"MaxKeys", config.maxKeys);
        settingsTable.setValue(u"Mode", config.mode);
        settingsTable.setValue(u"OnTime", config.onTime);
        settingsTable.setValue(u"MinOffTime", config.minOffTime);
        settingsTable.post();
    }
    Table &keyTable = keys();
    for (const KeyRow &key : keyRows) {
        keyTable.append();
        keyTable.setValue(u"DeviceConfigID", key.config);
        keyTable.setValue(u"KeyID", key.keyId);
        keyTable.setValue(u"Group", key.group);
        keyTable.setValue(u"Owner", key.owner);
        keyTable.post();
    }
    keyTable.mergeChangeLog();
    settingsTable.mergeChangeLog();
    // Appending moved through the rows, so the table goes back to its first one before the form
    // shows the current configuration: after A, B and C it shows A.
    settingsTable.first();
    m_form->ShowCurrentConfiguration();
}

QWidget *MainFormTest::openWindow(const QString &objectName)
{
    // A closed window can stay in this list until it is deleted, so only a visible one counts;
    // with none the result is null.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == objectName && window->isVisible())
            return window;
    }
    return nullptr;
}

QStringList MainFormTest::enabledActions() const
{
    QStringList names;
    for (QAction *action : m_form->findChildren<QAction *>()) {
        // A name such as actConfigNew is listed, one that ends in "Item" is not. The list is
        // sorted afterwards because findChildren follows the object tree, which says nothing to a
        // test.
        if (action->objectName().startsWith(QLatin1String("act")) && !action->objectName().endsWith("Item") &&
            action->isEnabled())
            names << action->objectName();
    }
    names.sort();
    return names;
}

QStringList MainFormTest::treeTexts() const
{
    QStringList texts;
    // The iterator visits a parent before its children and these before the next sibling, so a
    // text's place in the list is its absolute index.
    for (QTreeWidgetItemIterator it(m_form->findChild<QTreeWidget *>(QStringLiteral("TreeView"))); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

QStringList MainFormTest::configNames()
{
    QStringList names;
    for (int row = 0; row < settings().recordCount(); ++row)
        names << settings().valueAt(row, settings().fieldIndex(u"DeviceConfigID")).toString();
    return names;
}

QStringList MainFormTest::markedConfigurations() const
{
    const QAbstractItemModel *list = child<QTableView>(QStringLiteral("dbgrdConfSettings"))->model();
    QStringList marked;
    for (int row = 0; row < list->rowCount(); ++row) {
        // A row counts as marked when its first column has a tooltip; the wording of the tooltip
        // does not matter.
        if (!list->index(row, 0).data(Qt::ToolTipRole).toString().isEmpty())
            marked << list->index(row, 0).data().toString();
    }
    return marked;
}

QStringList MainFormTest::allKeys()
{
    // With the filter on, recordCount would leave out the rows it hides. The filter's state is put
    // back before returning, so the form's key list is as the test left it.
    const bool filtered = keys().isFiltered();
    keys().setFiltered(false);
    QStringList rows;
    for (int row = 0; row < keys().recordCount(); ++row) {
        QStringList fields;
        for (const char *field : {"DeviceConfigID", "KeyID", "Group", "Owner"})
            fields << keys().valueAt(row, keys().fieldIndex(QString::fromLatin1(field))).toString();
        rows << fields.join('/');
    }
    keys().setFiltered(filtered);
    // The order is that of text, not of numbers: "A/10/0/" comes before "A/9/0/".
    rows.sort();
    return rows;
}

QStringList MainFormTest::keyListColumn(int column) const
{
    const QAbstractItemModel *model = m_form->findChild<QTableView *>(QStringLiteral("dbgrdKeys"))->model();
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->index(row, column).data().toString();
    return values;
}

} // namespace pelu::test
