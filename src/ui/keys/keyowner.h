#pragma once

#include "keyentry.h"
#include "keyid.h"

#include <QWidget>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;

namespace pelu {

class MainWindow;
class TableModel;

// The key window, in one of three modes told apart by its caption, which the opening command sets:
// adding a key to the current configuration, changing the current key's owner and group, or the
// register of keys and owners. Outside editing it also takes a key held at the device's reader.
class TfrmKeyOwner : public QWidget
{
    Q_OBJECT

public:
    static const QString kAddCaption;
    static const QString kEditCaption;
    static const QString kRegisterCaption;

    explicit TfrmKeyOwner(MainWindow &mainWindow, QWidget *parent = nullptr);

    // Steps of the opening commands.
    void hideControls(std::initializer_list<const char *> names);
    void setCompactLayout();
    void setFullLayout();
    // Edit mode: the fields show the current key, its identifier fixed.
    void showCurrentKey();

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
    void FormCreate();
    void FormShow();
    void FormClose();
    // Keys seen before the focused field; true when the key was taken.
    [[nodiscard]] bool FormKeyPress(QObject *field, QKeyEvent *event);
    void ledtCRCChange();
    void ledtSerialChange();
    void ledtFWChange();
    void ledtVlasnikChange();
    void CreateFilterString();

    bool isAddMode() const { return windowTitle() == kAddCaption; }
    bool isEditMode() const { return windowTitle() == kEditCaption; }
    bool isRegisterMode() const { return windowTitle() == kRegisterCaption; }
    KeyIdParts identifierParts() const;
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
    QLineEdit *m_crc = nullptr;
    QLineEdit *m_serial = nullptr;
    QLineEdit *m_family = nullptr;
    QLabel *m_dash1 = nullptr;
    QLabel *m_dash2 = nullptr;
    QSpinBox *m_group = nullptr;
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
    QTimer *m_autoKey = nullptr;

    int m_width = 0;
    int m_height = 0;
    bool m_filterBuilding = true;
    bool m_firstDetectionSeen = false;
};

} // namespace pelu
