#pragma once

#include "keyatreader.h"
#include "keyid.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace pelu {

class KeyHoldingModel;
class MainWindow;

// Finds a key in every configuration, by its identifier (typed as in the key window, or held at the
// device's reader) or by the beginning of its owner's name; takes a lost key out of every
// configuration that holds it as one undoable change; a double click selects the configuration and
// the key in the main window.
class TfrmFindKey : public QWidget
{
    Q_OBJECT

public:
    static const QString kCaption;

    explicit TfrmFindKey(MainWindow &mainWindow, QWidget *parent = nullptr);

    void btnRevokeClick();
    void btnKeyHistoryClick();
    void dbgrdFoundKeysDblClick();
    void tmrAutoKeyTimer();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *identifierField(const char *name, int length, QLineEdit *next);
    KeyIdParts identifierParts() const;
    // A letter no identifier has, typed into the identifier after letters only: what was typed there
    // is the beginning of an owner's name, and goes on in the owner's field.
    bool turnToOwner(const QString &typed);
    // Looks again for what the fields hold.
    void search();
    // The one key every listed row holds; empty when the list is empty or holds several keys.
    QString listedKey() const;
    // The identifier the fields hold, when they hold a whole one.
    QString typedKey() const;
    // The key whose trail "Istorija kljuca" shows: the identifier typed whole, else the listed one.
    QString tracedKey() const;

    MainWindow &m_main;
    QLineEdit *m_crc = nullptr;
    QLineEdit *m_serial = nullptr;
    QLineEdit *m_family = nullptr;
    QLineEdit *m_owner = nullptr;
    QTableView *m_grid = nullptr;
    KeyHoldingModel *m_model = nullptr;
    QLabel *m_found = nullptr;
    QPushButton *m_revoke = nullptr;
    QPushButton *m_history = nullptr;
    QTimer *m_autoKey = nullptr;
    KeyCapture m_capture;
    QString m_typedIntoIdentifier; // as typed, before the fields made the letter O a zero
};

} // namespace pelu
