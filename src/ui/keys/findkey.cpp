/*
 * Typing, redirected typing and captures from the reader all end in search(), which puts the
 * holdings it finds into m_model; the grid, the count line and the state of the two key buttons
 * follow from that list. A whole identifier takes precedence over the owner's name. The revoke and
 * history handlers work out their key again at the click instead of storing it during the search.
 * A timer that starts in showEvent and stops in closeEvent polls the reader, with m_capture kept
 * from tick to tick. Revoking and double-clicking act on the main window's store, then refresh its
 * view.
 */
#include "findkey.h"

#include "childwindow.h"
#include "configstore.h"
#include "configurationlookup.h"
#include "devicekeyrecord.h"
#include "dialogs.h"
#include "escapeclick.h"
#include "keyatreader.h"
#include "keyentry.h"
#include "keyfieldvalidators.h"
#include "keyhistory.h"
#include "keyholdingmodel.h"
#include "keysacross.h"
#include "labelname.h"
#include "mainwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace pelu {

const QString TfrmFindKey::kCaption = QStringLiteral("Pronalazenje kljuca u svim konfiguracijama");

namespace {

constexpr int kCaptureIntervalMs = 300;
// Configurations named in the revoke question before the rest is counted.
constexpr int kNamedInQuestion = 15;

// Lists each configuration once, provided that rows of the same configuration are adjacent,
// because a name is compared only with the one before it. Rows A, A, B give "A, B". With 18 names
// the first 15 are written out, followed by "i jos 3"; with exactly 15 there is no such ending.
QString namesForQuestion(const std::vector<KeyHolding> &holdings)
{
    QStringList names;
    for (const KeyHolding &holding : holdings) {
        if (names.isEmpty() || names.back() != holding.configuration)
            names << holding.configuration;
    }
    const qsizetype rest = names.size() - kNamedInQuestion;
    if (rest <= 0)
        return names.join(QStringLiteral(", "));
    return names.mid(0, kNamedInQuestion).join(QStringLiteral(", ")) + QStringLiteral(" i jos %1").arg(rest);
}

void beepOnRefusal(const FieldEntry &)
{
    dialogs().beep();
}

} // namespace

