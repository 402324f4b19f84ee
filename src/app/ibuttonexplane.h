#pragma once

#include <QDialog>

namespace pelu {

// The modal window that shows how a key's identifier is read off its can, with the example
// identifier. Created hidden at start; the key window's help button shows it.
class TfrmiButtonExplane : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmiButtonExplane(QWidget *parent = nullptr);
};

} // namespace pelu
