#pragma once

#include "keyatreader.h"
#include "keyentry.h"
#include "keyid.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace pelu {

class GroupSpinBox;
class MainWindow;
class TableModel;

// What the key window is opened for: adding a key to the current configuration, changing the
// current key's owner and group, or the register of keys and owners.
enum class KeyWindowMode { Add, Edit, Register };

// The key window in one of its three modes; the mode sets its caption, the controls it shows and
// its layout. Outside editing it also takes a key held at the device's reader.
class TfrmKeyOwner : public QWidget
{
    Q_OBJECT

public:
    TfrmKeyOwner(MainWindow &mainWindow, KeyWindowMode mode, QWidget *parent = nullptr);

    KeyWindowMode mode() const { return m_mode; }
    // Edit mode, once shown: the fields show the current key, its identifier fixed.
    void showCurrentKey();
    // The line under the fields that says why the last refused character was refused; empty
    // when nothing was refused.
    QString entryRefusal() const;

    // Handlers.
    void bbtnKeyOwnerOKClick();
    void btnKeyOwnerCancelClick();
    void btnDeleteIDClick();
    void btnDeleteGroupClick();
    void btnDeleteOwnerClick();
    void bbtnIDhelpClick();
    void bbtnSearchInDatabaseClick();
    void dbgrdKeysDatabaseDblClick();
    void bbtnGetClick();
    void bbtnWriteToDatabaseClick();
    void bbtnDeleteClick();
    void bbtnRefreshClick();
    void dbgrdKeysDatabaseTitleClick(int column);
    void tmrAutoKeyTimer();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildEntryRow();
    QWidget *buildRegisterArea();
    QWidget *buildBottomRow();
    QPushButton *addButton(const char *name, const QString &caption, void (TfrmKeyOwner::*handler)());
    QLineEdit *identifierField(const char *name, int length);
    // The controls of the mode and the layout they need, compact or full.
    void showModeControls();
    void setCompactLayout();
    void setFullLayout();
    void FormCreate();
    void FormShow();
    void FormClose();
    // Keys seen before the focused field; true when the key was taken.
    [[nodiscard]] bool FormKeyPress(QObject *field, QKeyEvent *event);
    // A paste into an identifier field of a whole identifier fills the three fields; true then.
    [[nodiscard]] bool pasteWholeIdentifier(QObject *field);
    // A paste that would not fit the field is refused whole, with the reason.
    [[nodiscard]] bool refuseOverlongPaste(QObject *field);
    // A beep, and the reason under the fields.
    void refuseEntry(const FieldEntry &entry);
    void ledtCRCChange();
    void ledtSerialChange();
    void ledtFWChange();
    void ledtVlasnikChange();
    void CreateFilterString();

    bool isAddMode() const { return m_mode == KeyWindowMode::Add; }
    bool isEditMode() const { return m_mode == KeyWindowMode::Edit; }
    bool isRegisterMode() const { return m_mode == KeyWindowMode::Register; }
    KeyIdParts identifierParts() const;
    int groupValue() const;
    // Text that came into the fields by other means than typing (an input method, an accessibility
    // tool) meets the typing rules before anything is stored: false, after the message, when a field
    // holds what typing would have refused. Identifier digits come out in upper case.
    [[nodiscard]] bool fieldsKeepTheirRules();
    // Fills the three identifier fields, each in upper case.
    void showIdentifier(const KeyIdParts &parts);
    void clearEntry();
    void focusGroup();
    // The accept of add mode; false when a message kept the window open.
    [[nodiscard]] bool addKey();
    [[nodiscard]] bool changeKey();
    void notePairInRegister(const QString &keyId);
    // The message of a refused entry, then the focus to the field it names.
    void showEntryProblem(KeyEntryProblem problem);
    void pickRegisterRow();
    void moveBy(int dy);
    void keepHeight();

    MainWindow &m_main;
    const KeyWindowMode m_mode;
    QLineEdit *m_crc = nullptr;
    QLineEdit *m_serial = nullptr;
    QLineEdit *m_family = nullptr;
    QLabel *m_dash1 = nullptr;
    QLabel *m_dash2 = nullptr;
    GroupSpinBox *m_group = nullptr;
    QLineEdit *m_owner = nullptr;
    QPushButton *m_deleteId = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_get = nullptr;
    QPushButton *m_write = nullptr;
    QTableView *m_grid = nullptr;
    TableModel *m_gridModel = nullptr;
    QLabel *m_pickHint = nullptr;
    QLabel *m_entryRefusal = nullptr;
    QTimer *m_autoKey = nullptr;

    int m_width = 0;
    int m_height = 0;
    bool m_filterBuilding = true;
    KeyCapture m_capture;
};

} // namespace pelu
