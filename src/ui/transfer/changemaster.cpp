/*
 * Builds a window with three rows of key fields and moves their contents to and from the device.
 * Reading fills the fields through showFields(); saving collects them with fields(), has them
 * checked, asks for confirmation and then writes. The fields themselves are the only copy of the
 * keys between a read and a write. Both transfers share one link and one operation object, and
 * closing the window closes the link's pipes.
 */
#include "changemaster.h"

#include "devicelink.h"
#include "dialogs.h"
#include "escapeclick.h"
#include "labelname.h"
#include "masterkeytransfer.h"
#include "windowbutton.h"
#include "writewarning.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace pelu {

namespace {

// The most characters each field takes; reaching the limit also moves the focus on (see
// chainFocus).
constexpr int kCrcLength = 2;
constexpr int kSerialLength = 12;
constexpr int kFamilyLength = 2;

const QString kExplanation = QStringLiteral(
    "Paznja!!! Budite oprezni sa promenom MASTER kljuceva!\n"
    "MASTER kljucevi sluze da onemoguce neovlascenu promenu konfiguracije i kljuceva upisanih u uredjaj, bilo "
    "direktno na uredjaju, bilo preko ovog programa. Ako ih izgubite, ili upisete brojeve kljuceva koje ne "
    "posedujete, vise necete moci nista da promenite na uredjaju.\n"
    "Pre nego sto preko programa upisete nove MASTER kljuceve, preporucujemo Vam da omogucite pristup uredjaju "
    "lozinkom sa racunara, kao drugi nacin pristupa, jer se za vreme upisa mogu desiti i trivijalni problemi, kao "
    "sto su nestanak struje ili izvucen USB kabl.\n"
    "Vise MASTER kljuceva zajedno sa pristupom lozinkom cuva uredjaj od toga da zauvek ostane zakljucan. Ovo je "
    "sigurnosni uredjaj, napravljen da spreci svaki neovlasceni pristup njegovim podacima i podesavanjima.");

// Every field shows what is typed or pasted in upper case.
class UpperCase : public QValidator
{
public:
    using QValidator::QValidator;
    // The input is a reference, so the change reaches the field. Nothing is refused here: a wrong
    // character or a short part is left for MasterKeyTextsToWrite to judge on saving.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

QLabel *boldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// The link is held by reference and must outlive the window. An empty recordChange is allowed; the
// save handler tests it before the call.
TfrmChangeMaster::TfrmChangeMaster(DeviceLink &link, std::function<void(bool done)> recordChange, QWidget *parent)
    : QWidget(parent), m_link(link), m_recordChange(std::move(recordChange))
{
    setObjectName(QStringLiteral("frmChangeMaster"));
    setWindowTitle(QStringLiteral("Promena Master Kljuceva:"));
    buildControls();
}

void TfrmChangeMaster::buildControls()
{
    auto *layout = new QVBoxLayout(this);

    auto *memo = new QPlainTextEdit(kExplanation);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setAccessibleName(QStringLiteral("Objasnjenje"));
    memo->setReadOnly(true);
    // The explanation never takes the focus, so the keyboard goes to the fields and buttons.
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 12 + 12);
    layout->addWidget(memo);

    const char *warningNames[] = {"Label3", "Label4", "Label5"};
    // One warning split over three labels; the order matches warningNames, which the loop reads
    // with the same index.
    const QString warnings[] = {
        QStringLiteral("Paznja! Ako izbrisete MASTER KLJUC 1, a ne upisete drugi na njegovo"),
        QStringLiteral("mesto, prvi kljuc prislonjen na citac (kada izadjete iz programskog moda)"),
        QStringLiteral("bice automatski upisan u memoriju uredjaja kao:   MASTER KLJUC 1"),
    };
    for (int i = 0; i < 3; ++i) {
        QLabel *warning = boldLabel(warnings[i]);
        warning->setObjectName(QLatin1String(warningNames[i]));
        layout->addWidget(warning);
    }
    layout->addSpacing(8);

