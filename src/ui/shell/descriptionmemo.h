#pragma once

#include "recordtable.h"

#include <QPlainTextEdit>

namespace pelu {

// The description of the current configuration, bound to the settings rows' Memo: it
// follows the current row and edits the description in place, light green while an edit is pending.
class DescriptionMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit DescriptionMemo(RecordTable<ConfigurationRecord> &settings, QWidget *parent = nullptr);

    // Puts the current settings row into edit and opens the memo for typing; nothing without a row.
    void startEdit();
    // Posts a pending edit with the text as typed.
    void storeEdit();
    // Cancels a pending edit: the stored description comes back.
    void discardEdit();

signals:
    // A double-click while no edit is pending.
    void doubleClicked();
    // The focus went to another control of the window (a menu opening over it does not count).
    void left();

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // Shows the current row's description unless the row is being inserted or edited.
    void showStored();
    void endEdit();

    RecordTable<ConfigurationRecord> &m_settingsRows;
    Table &m_settings;
    bool m_editing = false;
};

} // namespace pelu
