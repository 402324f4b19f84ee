/*
 * Serves three jobs with one window: entering a new key, changing the owner and group of the
 * current one, and keeping the register of keys and their owners; m_mode decides which controls
 * show and how tall the window is. Text enters the fields by typing, pasting or from code, and the
 * change handlers then move the focus on and call CreateFilterString. Accepting checks the fields
 * once more, changes the key list, rebuilds the main window's tree and only then notes the pair in
 * the register. The register table is the store's own, shared beyond this window, so its filter is
 * cleared on opening and after accepting.
 */
#include "keyowner.h"

#include "configstore.h"
#include "devicekeyrecord.h"
#include "dialogs.h"
#include "groupspinbox.h"
#include "keyentry.h"
#include "keyfieldvalidators.h"
#include "keylistcommands.h"
#include "keysregister.h"
#include "labelname.h"
#include "mainwindow.h"
#include "registercolumns.h"
#include "tablemodel.h"
#include "tableviewbinding.h"
#include "widgethint.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace pelu {

namespace {

// Window heights in pixels: compact for the entry fields and buttons alone, full when the register
// is shown as well.
constexpr int kCompactHeight = 180;
constexpr int kFullHeight = 499;
constexpr int kCaptureIntervalMs = 300;

QString caption(KeyWindowMode mode)
{
    switch (mode) {
    case KeyWindowMode::Add:
        return QStringLiteral("Dodavanje novog kljuca:");
    case KeyWindowMode::Edit:
        return QStringLiteral("Promena imena vlasnika:");
    // Register leaves the switch instead of returning, so that the function ends in a return
    // whatever value comes in.
    case KeyWindowMode::Register:
        break;
    }
    return QStringLiteral("Baza kljuceva sa imenima vlasnika:");
}

QLabel *dashLabel(const char *name)
{
    auto *dash = new QLabel(QStringLiteral("-"));
    dash->setObjectName(QString::fromLatin1(name));
    return dash;
}

// A small "R" button beside a field that clears it; a screen reader says what it clears.
QPushButton *clearButton(const char *name, const QString &hint)
{
    auto *button = new QPushButton(QStringLiteral("R"));
    button->setObjectName(QString::fromLatin1(name));
    // A hint holds a short and a long text separated by a bar, as in "Izbrisi tekst|Izbrisi tekst
    // za Grupu"; the accessible name takes the long one, since all these buttons show the same
    // letter.
    button->setAccessibleName(splitHint(hint).longText);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("RR")) + 12);
    setWidgetHint(button, hint);
    return button;
}

} // namespace

TfrmKeyOwner::TfrmKeyOwner(MainWindow &mainWindow, KeyWindowMode mode, QWidget *parent)
    : QWidget(parent), m_main(mainWindow), m_mode(mode)
{
    setObjectName(QStringLiteral("frmKeyOwner"));
    setWindowTitle(caption(mode));

    // All controls are built before the event filter is installed, because findChildren sees only
    // those that exist at that moment; a control added later would not pass its keys through
    // FormKeyPress.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildEntryRow());
    layout->addWidget(buildRegisterArea(), 1);
    layout->addStretch(0);
    layout->addWidget(buildBottomRow());

    m_autoKey = new QTimer(this);
    m_autoKey->setObjectName(QStringLiteral("tmrAutoKey"));
    m_autoKey->setInterval(kCaptureIntervalMs);
    connect(m_autoKey, &QTimer::timeout, this, &TfrmKeyOwner::tmrAutoKeyTimer);

    // The window sees every key before its fields do.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    // Measured before showModeControls hides anything, so the register's grid and buttons count
    // towards the width even in the modes that do not show them, and the width need not change
    // with the height.
    m_width = sizeHint().width();
    FormCreate();
    showModeControls();
}