    auto *grid = new QGridLayout;
    addMasterRow(grid, 0, QStringLiteral("Master kljuc 1"));
    addMasterRow(grid, 1, QStringLiteral("Master kljuc 2"));
    addMasterRow(grid, 2, QStringLiteral("Master kljuc 3"));
    // The rows use columns 0 to 6; the empty column 7 takes the spare width and keeps the fields
    // together on the left.
    grid->setColumnStretch(7, 1);
    layout->addLayout(grid);
    layout->addSpacing(8);

    auto *read = windowButton(QStringLiteral("btnGetMasters"), QStringLiteral("Procitaj MASTER-e"));
    m_save = windowButton(QStringLiteral("btnSaveMasters"), QStringLiteral("Upisi MASTER-e"));
    auto *cancel = windowButton(QStringLiteral("btnCancel"), QStringLiteral("Odustani"));
    auto *row = new QHBoxLayout;
    row->addWidget(read);
    row->addWidget(m_save);
    row->addStretch();
    row->addWidget(cancel);
    layout->addLayout(row);
    // The window takes the size its contents ask for and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(read, &QPushButton::clicked, this, &TfrmChangeMaster::btnGetMastersClick);
    connect(m_save, &QPushButton::clicked, this, &TfrmChangeMaster::btnSaveMastersClick);
    connect(cancel, &QPushButton::clicked, this, &TfrmChangeMaster::btnCancelClick);
    clickOnEscape(this, cancel);

