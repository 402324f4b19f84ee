#pragma once

#include <QDialog>

namespace pelu {

// The About window, created hidden at start and shown modally by the help menu.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);
};

} // namespace pelu