QLineEdit *TfrmKeyOwner::identifierField(const char *name, int length)
{
    auto *field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(name));
    field->setMaxLength(length);
    // The validator is a child of its field and is deleted with it. The captured this stays valid
    // because the field itself belongs to the window.
    field->setValidator(new EntryRuleValidator(
        &IdentifierFieldEntry, [this](const FieldEntry &entry) { refuseEntry(entry); }, field));
    field->setAlignment(Qt::AlignCenter);
    // Room for one wide letter more than the field accepts: a length of 2 gives the width of three
    // W plus 10 pixels.
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QString(length + 1, u'W')) + 10);
    return field;
}

QWidget *TfrmKeyOwner::buildEntryRow()
{
    auto *row = new QWidget;
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);

    auto *idLabel = new QLabel(QStringLiteral("ID Kljuca:"));
    idLabel->setObjectName(QStringLiteral("lblID"));
    auto *groupLabel = new QLabel(QStringLiteral("Grupa (0-99):"));
    groupLabel->setObjectName(QStringLiteral("lblGrupa"));
    auto *ownerLabel = new QLabel(QStringLiteral("Vlasnik kljuca:"));
    ownerLabel->setObjectName(QStringLiteral("lblPrezimeIme"));

    m_crc = identifierField("ledtCRC", kCrcFieldLength);
    m_serial = identifierField("ledtSerial", kSerialFieldLength);
    m_family = identifierField("ledtFW", kFamilyFieldLength);
    m_dash1 = dashLabel("ledtCrta1");
    m_dash2 = dashLabel("ledtCrta2");
    // textChanged also fires when code sets the text, unlike textEdited, so identifiers that are
    // pasted whole or loaded from a key run the same handlers as typed ones.
    connect(m_crc, &QLineEdit::textChanged, this, &TfrmKeyOwner::ledtCRCChange);
    connect(m_serial, &QLineEdit::textChanged, this, &TfrmKeyOwner::ledtSerialChange);
    connect(m_family, &QLineEdit::textChanged, this, &TfrmKeyOwner::ledtFWChange);

    nameKeyIdParts(QStringLiteral("ID kljuca"), m_crc, m_serial, m_family);
    idLabel->setBuddy(m_crc);

    m_deleteId = clearButton("btnDeleteID", QStringLiteral("Izbrisi tekst|Izbrisi tekst za ID kljuca"));
    connect(m_deleteId, &QPushButton::clicked, this, &TfrmKeyOwner::btnDeleteIDClick);
    auto *help = new QPushButton;
    help->setObjectName(QStringLiteral("bbtnIDhelp"));
    help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    help->setFixedWidth(m_deleteId->width() + 8);
    help->setAccessibleName(QStringLiteral("Objasnjenje ID kljuca"));
    connect(help, &QPushButton::clicked, this, &TfrmKeyOwner::bbtnIDhelpClick);

    // The group and owner fields share this one handler; refusals of both end in refuseEntry, as
    // those of the identifier fields do.
    const EntryRefused refused = [this](const FieldEntry &entry) { refuseEntry(entry); };
    m_group = new GroupSpinBox(refused);
    m_group->setObjectName(QStringLiteral("sedtGrupa"));
    m_group->setValue(0);
    m_group->setFixedWidth(m_group->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 30);
    nameByLabel(groupLabel, m_group);
    auto *deleteGroup = clearButton("btnDeleteGroup", QStringLiteral("Izbrisi tekst|Izbrisi tekst za Grupu"));
    connect(deleteGroup, &QPushButton::clicked, this, &TfrmKeyOwner::btnDeleteGroupClick);

    m_owner = new QLineEdit;
    m_owner->setObjectName(QStringLiteral("ledtVlasnik"));
    m_owner->setMaxLength(kMaxOwnerLength);
    m_owner->setValidator(new EntryRuleValidator(&OwnerFieldEntry, refused, m_owner));
    m_owner->setMinimumWidth(m_owner->fontMetrics().horizontalAdvance(QString(22, u'W')));
    nameByLabel(ownerLabel, m_owner);
    connect(m_owner, &QLineEdit::textChanged, this, &TfrmKeyOwner::ledtVlasnikChange);
    auto *deleteOwner = clearButton("btnDeleteOwner", QStringLiteral("Izbrisi tekst|Izbrisi tekst za Vlasnika kljuca"));
    connect(deleteOwner, &QPushButton::clicked, this, &TfrmKeyOwner::btnDeleteOwnerClick);

    auto *identifier = new QHBoxLayout;
    identifier->setSpacing(2);
    // The casts give the braced list a single element type, without which the loop could not
    // deduce what it runs over.
    for (QWidget *part :
         {static_cast<QWidget *>(m_crc), static_cast<QWidget *>(m_dash1), static_cast<QWidget *>(m_serial),
          static_cast<QWidget *>(m_dash2), static_cast<QWidget *>(m_family)})
        identifier->addWidget(part);
    identifier->addSpacing(4);
    identifier->addWidget(m_deleteId);
    identifier->addWidget(help);

    auto *group = new QHBoxLayout;
    group->setSpacing(2);
    group->addWidget(m_group);
    group->addWidget(deleteGroup);

    auto *owner = new QHBoxLayout;
    owner->setSpacing(2);
    owner->addWidget(m_owner, 1);
    owner->addWidget(deleteOwner);

    grid->addWidget(idLabel, 0, 0);
    grid->addWidget(groupLabel, 0, 1);
    grid->addWidget(ownerLabel, 0, 2);
    grid->addLayout(identifier, 1, 0);
    grid->addLayout(group, 1, 1);
    grid->addLayout(owner, 1, 2);
    // The change handlers connected above clear this label, so nothing before this line may change
    // the text of a connected field.
    m_entryRefusal = new QLabel;
    m_entryRefusal->setObjectName(QStringLiteral("lblEntryRefusal"));
    grid->addWidget(m_entryRefusal, 2, 0, 1, 3);
    grid->setHorizontalSpacing(16);
    grid->setColumnStretch(2, 1);
    return row;
}

