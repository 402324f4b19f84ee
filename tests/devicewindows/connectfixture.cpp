/*
 * Opens the connection window from a shown main form and gives tests the means to read its tree,
 * press its buttons and recognise text requests. SetUp brings up the main form; openConnection
 * then triggers the connect command and keeps the window that connectionTree and treeColour read,
 * so it has to succeed before either is called. A missing window or control is reported as a test
 * failure.
 */
#include "connectfixture.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace pelu::test {

QString modelMismatch(const QString &found)
{
    const QString indent(22, u' ');
    return "Paznja! Program ocekuje komunikaciju sa uredjajem: \r\r" + indent +
           "PELU-20USB\r\ra pronasao uredjaj:\r\r" + indent + found +
           "\r\r\r\rKomunikacija sa uredjajem je obustavljena!!!\r";
}

void ConnectTest::SetUp()
{
    MainFormTest::SetUp();
    startMainForm();
    form().show();
}

TfrmConnect *ConnectTest::openConnection()
{
    // A test that wants a device with no identification sets m_keepIdentification before this
    // call; otherwise an empty one is filled in.
    if (!m_keepIdentification && deviceState().identification.isEmpty())
        deviceState().identification = "Glavni ulaz";
    form().action("actConnect")->trigger();
    QApplication::processEvents(); // the show step
    m_connection = qobject_cast<TfrmConnect *>(openWindow("frmConnect"));
    EXPECT_NE(m_connection, nullptr);
    return m_connection;
}

QStringList ConnectTest::connectionTree() const
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(m_connection->findChild<QTreeWidget *>("TreeViewIdent")); *it; ++it) {
        texts << (*it)->text(0);
        EXPECT_TRUE((*it)->childCount() == 0 || (*it)->isExpanded()) << (*it)->text(0).toStdString();
    }
    return texts;
}

QColor ConnectTest::treeColour() const
{
    return m_connection->findChild<QTreeWidget *>("TreeViewIdent")->palette().color(QPalette::Base);
}

QWidget *ConnectTest::control(QWidget *window, const QString &name)
{
    QWidget *found = window->findChild<QWidget *>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

void ConnectTest::click(QWidget *window, const QString &button)
{
    auto *found = qobject_cast<QPushButton *>(control(window, button));
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->isEnabled()) << button.toStdString();
    found->click();
}

bool ConnectTest::isTextFrame(const QByteArray &frame, int code, const QByteArray &text)
{
    // The frame starts with the code, 34 and the text length, then the text: code 2 with "tajna"
    // gives 2, 34, 5 and five characters. The three leading bytes leave room for 31 characters;
    // bytes after the text are not compared.
    QByteArray start;
    start.append(static_cast<char>(code));
    start.append(static_cast<char>(34));
    start.append(static_cast<char>(text.size()));
    start.append(text);
    return frame.size() == 34 && frame.startsWith(start);
}

} // namespace pelu::test
