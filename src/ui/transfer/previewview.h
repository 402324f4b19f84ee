#pragma once

#include "writepreview.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QTableWidget;

namespace pelu {

// The preview of a write as the user reads it: its notes above, its changes as rows of a table
// (place, key, before and after), each marked by a sign and a colour of its own, with dark text on
// the colour in any palette, and named for a screen reader.
class PreviewView : public QWidget
{
public:
    explicit PreviewView(QWidget *parent = nullptr);

    void showPreview(const WritePreview &preview);
    // Replaces the notes (the past tense after the write).
    void setNotes(const QStringList &notes);

private:
    QLabel *m_notes = nullptr;
    QTableWidget *m_table = nullptr;
};

} // namespace pelu