QPushButton *TfrmKeyOwner::addButton(const char *name, const QString &caption, void (TfrmKeyOwner::*handler)())
{
    auto *button = new QPushButton(caption);
    button->setObjectName(QString::fromLatin1(name));
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

QWidget *TfrmKeyOwner::buildRegisterArea()
{
    auto *area = new QWidget;
    auto *layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);

    // The trailing underscore is needed because register is a reserved word in C++.
    Table &register_ = m_main.store().cdsKeysDatabase();
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("dbgrdKeysDatabase"));
    m_grid->setAccessibleName(QStringLiteral("Baza kljuceva sa imenima vlasnika"));
    // Each pair is a column of the table and the heading shown over it.
    m_gridModel = new TableModel(register_,
                                 {{QStringLiteral("KeyID"), QStringLiteral("ID kljuca")},
                                  {QStringLiteral("Owner"), QStringLiteral("Vlasnik kljuca")},
                                  {QStringLiteral("Created"), QStringLiteral("Vreme unosa")}},
                                 m_grid);
    m_grid->setModel(m_gridModel);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    new TableViewBinding(m_grid, register_);
    shareRegisterColumns(m_grid);
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmKeyOwner::dbgrdKeysDatabaseDblClick);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmKeyOwner::dbgrdKeysDatabaseTitleClick);

    // The refresh, delete and pick buttons carry only an icon; their hints say what they do.
    m_refresh = addButton("bbtnRefresh", QString(), &TfrmKeyOwner::bbtnRefreshClick);
    m_refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    setWidgetHint(m_refresh, QStringLiteral("Osvezi listu|Osvezi listu - prebaci u listu sve kljuceve iz "
                                            "konfiguracija koji nedostaju u listi..."));
    m_delete = addButton("bbtnDelete", QString(), &TfrmKeyOwner::bbtnDeleteClick);
    m_delete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    setWidgetHint(m_delete, QStringLiteral("Izbrisi kljuc|Izbrisi oznaceni kljuc iz liste"));
    m_get = addButton("bbtnGet", QString(), &TfrmKeyOwner::bbtnGetClick);
    m_get->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    setWidgetHint(m_get, QStringLiteral("Odaberi Kljuc|Odaberi oznaceni kljuc"));
    m_write = addButton("bbtnWriteToDatabase", QStringLiteral("Upisi u bazu"), &TfrmKeyOwner::bbtnWriteToDatabaseClick);

    auto *side = new QVBoxLayout;
    side->addWidget(m_refresh);
    side->addWidget(m_delete);
    side->addWidget(m_get);
    side->addStretch();
    side->addWidget(m_write);

    layout->addWidget(m_grid, 1);
    layout->addLayout(side);
    return area;
}