    // Runs after all the rows are built, because the last field of a row needs the first field of
    // the next: family of row 0 leads to crc of row 1, and family of the last row to the write
    // button.
    for (int master = 0; master < kMasterKeyCount; ++master) {
        const MasterRow &fields = m_rows[master];
        chainFocus(fields.crc, fields.serial);
        chainFocus(fields.serial, fields.family);
        QWidget *next = master + 1 < kMasterKeyCount ? static_cast<QWidget *>(m_rows[master + 1].crc) : m_save;
        chainFocus(fields.family, next);
    }
}

// The master counts from 0 as an index into m_rows, titleNames and the grid rows, but from 1 in
// object names: master 0 gives "ledtCRC1" and "btnClr1". A master beyond the three entries of
// titleNames would read past its end.
void TfrmChangeMaster::addMasterRow(QGridLayout *grid, int master, const QString &title)
{
    const char *titleNames[] = {"lblID", "Label1", "Label2"};
    const QString number = QString::number(master + 1);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const auto field = [&](const QString &name, int length) {
        auto *edit = new QLineEdit;
        edit->setObjectName(name + number);
        edit->setMaxLength(length);
        edit->setFont(fixed);
        // The field owns its validator, which goes with it.
        edit->setValidator(new UpperCase(edit));
        // Room for one wide letter more than the field takes, plus 8 pixels: the two-character CRC
        // field is three W's wide plus 8.
        edit->setFixedWidth(QFontMetrics(fixed).horizontalAdvance(QString(length + 1, u'W')) + 8);
        return edit;
    };
    MasterRow &row = m_rows[master];
    row.crc = field(QStringLiteral("ledtCRC"), kCrcLength);
    row.serial = field(QStringLiteral("ledtSerial"), kSerialLength);
    row.family = field(QStringLiteral("ledtFW"), kFamilyLength);

    auto *label = new QLabel(title);
    label->setObjectName(QLatin1String(titleNames[master]));
    const QString whose = QString(title).remove(QLatin1Char(':')).simplified();
    label->setBuddy(row.crc);
    nameKeyIdParts(whose, row.crc, row.serial, row.family);
    auto *clear = windowButton(QStringLiteral("btnClr") + number, QStringLiteral("Brisi"));
    // The three buttons show the same text; the accessible name adds the row's title, as in "Brisi
    // Master kljuc 1".
    clear->setAccessibleName(QStringLiteral("Brisi ") + whose);
    // The master is captured by value, since the parameter is gone by the time the button is
    // clicked.
    connect(clear, &QPushButton::clicked, this, [this, master] { clearMaster(master); });

    grid->addWidget(label, master, 0);
    grid->addWidget(row.crc, master, 1);
    grid->addWidget(new QLabel(QStringLiteral("-")), master, 2);
    grid->addWidget(row.serial, master, 3);
    grid->addWidget(new QLabel(QStringLiteral("-")), master, 4);
    grid->addWidget(row.family, master, 5);
    grid->addWidget(clear, master, 6);
}

void TfrmChangeMaster::chainFocus(QLineEdit *field, QWidget *next)
{
    // textEdited comes from the user's editing and not from setText(), so filling the fields after
    // a read does not move the focus. Making next the context ends the connection when that widget
    // is destroyed.
    connect(field, &QLineEdit::textEdited, next, [field, next] {
        if (field->text().size() == field->maxLength())
            next->setFocus();
    });
}

MasterKeyFields TfrmChangeMaster::fields() const
{
    MasterKeyFields parts;
    for (int master = 0; master < kMasterKeyCount; ++master)
        parts[master] = {m_rows[master].crc->text(), m_rows[master].serial->text(), m_rows[master].family->text()};
    return parts;
}

void TfrmChangeMaster::showFields(const MasterKeyFields &parts)
{
    for (int master = 0; master < kMasterKeyCount; ++master) {
        m_rows[master].crc->setText(parts[master].crc);
        m_rows[master].serial->setText(parts[master].serial);
        m_rows[master].family->setText(parts[master].family);
    }
}

// Empties the row on the screen only; the device keeps its key until the masters are written. The
// focus goes to the start of the row, ready for a replacement.
void TfrmChangeMaster::clearMaster(int master)
{
    m_rows[master].crc->clear();
    m_rows[master].serial->clear();
    m_rows[master].family->clear();
    m_rows[master].crc->setFocus();
}

void TfrmChangeMaster::btnGetMastersClick()
{
    // Emptied before the read, so that after a failed one no earlier keys remain that could be
    // taken for the device's.
    showFields({});
    MasterKeyFields read;
    if (!ReadMasterKeys(m_link, m_operation, read))
        return;
    showFields(read);
    dialogs().beep();
}

void TfrmChangeMaster::btnSaveMastersClick()
{
    // Checked before the question is asked. The result holds either the texts to write or a fault
    // that names its master, whose first field then gets the focus.
    const std::variant<MasterKeyTexts, MasterKeyFault> checked = MasterKeyTextsToWrite(fields());
    if (const auto *fault = std::get_if<MasterKeyFault>(&checked)) {
        dialogs().plain(MasterKeyFaultMessage(*fault));
        m_rows[fault->master].crc->setFocus();
        return;
    }
    // Answering No leaves the device and the fields as they are.
    if (!dialogs().confirm(kLastWriteWarning))
        return;
    // The texts written are those checked above, not the fields read again. A write that was asked
    // for but failed leaves written false with committed() true, and is recorded as
    // recordChange(false).
    const bool written = WriteMasterKeys(m_link, m_operation, std::get<MasterKeyTexts>(checked));
    if (written)
        dialogs().beep();
    // Only a write the device was asked for is a change; a refused access or model writes nothing.
    if (m_operation.committed() && m_recordChange)
        m_recordChange(written);
}

void TfrmChangeMaster::btnCancelClick()
{
    close();
}

void TfrmChangeMaster::closeEvent(QCloseEvent *event)
{
    // Done here and not in btnCancelClick, so that closing by the title bar releases the pipes as
    // well.
    m_link.ClosePipes();
    QWidget::closeEvent(event);
}

} // namespace pelu
