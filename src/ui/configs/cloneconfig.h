#pragma once

#include <QWidget>

class QLineEdit;

namespace pelu {

class MainWindow;

// Copies the current configuration with its keys under a new name.
class TfrmCloneConfig : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmCloneConfig(MainWindow &mainWindow, QWidget *parent = nullptr);

    void bbtnCloneOKClick();
    void btnCloneAbortClick();

private:
    MainWindow &m_main;
    QLineEdit *m_name = nullptr;
};

} // namespace pelu