QWidget *TfrmKeyOwner::buildBottomRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    m_pickHint = new QLabel(QStringLiteral("Odaberite jedan od ponudjenih kljuceva i pomocu dugmeta desno\n"
                                           "od tabele (ili dvoklikom na kljuc) prosledite u polja gore. Nakon toga\n"
                                           "kljucu opciono mozete dodeliti broj grupe."));
    m_pickHint->setObjectName(QStringLiteral("lblPickHint"));
    m_search = addButton("bbtnSearchInDatabase", QStringLiteral("Potrazi u bazi kljuceva i vlasnika"),
                         &TfrmKeyOwner::bbtnSearchInDatabaseClick);
    m_ok = addButton("bbtnKeyOwnerOK", QStringLiteral("Prihvati"), &TfrmKeyOwner::bbtnKeyOwnerOKClick);
    m_cancel = addButton("btnKeyOwnerCancel", QStringLiteral("Odustani"), &TfrmKeyOwner::btnKeyOwnerCancelClick);

    layout->addWidget(m_pickHint);
    layout->addWidget(m_search);
    layout->addStretch();
    layout->addWidget(m_ok);
    layout->addWidget(m_cancel);
    return row;
}

void TfrmKeyOwner::showModeControls()
{
    // Adding shows the accept and search buttons, editing only the accept button, and the register
    // mode shows the grid with its side buttons and no accept button. The cancel button is there
    // in every mode.
    m_ok->setVisible(!isRegisterMode());
    m_search->setVisible(isAddMode());
    for (QWidget *registerControl :
         {static_cast<QWidget *>(m_grid), static_cast<QWidget *>(m_refresh), static_cast<QWidget *>(m_delete),
          static_cast<QWidget *>(m_get), static_cast<QWidget *>(m_write)})
        registerControl->setVisible(isRegisterMode());
    if (isRegisterMode())
        setFullLayout();
    else
        setCompactLayout();
}

void TfrmKeyOwner::setCompactLayout()
{
    m_pickHint->hide();
    // The height has to be stored first, as keepHeight reads it; showEvent calls keepHeight again
    // with the same value.
    m_height = kCompactHeight;
    keepHeight();
}

void TfrmKeyOwner::setFullLayout()
{
    m_pickHint->show();
    m_height = kFullHeight;
    keepHeight();
}

void TfrmKeyOwner::keepHeight()
{
    // The height is the layout's (compact or full), not what the content asks for.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    // Fixing both dimensions also stops the user from resizing the window; only the height differs
    // between the two layouts.
    setFixedSize(m_width, m_height);
}

void TfrmKeyOwner::moveBy(int dy)
{
    // Screen coordinates grow downwards, so a negative dy moves the window up.
    move(pos() + QPoint(0, dy));
}

