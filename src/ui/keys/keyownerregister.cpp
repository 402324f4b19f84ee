// The key window's register of keys and owners: search filter, picking a row, writing, deleting
// and refreshing pairs, the order of the grid, and the capture of a key held at the device's reader.
#include "configstore.h"
#include "devicelink.h"
#include "dialogs.h"
#include "groupspinbox.h"
#include "keyatreader.h"
#include "keyowner.h"
#include "keysregister.h"
#include "mainwindow.h"
#include "tablemodel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace pelu {

namespace {
// The search moves the window by minus this amount and picking a row in add mode moves it back by
// the same amount, so the two moves cancel out.
constexpr int kLayoutShift = 160;
}

// Rebuilds the register's filter from what the three identifier fields and the owner field hold
// now, then switches filtering on.
void TfrmKeyOwner::CreateFilterString()
{
    // Clear while pickRegisterRow fills the fields, so that a call made in between cannot filter
    // on a half-filled entry.
    if (!m_filterBuilding)
        return;
    Table &register_ = m_main.store().cdsKeysDatabase();
    register_.setFilter(RegisterSearchFilter(identifierParts(), m_owner->text()));
    register_.setFiltered(true);
}

// Opens the register inside the window so that a pair can be picked. The entry is emptied first,
// and the write, delete and refresh buttons stay hidden because only picking is offered here.
// pickRegisterRow undoes this layout in add mode.
void TfrmKeyOwner::bbtnSearchInDatabaseClick()
{
    clearEntry();
    for (QWidget *control : {static_cast<QWidget *>(m_refresh), static_cast<QWidget *>(m_delete),
                             static_cast<QWidget *>(m_write), static_cast<QWidget *>(m_search)})
        control->hide();
    m_get->show();
    m_ok->show();
    m_grid->show();
    setFullLayout();
    moveBy(-kLayoutShift);
}

void TfrmKeyOwner::dbgrdKeysDatabaseDblClick()
{
    pickRegisterRow();
}

void TfrmKeyOwner::bbtnGetClick()
{
    pickRegisterRow();
}

// Shared by the double click and the get button: copies the current pair into the entry fields.
void TfrmKeyOwner::pickRegisterRow()
{
    if (m_main.store().cdsKeysDatabase().isEmpty())
        return;
    // Taken as a copy before any field or filter changes, so narrowing the grid below cannot alter
    // the values being shown.
    const RegisterRecord pair = m_main.store().registerRows().current();
    m_filterBuilding = false;
    showIdentifier(SplitKeyId(pair.KeyID.value_or(QString())));
    m_owner->setText(pair.Owner.value_or(QString()));
    m_filterBuilding = true;
    // The grid narrows to the picked pair.
    CreateFilterString();
    // Only the identifier and the owner are taken from the pair, so the group starts at 0 and gets
    // the focus for the user to set.
    m_group->setValue(0);
    focusGroup();
    if (isAddMode()) {
        for (QWidget *control :
             {static_cast<QWidget *>(m_refresh), static_cast<QWidget *>(m_delete), static_cast<QWidget *>(m_get),
              static_cast<QWidget *>(m_write), static_cast<QWidget *>(m_grid)})
            control->hide();
        m_search->show();
        setCompactLayout();
        moveBy(kLayoutShift);
    }
}

// Stores the typed pair after the typing rules and the entry check have passed; either of them
// stops the write with the fields untouched. When notePair refuses the pair, the warning appears
// and the filter and the entry are still cleared.
void TfrmKeyOwner::bbtnWriteToDatabaseClick()
{
    if (!fieldsKeepTheirRules())
        return;
    const KeyIdParts parts = identifierParts();
    const KeyEntryProblem problem = CheckKeyEntry(parts, m_owner->text());
    if (problem != KeyEntryProblem::None) {
        showEntryProblem(problem);
        return;
    }
    if (!m_main.keysRegister().notePair(JoinKeyId(parts), m_owner->text(), QDateTime::currentDateTime())) {
        dialogs().beep();
        dialogs().warning(QStringLiteral("U bazi vec postoji kljuc sa istim vlasnikom!"));
    }
    Table &register_ = m_main.store().cdsKeysDatabase();
    register_.setFiltered(false);
    register_.setFilter(QString());
    clearEntry();
}

void TfrmKeyOwner::bbtnDeleteClick()
{
    if (m_main.store().cdsKeysDatabase().isEmpty())
        return;
    if (!dialogs().confirm(QStringLiteral("Da li ste sigurni da zelite izbrisati oznaceni kljuc?")))
        return;
    m_main.keysRegister().deleteCurrentRow();
    dialogs().beep();
}

void TfrmKeyOwner::bbtnRefreshClick()
{
    const std::optional<int> added =
        m_main.keysRegister().refreshFrom(m_main.store().keyRows(), QDateTime::currentDateTime());
    // No value ends the refresh with the filter and the entry as they were, whereas a count of 0
    // is a result and is reported.
    if (!added)
        return;
    m_main.store().cdsKeysDatabase().setFilter(QString());
    clearEntry();
    dialogs().information(QStringLiteral("U tabelu Kljuceva i vlasnika dodato ") + QString::number(*added) +
                          QStringLiteral(" kljuceva") + QStringLiteral("\r") +
                          QStringLiteral("pod danasnjim datumom i trenutnim vremenom!"));
}

// Orders the register by the clicked column. The column is translated to a field index first, and
// a negative index means there is no field to sort by.
void TfrmKeyOwner::dbgrdKeysDatabaseTitleClick(int column)
{
    const int field = m_gridModel->fieldOfColumn(column);
    if (field < 0)
        return;
    Table &register_ = m_main.store().cdsKeysDatabase();
    register_.setIndexFieldNames(register_.fields().at(field).name);
}

void TfrmKeyOwner::tmrAutoKeyTimer()
{
    if (isEditMode()) {
        m_autoKey->stop();
        return; // editing never asks the device
    }
    const std::optional<KeyIdParts> parts = CaptureTick(*m_autoKey, m_main.deviceLink(), m_capture);
    if (!parts || *parts == identifierParts())
        return;
    showIdentifier(*parts);
    focusGroup();
    dialogs().beep();
}

void TfrmKeyOwner::FormClose()
{
    // The timer stops before the pipes close, so no later tick asks the device through a closed
    // link.
    m_autoKey->stop();
    m_main.deviceLink().ClosePipes();
}

} // namespace pelu