TfrmFindKey::TfrmFindKey(MainWindow &mainWindow, QWidget *parent) : QWidget(parent), m_main(mainWindow)
{
    setObjectName(QStringLiteral("frmFindKey"));
    setWindowTitle(kCaption);

    m_owner = new QLineEdit;
    m_owner->setObjectName(QStringLiteral("ledtVlasnik"));
    m_owner->setMaxLength(kMaxOwnerLength);
    m_owner->setValidator(new EntryRuleValidator(&OwnerFieldEntry, beepOnRefusal, m_owner));
    m_owner->setMinimumWidth(m_owner->fontMetrics().horizontalAdvance(QString(22, u'W')));
    // The fields are created from last to first because each needs the one that takes the focus
    // after it: the CRC hands on to the serial, the serial to the family and the family to the
    // owner.
    m_family = identifierField("ledtFW", kFamilyFieldLength, m_owner);
    m_serial = identifierField("ledtSerial", kSerialFieldLength, m_family);
    m_crc = identifierField("ledtCRC", kCrcFieldLength, m_serial);
    // textChanged also fires for setText, so a name moved here by turnToOwner is searched for as
    // well as one typed by hand.
    connect(m_owner, &QLineEdit::textChanged, this, &TfrmFindKey::search);

    auto *identifier = new QHBoxLayout;
    identifier->setSpacing(2);
    identifier->addWidget(m_crc);
    identifier->addWidget(new QLabel(QStringLiteral("-")));
    identifier->addWidget(m_serial);
    identifier->addWidget(new QLabel(QStringLiteral("-")));
    identifier->addWidget(m_family);
    identifier->addStretch(1);
    auto *entry = new QGridLayout;
    auto *idLabel = new QLabel(QStringLiteral("ID kljuca:"));
    idLabel->setObjectName(QStringLiteral("lblID"));
    idLabel->setBuddy(m_crc);
    nameKeyIdParts(QStringLiteral("ID kljuca"), m_crc, m_serial, m_family);
    auto *ownerLabel = new QLabel(QStringLiteral("ili vlasnik kljuca:"));
    ownerLabel->setObjectName(QStringLiteral("lblPrezimeIme"));
    nameByLabel(ownerLabel, m_owner);
    entry->addWidget(idLabel, 0, 0);
    entry->addLayout(identifier, 1, 0);
    entry->addWidget(ownerLabel, 0, 1);
    entry->addWidget(m_owner, 1, 1);
    entry->setColumnStretch(1, 1);

    auto *hint = new QLabel(QStringLiteral("Unesite ID kljuca ili prislonite kljuc na citac uredjaja, ili upisite "
                                           "pocetak imena vlasnika.\nDvoklik na red bira tu konfiguraciju i kljuc u "
                                           "glavnom prozoru."));
    hint->setObjectName(QStringLiteral("lblHint"));

    m_model = new KeyHoldingModel(this);
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("dbgrdFoundKeys"));
    m_grid->setAccessibleName(QStringLiteral("Pronadjeni kljucevi"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics metrics(m_grid->font());
    // A cell's text margins, with room to spare: an identifier is never cut.
    const int margin = metrics.horizontalAdvance(QStringLiteral("MMM"));
    // Widths in column order, measured in the grid's font. The identifier column is measured from
    // a full-length sample with wide letters in place of digits.
    const int widths[] = {
        metrics.horizontalAdvance(QString(20, u'n')),
        metrics.horizontalAdvance(QStringLiteral("DD-DDDDDDDDDDDD-DD")) + margin,
        metrics.horizontalAdvance(QStringLiteral("Grupa")) + margin,
        metrics.horizontalAdvance(QString(24, u'n')),
        metrics.horizontalAdvance(QStringLiteral("Mesto u listi")) + margin,
    };
    int total = 0;
    for (int column = 0; column < int(std::size(widths)); ++column) {
        m_grid->setColumnWidth(column, widths[column]);
        total += widths[column];
    }
    // The sum of the columns, the scroll bar and both frame edges lets all columns show without
    // horizontal scrolling, even when the list is long enough to need the vertical bar.
    m_grid->setMinimumSize(total + m_grid->verticalScrollBar()->sizeHint().width() + 2 * m_grid->frameWidth(), 300);
    connect(m_grid, &QTableView::doubleClicked, this, &TfrmFindKey::dbgrdFoundKeysDblClick);

    m_found = new QLabel;
    m_found->setObjectName(QStringLiteral("lblFound"));
    m_revoke = new QPushButton(QStringLiteral("&Povuci kljuc iz svih konfiguracija"));
    m_revoke->setObjectName(QStringLiteral("btnRevoke"));
    m_revoke->setToolTip(QStringLiteral("Izgubljen kljuc: izbrisi ga iz svake konfiguracije u listi"));
    m_revoke->setEnabled(false);
    connect(m_revoke, &QPushButton::clicked, this, &TfrmFindKey::btnRevokeClick);
    m_history = new QPushButton(QStringLiteral("&Istorija kljuca"));
    m_history->setObjectName(QStringLiteral("btnKeyHistory"));
    m_history->setToolTip(QStringLiteral("Kada je kljuc dodat, upisan u uredjaje, povucen, i gde je sada"));
    m_history->setEnabled(false);
    connect(m_history, &QPushButton::clicked, this, &TfrmFindKey::btnKeyHistoryClick);
    auto *close = new QPushButton(QStringLiteral("&Zatvori"));
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    clickOnEscape(this, close);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_found, 1);
    bottom->addWidget(m_history);
    bottom->addWidget(m_revoke);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addWidget(hint);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    m_autoKey = new QTimer(this);
    m_autoKey->setObjectName(QStringLiteral("tmrAutoKey"));
    m_autoKey->setInterval(kCaptureIntervalMs);
    connect(m_autoKey, &QTimer::timeout, this, &TfrmFindKey::tmrAutoKeyTimer);
    // Sets the initial state of the list, label and buttons. It has to come last, because search()
    // uses the model, m_found, m_revoke and m_history.
    search();
}

// A field of the identifier, as in the key window: hexadecimal digits in upper case (O taken as 0),
// a refused character beeps, and a full field hands the focus on.
QLineEdit *TfrmFindKey::identifierField(const char *name, int length, QLineEdit *next)
{
    auto *field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(name));
    field->setMaxLength(length);
    field->setValidator(new EntryRuleValidator(&IdentifierFieldEntry, beepOnRefusal, field));
    field->setAlignment(Qt::AlignCenter);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QString(length + 1, u'W')) + 10);
    // textEdited fires only for the user's own edits, so filling a field from the reader or
    // clearing it in code does not move the focus.
    connect(field, &QLineEdit::textEdited, this, [field, length, next] {
        if (field->text().size() == length)
            next->setFocus();
    });
    connect(field, &QLineEdit::textChanged, this, &TfrmFindKey::search);
    // Once all three fields are empty a new entry begins, and letters or digits remembered from
    // the previous one must no longer influence turnToOwner.
    connect(field, &QLineEdit::textChanged, this, [this] {
        if (identifierParts() == KeyIdParts{})
            m_typedIntoIdentifier.clear();
    });
    field->installEventFilter(this);
    return field;
}

