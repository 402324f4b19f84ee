#pragma once

#include <QPlainTextEdit>

namespace pelu {

// The description field of a configuration made from scratch ("Memo1"): five lines high, Tab moves
// the focus on, and the text is held to the number of characters the store keeps (a line break
// counts as two).
class NewDescriptionEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit NewDescriptionEdit(int maxStoredLength, QWidget *parent = nullptr);

    // The text as the store keeps it.
    QString storedText() const;

private:
    void holdToLimit();

    int m_maxStoredLength;
};

} // namespace pelu