void TfrmKeyOwner::FormCreate()
{
    // The register table outlives this window, so a filter or sort order left from earlier use
    // would still hide or reorder rows here. Both are reset before the window is shown.
    Table &register_ = m_main.store().cdsKeysDatabase();
    register_.setFiltered(false);
    register_.setFilter(QString());
    register_.setIndexFieldNames(QString());
    m_filterBuilding = true;
    // A key left at the reader must not overwrite what the user types into a new key.
    m_capture = KeyCapture(isAddMode() ? KeyCapture::LeftAtReader::PassedOver : KeyCapture::LeftAtReader::Taken);
}

void TfrmKeyOwner::showEvent(QShowEvent *event)
{
    keepHeight();
    QWidget::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. FormShow is skipped then, so the focus stays where the user left it.
    if (!event->spontaneous())
        FormShow();
}

void TfrmKeyOwner::FormShow()
{
    // Enter accepts in the modes that add or change a key, and writes the pair in the register.
    m_ok->setDefault(!isRegisterMode());
    m_write->setDefault(isRegisterMode());
    // A disabled field cannot take the focus, and editing locks the identifier fields.
    if (m_crc->isEnabled())
        m_crc->setFocus();
    // The timer starts here and not in the constructor, so nothing is captured for a window that
    // has been built but not shown.
    m_autoKey->start();
}

void TfrmKeyOwner::closeEvent(QCloseEvent *event)
{
    // The cancel button and a successful accept both end in close(), so FormClose runs for them as
    // well as for the title bar's close button.
    FormClose();
    QWidget::closeEvent(event);
}

void TfrmKeyOwner::showCurrentKey()
{
    // Needs a current key, so the caller must have made sure that the key list is not empty.
    const KeyRecord key = m_main.store().keyRows().current();
    showIdentifier(SplitKeyId(key.KeyID.value_or(QString())));
    // The identifier says which key is being changed and is locked, together with the button that
    // clears it; the owner and the group stay editable. A key without a group shows 0, one without
    // an owner an empty field.
    for (QWidget *fixed :
         {static_cast<QWidget *>(m_crc), static_cast<QWidget *>(m_serial), static_cast<QWidget *>(m_family),
          static_cast<QWidget *>(m_dash1), static_cast<QWidget *>(m_dash2), static_cast<QWidget *>(m_deleteId)})
        fixed->setEnabled(false);
    m_group->setValue(key.Group.value_or(0));
    m_owner->setText(key.Owner.value_or(QString()));
}

QString TfrmKeyOwner::entryRefusal() const
{
    return m_entryRefusal->text();
}

KeyIdParts TfrmKeyOwner::identifierParts() const
{
    return {m_crc->text(), m_serial->text(), m_family->text()};
}

int TfrmKeyOwner::groupValue() const
{
    // Reads the same text that fieldsKeepTheirRules checks, so the group that is stored is the one
    // that was checked.
    return GroupOfField(m_group->cleanText());
}

bool TfrmKeyOwner::refuseOverlongPaste(QObject *field)
{
    // Any widget that is not a line edit is left to handle its own paste.
    auto *edit = qobject_cast<QLineEdit *>(field);
    if (!edit)
        return false;
    // Selected text is replaced by a paste, so it counts as free room: a field of at most 8
    // characters holding 5, of which 2 are selected, has 8 - (5 - 2) = 5 left.
    const int room = edit->maxLength() - int(edit->text().size() - edit->selectedText().size());
    const FieldEntry entry = PastedEntry(QGuiApplication::clipboard()->text(), room);
    if (entry.accepted())
        return false;
    // QLineEdit would cut the text at its maximum length without a word, and a shortened name or
    // ID could pass for the real one. The paste is refused whole instead, and returning true keeps
    // it from the field.
    refuseEntry(entry);
    return true;
}

void TfrmKeyOwner::refuseEntry(const FieldEntry &entry)
{
    // A refusal while typing only beeps and writes under the fields, without a dialog that would
    // interrupt the entry. The text stays until a change in an identifier or owner field clears
    // it.
    dialogs().beep();
    m_entryRefusal->setText(EntryRefusalMessage(entry));
}