// Sees the keys of the identifier fields before the fields do, while the character is still as
// typed. Only single printable characters count; Backspace, arrows and the like pass straight
// through. Returning true swallows the key, so a character already moved to the owner's field is
// not also offered to the identifier field.
bool TfrmFindKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !qobject_cast<QLineEdit *>(watched))
        return QWidget::eventFilter(watched, event);
    const QString typed = static_cast<QKeyEvent *>(event)->text();
    if (typed.size() != 1 || !typed.at(0).isPrint())
        return QWidget::eventFilter(watched, event);
    if (turnToOwner(typed))
        return true;
    // One string serves all three fields, so the beginning of a name is kept even when a full
    // field has handed the focus on midway.
    m_typedIntoIdentifier += typed;
    return QWidget::eventFilter(watched, event);
}

// Moves the entry only when the new character is refused by the identifier rule, could belong to a
// name, and no digit was typed before it. After "BO" a J sends "BOJ" to the owner's field,
// although the identifier shows B0 by then; after "B4" the J stays and is refused. Returns true
// when it has moved the entry.
bool TfrmFindKey::turnToOwner(const QString &typed)
{
    // A name has no digits: a wrong letter in an identifier typed with digits is refused as ever.
    const QChar character = typed.at(0);
    const bool nameCharacter = character.isLetter() || character == u' ' || character == u'\'';
    const bool digitTyped =
        std::any_of(m_typedIntoIdentifier.begin(), m_typedIntoIdentifier.end(), [](QChar c) { return c.isDigit(); });
    if (IdentifierFieldEntry(typed).accepted() || !nameCharacter || digitTyped)
        return false;
    // Copied before the fields are cleared: emptying the last of them also clears
    // m_typedIntoIdentifier through the textChanged handler.
    const QString owner = m_typedIntoIdentifier + typed;
    for (QLineEdit *field : {m_crc, m_serial, m_family})
        field->clear();
    m_owner->setFocus();
    m_owner->setText(owner);
    m_owner->setCursorPosition(int(owner.size()));
    return true;
}

KeyIdParts TfrmFindKey::identifierParts() const
{
    return {m_crc->text(), m_serial->text(), m_family->text()};
}

// Uses the identifier only when all its parts are complete; until then the owner's field decides
// what is listed, even if part of an identifier is present.
void TfrmFindKey::search()
{
    const QString typed = typedKey();
    const bool wholeIdentifier = !typed.isEmpty();
    ConfigStore &store = m_main.store();
    if (wholeIdentifier)
        m_model->setHoldings(FindKeyAcross(store, typed));
    else
        m_model->setHoldings(FindOwnerAcross(store, m_owner->text()));

    const std::vector<KeyHolding> &holdings = m_model->holdings();
    // A configuration can occur in several rows, so the set counts it once: five rows in three
    // configurations give "Kljuceva: 5, konfiguracija: 3".
    QSet<QString> configurations;
    for (const KeyHolding &holding : holdings)
        configurations.insert(holding.configuration);
    // With no question asked the label stays blank, so an empty form does not claim that a key or
    // owner was not found.
    if (!wholeIdentifier && m_owner->text().isEmpty())
        m_found->clear();
    else if (holdings.empty())
        m_found->setText(wholeIdentifier
                             ? QStringLiteral("Kljuc nije ni u jednoj konfiguraciji.")
                             : QStringLiteral("Nijedan kljuc tog vlasnika nije ni u jednoj konfiguraciji."));
    else
        m_found->setText(
            QStringLiteral("Kljuceva: %1, konfiguracija: %2").arg(holdings.size()).arg(configurations.size()));
    // Both states depend on the holdings just set. Revoking needs a single listed key, while the
    // history also opens for a whole typed identifier that no configuration holds.
    m_revoke->setEnabled(!listedKey().isEmpty());
    m_history->setEnabled(!tracedKey().isEmpty());
}

QString TfrmFindKey::typedKey() const
{
    const KeyIdParts parts = identifierParts();
    const bool whole = parts.crc.size() == kCrcFieldLength && parts.serial.size() == kSerialFieldLength &&
                       parts.family.size() == kFamilyFieldLength;
    return whole ? JoinKeyId(parts) : QString();
}

