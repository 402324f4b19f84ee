#pragma once

#include "keylistimport.h"

#include <QWidget>

namespace pelu {

class MainWindow;

// The lines of a CSV key list that the import refuses, each with its line number and reason, shown
// before anything changes; the accepted lines go in only when the user says so.
class TfrmCsvImportReport : public QWidget
{
    Q_OBJECT

public:
    TfrmCsvImportReport(MainWindow &mainWindow, KeyListImportCheck check, QString fileName, QWidget *parent = nullptr);

    void btnImportClick();

private:
    MainWindow &m_main;
    KeyListImportCheck m_check;
    QString m_fileName;
};

// Imports the accepted lines into the current configuration as one undoable change and refreshes the
// main window.
void ImportCheckedKeyList(MainWindow &mainWindow, const KeyListImportCheck &check, const QString &fileName);

} // namespace pelu
