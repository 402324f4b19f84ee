/*
 * Holds the typed text to a limit that is counted on its stored form, not on what is shown.
 */
#include "newdescriptionedit.h"

#include "memotext.h"

namespace pelu {

NewDescriptionEdit::NewDescriptionEdit(int maxStoredLength, QWidget *parent)
    : QPlainTextEdit(parent), m_maxStoredLength(maxStoredLength)
{
    setObjectName(QStringLiteral("Memo1"));
    setTabChangesFocus(true);
    setFixedHeight(fontMetrics().lineSpacing() * 5 + 12);
    connect(this, &QPlainTextEdit::textChanged, this, &NewDescriptionEdit::holdToLimit);
}

QString NewDescriptionEdit::storedText() const
{
    return memoTextForStore(toPlainText());
}

void NewDescriptionEdit::holdToLimit()
{
    QString text = toPlainText();
    if (memoTextForStore(text).size() <= m_maxStoredLength)
        return;
    // Measured again after each cut: with a limit of 5, "abcd" and a line break store as 6, so the
    // break goes.
    while (memoTextForStore(text).size() > m_maxStoredLength)
        text.chop(1);
    // This signals textChanged again; the nested call finds the text within the limit and returns.
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

} // namespace pelu