// The typed identifier comes first so that a key absent from every configuration, such as one
// already revoked, can still be traced.
QString TfrmFindKey::tracedKey() const
{
    const QString typed = typedKey();
    return typed.isEmpty() ? listedKey() : typed;
}

void TfrmFindKey::btnKeyHistoryClick()
{
    const QString keyId = tracedKey();
    if (!keyId.isEmpty())
        showChildWindow(new TfrmKeyHistory(m_main, keyId), this);
}

// Identifiers differing only in letter case count as the same key, and the first row's spelling is
// returned. An owner search that lists two different keys gives an empty result, which keeps the
// revoke button disabled.
QString TfrmFindKey::listedKey() const
{
    const std::vector<KeyHolding> &holdings = m_model->holdings();
    if (holdings.empty())
        return {};
    const QString keyId = holdings.front().keyId;
    for (const KeyHolding &holding : holdings) {
        if (holding.keyId.compare(keyId, Qt::CaseInsensitive) != 0)
            return {};
    }
    return keyId;
}

// Takes the key out of the configurations after a confirmation whose default answer is no. The key
// is worked out again here and an empty one ends the call, so the handler does not rely on the
// button being disabled.
void TfrmFindKey::btnRevokeClick()
{
    const QString keyId = listedKey();
    if (keyId.isEmpty())
        return;
    const std::vector<KeyHolding> &holdings = m_model->holdings();
    QSet<QString> configurations;
    for (const KeyHolding &holding : holdings)
        configurations.insert(holding.configuration);
    const QString question =
        QStringLiteral("Da li ste sigurni da zelite povuci kljuc %1 iz svih konfiguracija u listi?\r\r"
                       "Broj konfiguracija: %2\r%3\r\r"
                       "Otkazi (Undo) vraca kljuc u sve te konfiguracije; u bazi kljuceva i vlasnika kljuc ostaje.")
            .arg(keyId.toUpper())
            .arg(configurations.size())
            .arg(namesForQuestion(holdings));
    if (!dialogs().confirmDefaultNo(question))
        return;
    const std::vector<QString> changed = RevokeKeyAcross(m_main.store(), m_main.undoList(), keyId);
    m_main.CreateTree();
    // search() writes its own text into m_found, so the revoke result has to be set after it. The
    // number shown is that of the configurations actually changed, not the count from the
    // question.
    search();
    m_found->setText(
        QStringLiteral("Kljuc %1 je povucen iz konfiguracija: %2").arg(keyId.toUpper()).arg(changed.size()));
    dialogs().beep();
}

void TfrmFindKey::dbgrdFoundKeysDblClick()
{
    const QModelIndex index = m_grid->currentIndex();
    if (!index.isValid())
        return;
    // The holding is copied, so the later steps do not depend on the model's list.
    const KeyHolding holding = m_model->holdings()[size_t(index.row())];
    ConfigStore &store = m_main.store();
    static_cast<void>(MoveToConfiguration(store, holding.configuration));
    m_main.ShowCurrentConfiguration();
    // The key is looked up after the move, when the current configuration is the chosen one. If no
    // row has this identifier, the loop ends without moving the table.
    Table &keys = store.cdsConfigKeys();
    const int idField = keys.fieldIndex(u"KeyID");
    for (int row = 0; row < keys.recordCount(); ++row) {
        if (keys.valueAt(row, idField).toString() == holding.keyId) {
            keys.moveTo(row);
            break;
        }
    }
}

void TfrmFindKey::tmrAutoKeyTimer()
{
    const std::optional<KeyIdParts> parts = CaptureTick(*m_autoKey, m_main.deviceLink(), m_capture);
    // The same key may be read on many ticks while it is held at the reader. Parts equal to those
    // in the fields are ignored, so ten equal readings cause one search and one beep.
    if (!parts || *parts == identifierParts())
        return;
    for (auto [field, text] : {std::pair{m_crc, parts->crc}, {m_serial, parts->serial}, {m_family, parts->family}}) {
        // Blocking the signals keeps each setText from starting a search on a mix of old and new
        // parts; the single search below sees the complete identifier.
        const QSignalBlocker quiet(field);
        field->setText(text);
    }
    search();
    dialogs().beep();
}

void TfrmFindKey::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_autoKey->start();
}

void TfrmFindKey::closeEvent(QCloseEvent *event)
{
    // The timer stops before the pipes close, so no later tick uses the link on behalf of a closed
    // window.
    m_autoKey->stop();
    m_main.deviceLink().ClosePipes();
    QWidget::closeEvent(event);
}

} // namespace pelu
