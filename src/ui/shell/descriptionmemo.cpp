/*
 * Shows the Memo of the current settings row and edits it in place. Table resets and row changes
 * lead to showStored, which refreshes the text only in Browse state. startEdit opens the memo for
 * typing; storeEdit and discardEdit close it through endEdit. m_editing marks an edit opened here,
 * since the table's own state can also come from elsewhere.
 */
#include "descriptionmemo.h"

#include "commanderror.h"
#include "dialogs.h"
#include "forcedcolour.h"
#include "memotext.h"

#include <QFocusEvent>

namespace pelu {

namespace {

const QColor kEditColour(176, 255, 208);

} // namespace

DescriptionMemo::DescriptionMemo(RecordTable<ConfigurationRecord> &settings, QWidget *parent)
    : QPlainTextEdit(parent), m_settingsRows(settings), m_settings(settings.table())
{
    setObjectName(QStringLiteral("DBMemo"));
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the memo, like any other control: a description holds no typed tabs.
    setTabChangesFocus(true);
    connect(&m_settings, &Table::viewReset, this, &DescriptionMemo::showStored);
    connect(&m_settings, &Table::currentChanged, this, &DescriptionMemo::showStored);
}

void DescriptionMemo::showStored()
{
    if (m_settings.state() != Table::State::Browse)
        return;
    const QString text =
        m_settings.isEmpty() ? QString() : memoTextForDisplay(m_settingsRows.current().Memo.value_or(QString()));
    // Setting the text again would lose the cursor position and the selection, so an equal text is
    // left alone.
    if (toPlainText() != text)
        setPlainText(text);
}

void DescriptionMemo::startEdit()
{
    if (m_settings.isEmpty())
        return;
    setFocus();
    if (m_settings.state() == Table::State::Browse)
        m_settings.edit();
    m_editing = true;
    setReadOnly(false);
    forceBackground(this, kEditColour);
}

void DescriptionMemo::storeEdit()
{
    if (!m_editing || m_settings.state() != Table::State::Edit)
        return;
    const QString shown = toPlainText();
    const bool stored = runGuarded([&] {
        ConfigurationRecord settings = m_settingsRows.current();
        const QString before = settings.Memo.value_or(QString());
        // Compared in display form, so a Memo the user did not change is posted back exactly as
        // stored, without passing through memoTextForStore.
        if (shown != memoTextForDisplay(before))
            settings.Memo = memoTextForStore(shown, before);
        m_settingsRows.postCurrent(settings);
    });
    // A refused text stays in the memo, still being edited, so that nothing typed is lost.
    if (stored)
        endEdit();
}

void DescriptionMemo::discardEdit()
{
    // The cancel comes before showStored, which leaves the typed text standing unless the table is
    // in Browse state.
    if (m_editing && m_settings.state() == Table::State::Edit)
        m_settings.cancel();
    endEdit();
    showStored();
}

void DescriptionMemo::endEdit()
{
    m_editing = false;
    setReadOnly(true);
    // An empty palette drops the colours set by forceBackground, so the memo takes its inherited
    // ones again.
    setPalette(QPalette());
}

void DescriptionMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::MenuBarFocusReason)
        emit left();
}

void DescriptionMemo::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_editing) {
        QPlainTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    emit doubleClicked();
}

} // namespace pelu
