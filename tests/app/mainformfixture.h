#pragma once

#include "emulateddevice.h"
#include "mainform.h"
#include "scripteddialogs.h"
#include "workingfolder.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace pelu::test {

// Settings of one configuration put straight into the working tables.
struct ConfigRow
{
    QString name;
    QVariant mode = 1;
    QVariant onTime = 3;
    QVariant minOffTime = 10;
    QString memo = {};
    QVariant deviceModel = QStringLiteral("PELU-20USB");
    QVariant maxKeys = 512;
};

struct KeyRow
{
    QString config;
    QString keyId;
    int group = 0;
    QString owner;
};

// A main window started in a fresh working folder, with messages scripted and an emulated device
// behind its device link. Windows that a test leaves open are closed when it ends.
class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the main window (its creation loads the store of the working folder).
    TmainForm &startMainForm();
    // Drops the main window without its close, as a kill ends the run: its journal stays.
    void endAsKilled() { m_form.reset(); }
    TmainForm &form() { return *m_form; }
    Table &settings() { return m_form->store().cdsConfigSettings(); }
    Table &keys() { return m_form->store().cdsConfigKeys(); }

    // Closes every window the main window's commands left open.
    void closeCommandWindows();
    // Fills the working tables and shows the first configuration.
    void fillStore(const QList<ConfigRow> &configs, const QList<KeyRow> &keyRows = {});

    template <typename T> T *child(const QString &name) const
    {
        T *found = m_form->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // A top-level window other than the main window, found by its objectName.
    static QWidget *openWindow(const QString &objectName);
    QStringList enabledActions() const;
    // The summary tree's texts by absolute index.
    QStringList treeTexts() const;
    // The configuration list's names, in its order.
    QStringList configNames();
    // The names the configuration list marks as changed since their last write to a device.
    QStringList markedConfigurations() const;
    // Every key row of every configuration, as "config/key/group/owner", sorted.
    QStringList allKeys();
    // What a column of the key grid shows, top to bottom.
    QStringList keyListColumn(int column) const;

    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    EmulatedDevice m_device;
    std::unique_ptr<TmainForm> m_form;
};

} // namespace pelu::test
