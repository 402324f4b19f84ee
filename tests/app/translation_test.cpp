// With the program's translation loaded, no window or dialog that the menus lead to shows a text of
// Qt's own in English: every button, label, menu item, list header and text field menu is compared
// with the sources of Qt's translation catalogues.
#include "mainformfixture.h"
#include "modalexplorer.h"
#include "programtranslation.h"
#include "qtdialogs.h"
#include "qttexts.h"

#include <QApplication>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

namespace pelu::test {
namespace {

// The program's own texts that happen to be words of Qt too: the About window's caption.
const QStringList kOwnTexts = {QStringLiteral("About")};

class TranslationWalk : public MainFormTest
{
protected:
    // Records the English Qt texts of a window and remembers its kind.
    void check(QWidget *window)
    {
        m_reached << QLatin1String(window->metaObject()->className()) << window->objectName();
        for (const QString &text : visibleTexts(window) + contextMenuTexts(window)) {
            const QString shown = text.section(QStringLiteral(": "), 1);
            if (m_english.isEnglishQtText(shown) && !kOwnTexts.contains(shown))
                m_found << text;
        }
    }

    // A modal dialog: its texts, then the dialogs it leads to.
    void exploreModal(QWidget *dialog)
    {
        check(dialog);
        if (dialog->objectName() == QLatin1String("OutputOptions")) {
            dialog->findChild<QRadioButton *>(m_reportDestination)->setChecked(true);
            dialog->findChild<QPushButton *>(QStringLiteral("btnOutputOK"))->click();
        } else if (qobject_cast<QPrintPreviewDialog *>(dialog)) {
            for (const char *command : {"Page setup", "Print"}) {
                const QString text = QCoreApplication::translate("QPrintPreviewDialog", command);
                bool found = false;
                for (QAction *action : dialog->findChildren<QAction *>()) {
                    if (action->text() == text && !found) {
                        found = true;
                        action->trigger();
                    }
                }
                EXPECT_TRUE(found) << "the preview has no command " << command;
            }
        }
    }

    // A window that is not modal: its texts, and the windows its buttons open.
    void exploreWindow(QWidget *window)
    {
        check(window);
        for (const char *name : {"bbtnIDhelp", "bbtnIdentifyDevice", "bbtnLogin", "bbtnChangeIdentification",
                                 "bbtnChangePassword", "bbtnChangeMaster", "bbtnReadDevice"}) {
            auto *button = window->findChild<QPushButton *>(QLatin1String(name));
            if (!button || !button->isEnabled())
                continue;
            const QList<QWidget *> before = shownWindows();
            button->click();
            QApplication::processEvents();
            closeNewWindows(before, [this](QWidget *opened) { check(opened); });
        }
    }

    void exploreAction(QAction *action)
    {
        const QList<QWidget *> before = shownWindows();
        action->trigger();
        QApplication::processEvents();
        closeNewWindows(before, [this](QWidget *opened) { exploreWindow(opened); });
    }

    static QList<QWidget *> shownWindows()
    {
        QList<QWidget *> windows;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible())
                windows << window;
        return windows;
    }

    // Hands each window shown since `before` to explore, then closes them, the last opened first.
    static void closeNewWindows(const QList<QWidget *> &before, const std::function<void(QWidget *)> &explore)
    {
        QList<QPointer<QWidget>> opened;
        for (QWidget *window : shownWindows())
            if (!before.contains(window))
                opened << window;
        for (const QPointer<QWidget> &window : opened)
            if (window)
                explore(window);
        for (qsizetype i = opened.size() - 1; i >= 0; --i)
            if (opened[i])
                opened[i]->close();
        QApplication::processEvents();
    }

    EnglishQtTexts m_english{QStringLiteral(PELU_QT_SOURCES), QStringLiteral(PELU_TRANSLATION_SOURCE)};
    QSet<QString> m_reached;
    QStringList m_found;
    QString m_reportDestination = QStringLiteral("rbtnPreview");
};

TEST_F(TranslationWalk, NoWindowOrDialogReachableFromTheMenusShowsAnEnglishQtText)
{
    ASSERT_TRUE(installProgramTranslation());
    ASSERT_TRUE(m_english.loaded());
    QtDialogs qtDialogs;
    Dialogs *scripted = installDialogs(&qtDialogs);
    startMainForm();
    fillStore({{.name = QStringLiteral("Ulaz"), .memo = QStringLiteral("Glavna vrata")}},
              {{.config = QStringLiteral("Ulaz"), .keyId = QStringLiteral("31-0000015AA06D-01"), .owner = "Ana"}});
    form().show();
    ModalExplorer explorer([this](QWidget *dialog) { exploreModal(dialog); });

    check(&form());
    for (QAction *menu : form().menuBar()->actions()) {
        for (QAction *action : menu->menu()->actions()) {
            if (action->isSeparator() || !action->isEnabled() || action->objectName() == QLatin1String("actFileExit"))
                continue;
            exploreAction(action);
            if (action->objectName() == QLatin1String("actReport")) {
                m_reportDestination = QStringLiteral("rbtnPrinter");
                exploreAction(action);
            }
        }
    }
    QtDialogs boxes;
    for (Dialogs::Kind kind : {Dialogs::Kind::Error, Dialogs::Kind::Warning, Dialogs::Kind::Information})
        boxes.message(kind, QStringLiteral("Poruka"));
    EXPECT_FALSE(boxes.confirm(QStringLiteral("Pitanje?")));
    EXPECT_TRUE(boxes.saveFileName({QStringLiteral("Snimi"), m_folder->path(), {}, {}, {}}).isEmpty());
    installDialogs(scripted);

    EXPECT_TRUE(m_found.isEmpty()) << m_found.join(QLatin1Char('\n')).toStdString();
    for (const char *kind :
         {"QMessageBox", "QFileDialog", "QPrintPreviewDialog", "QPageSetupDialog", "QPrintDialog", "frmConfigForm",
          "frmNewConfig", "frmKeyOwner", "frmConnect", "OutputOptions", "frmManual"})
        EXPECT_TRUE(m_reached.contains(QLatin1String(kind))) << "the walk did not reach " << kind;
}

} // namespace
} // namespace pelu::test
