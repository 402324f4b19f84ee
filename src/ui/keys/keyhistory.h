#pragma once

#include <QWidget>

class QLabel;
class QTableWidget;

namespace pelu {

class MainWindow;

// The trail of one key, oldest first: when it was added to a configuration and by whom, changed,
// written into a device (verified or not), revoked and written again without it, and where it is
// now. A damaged change log or history shows what can be read and says how many lines could not be.
class TfrmKeyHistory : public QWidget
{
    Q_OBJECT

public:
    TfrmKeyHistory(MainWindow &mainWindow, const QString &keyId, QWidget *parent = nullptr);

private:
    QTableWidget *m_grid = nullptr;
    QLabel *m_notes = nullptr;
};

} // namespace pelu
