/*
 * Lays a label over a view's viewport while the model has no rows. Model resets, insertions and
 * removals run follow, which switches the label and the accessible description together; an event
 * filter refits the label when the viewport is resized.
 */
#include "emptyviewhint.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>

namespace pelu {

EmptyViewHint::EmptyViewHint(QAbstractItemView *view, const QString &text)
    : QObject(view), m_view(view), m_hint(new QLabel(text, view->viewport())), m_text(text)
{
    m_hint->setObjectName(view->objectName() + QStringLiteral("EmptyHint"));
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->viewport()->installEventFilter(this);
    // The view must have its model already: the connections are made once, here, to that model.
    QAbstractItemModel *model = view->model();
    connect(model, &QAbstractItemModel::modelReset, this, &EmptyViewHint::follow);
    connect(model, &QAbstractItemModel::rowsInserted, this, &EmptyViewHint::follow);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &EmptyViewHint::follow);
    follow();
}

bool EmptyViewHint::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        m_hint->setGeometry(m_view->viewport()->rect().adjusted(8, 8, -8, -8));
    return false;
}

void EmptyViewHint::follow()
{
    const bool empty = m_view->model()->rowCount() == 0;
    m_hint->setVisible(empty);
    m_view->setAccessibleDescription(empty ? m_text : QString());
}

} // namespace pelu
