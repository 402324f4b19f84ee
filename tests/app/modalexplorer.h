#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace pelu::test {

// While it lives, hands every modal dialog and popup menu that opens to explore, then closes it
// (rejects a dialog) unless explore did. A dialog that explore opens from inside is handed on too.
class ModalExplorer : public QObject
{
public:
    explicit ModalExplorer(std::function<void(QWidget *)> explore);

private:
    void look();

    std::function<void(QWidget *)> m_explore;
    QList<QPointer<QWidget>> m_exploring; // open, and being explored
};

} // namespace pelu::test
