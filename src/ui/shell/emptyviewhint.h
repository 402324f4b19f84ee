#pragma once

#include <QObject>
#include <QString>

class QAbstractItemView;
class QLabel;

namespace pelu {

// While the view's list is empty, a text in its middle tells the user how to fill it; a screen
// reader hears it as the view's description.
class EmptyViewHint : public QObject
{
public:
    EmptyViewHint(QAbstractItemView *view, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QAbstractItemView *m_view;
    QLabel *m_hint;
    QString m_text;
};

} // namespace pelu
