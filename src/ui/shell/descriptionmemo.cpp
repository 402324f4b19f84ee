#include "descriptionmemo.h"

#include "commanderror.h"
#include "memotext.h"
#include "table.h"

#include <QFocusEvent>

namespace pelu {

namespace {

const QColor kEditColour(176, 255, 208);

} // namespace

DescriptionMemo::DescriptionMemo(Table &settings, QWidget *parent) : QPlainTextEdit(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("DBMemo"));
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(&m_settings, &Table::viewReset, this, &DescriptionMemo::showStored);
    connect(&m_settings, &Table::currentChanged, this, &DescriptionMemo::showStored);
}

void DescriptionMemo::showStored()
{
    if (m_settings.state() != Table::State::Browse)
        return;
    const QString text = m_settings.isEmpty() ? QString() : memoTextForDisplay(m_settings.value(u"Memo").toString());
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
    QPalette editing = palette();
    editing.setColor(QPalette::Base, kEditColour);
    setPalette(editing);
}

void DescriptionMemo::storeEdit()
{
    if (!m_editing || m_settings.state() != Table::State::Edit)
        return;
    const QString shown = toPlainText();
    runGuarded([&] {
        const QString stored = m_settings.value(u"Memo").toString();
        if (shown != memoTextForDisplay(stored))
            m_settings.setValue(u"Memo", memoTextForStore(shown, stored));
        m_settings.post();
    });
    endEdit();
}

void DescriptionMemo::discardEdit()
{
    if (m_editing && m_settings.state() == Table::State::Edit)
        m_settings.cancel();
    endEdit();
    showStored();
}

void DescriptionMemo::endEdit()
{
    m_editing = false;
    setReadOnly(true);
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
