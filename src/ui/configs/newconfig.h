#pragma once

#include <QWidget>

class QLineEdit;

namespace pelu {

class MainWindow;
class NewDescriptionEdit;

// Creates a configuration with the default settings and opens the settings editor for it.
class TfrmNewConfig : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmNewConfig(MainWindow &mainWindow, QWidget *parent = nullptr);

    void bbtnNewOKClick();
    void btnNewAbortClick();

private:
    MainWindow &m_main;
    QLineEdit *m_name = nullptr;
    NewDescriptionEdit *m_description = nullptr;
};

} // namespace pelu