void TfrmKeyOwner::showIdentifier(const KeyIdParts &parts)
{
    // The order matters: each part that arrives at full length passes the focus on, from the first
    // field to the serial, then to the family and at last to the group. A complete identifier
    // therefore leaves the user at the group, ready to type.
    m_crc->setText(parts.crc.toUpper());
    m_serial->setText(parts.serial.toUpper());
    m_family->setText(parts.family.toUpper());
}

void TfrmKeyOwner::clearEntry()
{
    showIdentifier({});
    m_group->setValue(0);
    m_owner->clear();
}

bool TfrmKeyOwner::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key from the field; everything else goes on to it as usual.
    if (event->type() == QEvent::KeyPress && FormKeyPress(watched, static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool TfrmKeyOwner::FormKeyPress(QObject *field, QKeyEvent *event)
{
    // The whole identifier is tried first. It is longer than any one of its three fields, so the
    // length check would refuse it if that came first. When neither function takes the paste, the
    // field carries it out and its validator checks the result.
    if (event->matches(QKeySequence::Paste))
        return pasteWholeIdentifier(field) || refuseOverlongPaste(field);
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape goes through the button, so it does exactly what a click on cancel does.
        m_cancel->click();
        return true;
    default:
        // Every other key goes to its field, whose rule takes or refuses what it brings.
        return false;
    }
}

bool TfrmKeyOwner::pasteWholeIdentifier(QObject *field)
{
    // Only the three identifier fields split a pasted ID; the same text pasted into the owner
    // field is treated as a name.
    if (field != m_crc && field != m_serial && field != m_family)
        return false;
    const std::optional<KeyIdParts> parts = WholeKeyIdParts(QGuiApplication::clipboard()->text());
    // Text that is not a whole ID may still be a valid single part, so it is left to the ordinary
    // paste.
    if (!parts)
        return false;
    showIdentifier(*parts);
    return true;
}

void TfrmKeyOwner::ledtCRCChange()
{
    m_entryRefusal->clear();
    // The focus moves on only when the part reaches its full length, so a shorter one can be typed
    // or corrected without the cursor jumping away.
    if (m_crc->text().size() == kCrcFieldLength)
        m_serial->setFocus();
    CreateFilterString();
}

void TfrmKeyOwner::ledtSerialChange()
{
    m_entryRefusal->clear();
    if (m_serial->text().size() == kSerialFieldLength)
        m_family->setFocus();
    CreateFilterString();
}

void TfrmKeyOwner::ledtFWChange()
{
    m_entryRefusal->clear();
    // The family is the last part of the identifier, so a full one leads on to the group.
    if (m_family->text().size() == kFamilyFieldLength)
        focusGroup();
    CreateFilterString();
}

void TfrmKeyOwner::focusGroup()
{
    // Typing then replaces the group shown.
    m_group->setFocus();
    m_group->selectAll();
}

void TfrmKeyOwner::ledtVlasnikChange()
{
    m_entryRefusal->clear();
    CreateFilterString();
}

void TfrmKeyOwner::btnDeleteIDClick()
{
    // Emptying the fields runs their change handlers, so the register filter is brought up to date
    // and an old refusal is cleared too.
    showIdentifier({});
}

void TfrmKeyOwner::btnDeleteGroupClick()
{
    m_group->setValue(0);
}

void TfrmKeyOwner::btnDeleteOwnerClick()
{
    m_owner->clear();
}

void TfrmKeyOwner::bbtnIDhelpClick()
{
    m_main.showKeyIdExplanation();
}

void TfrmKeyOwner::btnKeyOwnerCancelClick()
{
    close();
}

void TfrmKeyOwner::bbtnKeyOwnerOKClick()
{
    if (!fieldsKeepTheirRules())
        return;
    // The window closes only after success; on failure it stays open with the entry intact for
    // correction. Everything but editing goes to addKey, and the register mode hides this button.
    if (isEditMode() ? changeKey() : addKey())
        close();
}

bool TfrmKeyOwner::fieldsKeepTheirRules()
{
    // The fields are checked in the order in which they stand in the window, and the first that
    // fails gets the message and the focus, so the user corrects one problem at a time.
    const struct
    {
        QLineEdit *field;
        EntryRuleValidator::Rule rule;
    } fields[] = {{m_crc, &IdentifierFieldEntry},
                  {m_serial, &IdentifierFieldEntry},
                  {m_family, &IdentifierFieldEntry},
                  {m_owner, &OwnerFieldEntry}};
    for (const auto &[field, rule] : fields) {
        const FieldEntry entry = rule(field->text());
        if (!entry.accepted()) {
            dialogs().error(EntryRefusalMessage(entry));
            field->setFocus();
            return false;
        }
        // The rule may return changed text, such as upper case for lower case. It is written back
        // because addKey and changeKey read the fields again, not this result.
        if (entry.text != field->text())
            field->setText(entry.text);
    }
    // The group is checked apart from the others because it is a spin box and has no place in a
    // table of line edits.
    if (const FieldEntry group = GroupFieldEntry(m_group->cleanText()); !group.accepted()) {
        dialogs().error(EntryRefusalMessage(group));
        m_group->setFocus();
        return false;
    }
    return true;
}

void TfrmKeyOwner::showEntryProblem(KeyEntryProblem problem)
{
    // Only a missing owner leads to the owner field; every other problem concerns the identifier
    // and leads to its first part.
    dialogs().error(KeyEntryMessage(problem));
    (problem == KeyEntryProblem::OwnerEmpty ? m_owner : m_crc)->setFocus();
}

bool TfrmKeyOwner::addKey()
{
    // Every check comes before the first change, so a return of false leaves the key list, the
    // tree and the register as they were.
    const KeyIdParts parts = identifierParts();
    const KeyEntryProblem problem = CheckKeyEntry(parts, m_owner->text());
    if (problem != KeyEntryProblem::None) {
        showEntryProblem(problem);
        return false;
    }
    const QString keyId = JoinKeyId(parts);
    KeyListCommands commands(m_main.store(), m_main.keyClipboard(), m_main.undoList());
    // An ID may occur only once in the key list; the same ID under another owner is refused too.
    if (commands.keyIdInUse(keyId)) {
        dialogs().warning(QStringLiteral("U tabeli vec postoji kljuc sa tim ID-om!"));
        m_crc->setFocus();
        return false;
    }
    commands.addKey(keyId, groupValue(), m_owner->text());
    m_main.CreateTree();
    // Noted last, so the register receives only pairs whose key was really added.
    notePairInRegister(keyId);
    return true;
}

bool TfrmKeyOwner::changeKey()
{
    // Only the owner is checked here: the identifier is locked, and the group has passed its rule
    // already.
    if (m_owner->text().isEmpty()) {
        showEntryProblem(KeyEntryProblem::OwnerEmpty);
        return false;
    }
    // The ID comes from the stored key and not from the fields, and it is read before CreateTree,
    // so it does not depend on which row is current after the rebuild.
    const QString keyId = m_main.store().keyRows().current().KeyID.value_or(QString());
    KeyListCommands(m_main.store(), m_main.keyClipboard(), m_main.undoList())
        .changeCurrentKey(m_owner->text(), groupValue());
    m_main.CreateTree();
    notePairInRegister(keyId);
    return true;
}

void TfrmKeyOwner::notePairInRegister(const QString &keyId)
{
    // A pair the register holds already stays as it is.
    static_cast<void>(m_main.keysRegister().notePair(keyId, m_owner->text(), QDateTime::currentDateTime()));
    // A filter left on the shared table would go on hiding rows from whatever uses the register
    // after this window.
    Table &register_ = m_main.store().cdsKeysDatabase();
    register_.setFiltered(false);
    register_.setFilter(QString());
}

} // namespace pelu
