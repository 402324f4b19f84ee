#include "configwindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace pelu::configwindow {

namespace {

constexpr int kNameLength = 32;

// Escape pressed anywhere in the window (the fields leave it to the window) clicks the button.
class EscapeClicks : public QObject
{
public:
    EscapeClicks(QWidget *window, QPushButton *button) : QObject(window), m_button(button)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        m_button->click();
        return true;
    }

private:
    QPushButton *m_button;
};

} // namespace

void setUpFrame(QWidget *window, const QString &objectName, const QString &caption)
{
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

QLineEdit *addNameField(QBoxLayout *layout, const QString &label)
{
    layout->addWidget(new QLabel(label));
    auto *name = new QLineEdit;
    name->setObjectName(QStringLiteral("edtImeConf"));
    name->setMaxLength(kNameLength);
    name->setMinimumWidth(name->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 20);
    layout->addWidget(name);
    return name;
}

Buttons addButtons(QBoxLayout *layout, QWidget *window, const QString &okName, const QString &abortName)
{
    auto *ok = new QPushButton(QStringLiteral("Potvrdi"));
    ok->setObjectName(okName);
    auto *abort = new QPushButton(QStringLiteral("Odustani"));
    abort->setObjectName(abortName);

    new EscapeClicks(window, abort);

    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(abort);
    layout->addLayout(row);
    return {ok, abort};
}

} // namespace pelu::configwindow
