/*
 * Builds the window out of four groups (device, key table, reader, USB cable) and then keeps it in
 * step with the device by polling. The timer and most of the button handlers end in refresh(),
 * which copies the device's state through withPort() and passes it to showSnapshot() when it
 * differs from m_shown, the copy last displayed. Handlers write to the bus or its port and leave
 * the display to that path, so the widgets follow what the device reports and not what was
 * clicked. The build functions create the widgets that refresh() fills, so all four must run
 * before its first call.
 */
#include "emulatorwindow.h"

#include "keyid.h"
#include "usbtestbed.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pelu::emulator {

namespace {

// How often the window looks at the device.
constexpr int kRefreshMs = 250;

// The label has no parent here; the layout it is added to gives it one, and with it an owner. The
// same holds for NewButton() and Group().
QLabel *NewLabel(const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton *NewButton(const char *name, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    return button;
}

QGroupBox *Group(const QString &title, QWidget *content)
{
    auto *group = new QGroupBox(title);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return group;
}

} // namespace

// The bus is held by reference and used on every timer tick and click, so it must outlive the
// window.
EmulatorWindow::EmulatorWindow(UsbTestbed &bus, int device, QWidget *parent)
    : QWidget(parent), m_bus(bus), m_device(device)
{
    setObjectName(QStringLiteral("frmEmulator"));
    setWindowTitle(QStringLiteral("Emulator uredjaja PELU-20USB"));

    auto *content = new QWidget;
    auto *top = new QHBoxLayout;
    top->addWidget(buildDeviceColumn());
    top->addWidget(buildKeyTable(), 1);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->addLayout(top, 1);
    contentLayout->addWidget(buildReader());
    contentLayout->addWidget(buildCable());
    // Beside the tool on a small screen the window is narrower than its content: it scrolls.
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    // The content grows with the window, and scroll bars appear once the window is smaller than
    // the content's minimum size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &EmulatorWindow::refresh);
    timer->start(kRefreshMs);
    // The first look is taken at once, so the labels are filled before the window is shown and not
    // a quarter of a second later.
    refresh();
    resize(820, 560);
}

QWidget *EmulatorWindow::buildDeviceColumn()
{
    auto *column = new QWidget;
    column->setMinimumWidth(260); // the key table beside it changes its width as it fills
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    m_identification = NewLabel("lblIdentification");
    m_access = NewLabel("lblAccess");
    m_settings = NewLabel("lblSettings");
    m_masters = NewLabel("lblMasters");
    layout->addWidget(Group(QStringLiteral("Uredjaj"), m_identification));
    layout->addWidget(Group(QStringLiteral("Pristup"), m_access));
    layout->addWidget(Group(QStringLiteral("Podesavanja"), m_settings));
    layout->addWidget(Group(QStringLiteral("MASTER kljucevi"), m_masters));
    // Takes up the spare height, so the four groups stay together at the top.
    layout->addStretch(1);
    return column;
}

QWidget *EmulatorWindow::buildKeyTable()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_keyCount = NewLabel("lblKeyCount");
    // Starts without rows; showKeyTable() sets their number and fills every cell of each, which
    // the double click below relies on when it reads column 1 of the clicked row.
    m_keys = new QTableWidget(0, 4);
    m_keys->setObjectName(QStringLiteral("tblKeys"));
    m_keys->setHorizontalHeaderLabels(
        {QStringLiteral("Mesto"), QStringLiteral("Kljuc"), QStringLiteral("Grupa"), QStringLiteral("Vlasnik")});
    m_keys->verticalHeader()->hide();
    // Without an in-place editor the double click is free to carry the key to the reader's field.
    m_keys->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_keys->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_keys->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_keys->horizontalHeader()->setStretchLastSection(true);
    // A double click takes the slot's key to the reader's field.
    connect(m_keys, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { m_readerKey->setEditText(m_keys->item(row, 1)->text()); });
    layout->addWidget(m_keyCount);
    layout->addWidget(m_keys, 1);
    return Group(QStringLiteral("Tabela kljuceva"), content);
}

QWidget *EmulatorWindow::buildReader()
{
    auto *content = new QWidget;
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_readerKey = new QComboBox;
    m_readerKey->setObjectName(QStringLiteral("cbxReaderKey"));
    // Editable, so a key the device doesn't hold can be typed. Typed keys are not inserted into
    // the list, because offerReaderKeys() compares the list with the device's keys and would
    // rebuild it over an extra entry.
    m_readerKey->setEditable(true);
    m_readerKey->setInsertPolicy(QComboBox::NoInsert);
    m_readerKey->lineEdit()->setPlaceholderText(QStringLiteral("CC-SSSSSSSSSSSS-FF"));
    // A key is 18 characters long (2 + 12 + 2 digits and two dashes), so it fits whole.
    m_readerKey->setMinimumContentsLength(20);
    QPushButton *hold = NewButton("btnHoldKey", QStringLiteral("Prisloni kljuc"));
    QPushButton *take = NewButton("btnTakeKey", QStringLiteral("Skloni kljuc"));
    connect(hold, &QPushButton::clicked, this, &EmulatorWindow::btnHoldKeyClick);
    connect(take, &QPushButton::clicked, this, &EmulatorWindow::btnTakeKeyClick);
    m_atReader = NewLabel("lblAtReader");
    layout->addWidget(m_readerKey);
    layout->addWidget(hold);
    layout->addWidget(take);
    layout->addWidget(m_atReader, 1);
    return Group(QStringLiteral("Citac"), content);
}

QWidget *EmulatorWindow::buildCable()
{
    auto *content = new QWidget;
    auto *layout = new QGridLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_cable = NewLabel("lblCable");
    m_frames = NewLabel("lblFrames");
    m_unplug = NewButton("btnUnplug", QStringLiteral("Izvuci kabl"));
    m_unplugLater = NewButton("btnUnplugLater", QStringLiteral("Izvuci posle okvira:"));
    m_unplugAfter = new QSpinBox;
    m_unplugAfter->setObjectName(QStringLiteral("sedtUnplugAfter"));
    m_unplugAfter->setRange(0, 100000);
    m_unplugAfter->setValue(100);
    m_plugIn = NewButton("btnPlugIn", QStringLiteral("Prikljuci kabl"));
    connect(m_unplug, &QPushButton::clicked, this, &EmulatorWindow::btnUnplugClick);
    connect(m_unplugLater, &QPushButton::clicked, this, &EmulatorWindow::btnUnplugLaterClick);
    connect(m_plugIn, &QPushButton::clicked, this, &EmulatorWindow::btnPlugInClick);
    // Spans the five columns of the row of buttons below it.
    layout->addWidget(m_cable, 0, 0, 1, 5);
    layout->addWidget(m_unplug, 1, 0);
    layout->addWidget(m_unplugLater, 1, 1);
    layout->addWidget(m_unplugAfter, 1, 2);
    layout->addWidget(m_plugIn, 1, 3);
    layout->addWidget(m_frames, 1, 4);
    // A device that stores a wrong owner and still accepts the frame: only the tool's read-back sees it.
    auto *alterOwner = NewButton("btnAlterOwner", QStringLiteral("Pogresno upisi vlasnika na mestu:"));
    m_alterSlot = new QSpinBox;
    m_alterSlot->setObjectName(QStringLiteral("sedtAlterSlot"));
    // Slots count from 0, so the last one is kKeyTableSlots - 1.
    m_alterSlot->setRange(0, kKeyTableSlots - 1);
    connect(alterOwner, &QPushButton::clicked, this, &EmulatorWindow::btnAlterOwnerClick);
    // Two columns wide, which puts the slot's field right under the frame count's field in column
    // 2.
    layout->addWidget(alterOwner, 2, 0, 1, 2);
    layout->addWidget(m_alterSlot, 2, 2);
    layout->setColumnStretch(4, 1);
    return Group(QStringLiteral("USB"), content);
}

void EmulatorWindow::refresh()
{
    struct PortState
    {
        DeviceSnapshot snapshot;
        qint64 frames = 0;
        // Negative means that no unplugging is pending; 0 and above is a running countdown.
        int framesBeforeUnplug = -1;
    };
    // Everything needed from the port is copied out in one call, so the snapshot and both counts
    // come from the same visit, and the widgets are updated from the copy after the call has
    // returned.
    const PortState state = m_bus.withPort(m_device, [](DevicePort &port) {
        return PortState{TakeSnapshot(port.device()), port.frameCount(), port.framesBeforeUnplug()};
    });
    // The flag forces the first display: a first snapshot equal to the default-made m_shown would
    // otherwise leave the labels unfilled.
    if (!m_shownOnce || !(state.snapshot == m_shown))
        showSnapshot(state.snapshot);
    // The frame count is kept out of the snapshot's comparison, so traffic alone doesn't cause the
    // device's groups to be redrawn.
    m_frames->setText(QStringLiteral("Primljeno okvira: %1").arg(state.frames));
    const bool plugged = m_bus.isPlugged(m_device);
    QString cable = QStringLiteral("Izvucen");
    if (plugged) {
        const bool bulk = m_bus.identity(m_device).endpoints == EndpointType::Bulk;
        cable = QStringLiteral("Prikljucen kao %1, prenos: %2")
                    .arg(m_bus.deviceNode(m_device), bulk ? QStringLiteral("bulk") : QStringLiteral("interrupt"));
        if (state.framesBeforeUnplug >= 0)
            cable += QStringLiteral(" (izvlaci se posle jos %1 okvira)").arg(state.framesBeforeUnplug);
    }
    m_cable->setText(cable);
    // The buttons follow the bus's answer, so a cable pulled by the countdown also enables
    // plugging in at the next tick.
    m_unplug->setEnabled(plugged);
    m_unplugLater->setEnabled(plugged);
    m_plugIn->setEnabled(!plugged);
}

// Called by refresh() with a changed snapshot. The key table is compared separately, so a change
// of, say, the key at the reader doesn't rebuild its rows.
void EmulatorWindow::showSnapshot(const DeviceSnapshot &snapshot)
{
    m_identification->setText(snapshot.identification.join(u'\n'));
    m_access->setText(snapshot.access.join(u'\n'));
    m_settings->setText(snapshot.settings.join(u'\n'));
    m_masters->setText(snapshot.masters.join(u'\n'));
    if (!m_shownOnce || snapshot.keys != m_shown.keys)
        showKeyTable(snapshot.keys);
    m_atReader->setText(snapshot.keyAtReader.isEmpty() ? QStringLiteral("Na citacu: nema kljuca")
                                                       : QStringLiteral("Na citacu: %1").arg(snapshot.keyAtReader));
    offerReaderKeys(snapshot);
    // Must come after the comparison with m_shown.keys above, or the key table would look
    // unchanged from then on.
    m_shown = snapshot;
    m_shownOnce = true;
}

// A row is an entry of the list, not a slot: keys in slots 0 and 5 give two rows, the second one
// showing 5 in its first column, and a count of 2.
void EmulatorWindow::showKeyTable(const QList<DeviceSnapshot::Slot> &keys)
{
    m_keyCount->setText(QStringLiteral("Zauzeto mesta: %1 od %2").arg(keys.size()).arg(kKeyTableSlots));
    // Shrinking deletes the items of the surplus rows; in the rows that stay, setItem() deletes
    // the old item and owns the new one.
    m_keys->setRowCount(static_cast<int>(keys.size()));
    for (int row = 0; row < keys.size(); ++row) {
        const DeviceSnapshot::Slot &slot = keys[row];
        const QStringList cells{QString::number(slot.number), slot.key, QString::number(slot.group), slot.owner};
        for (int column = 0; column < cells.size(); ++column)
            m_keys->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

// The masters and the keys of the table, to pick one for the reader.
void EmulatorWindow::offerReaderKeys(const DeviceSnapshot &snapshot)
{
    QStringList offered;
    for (const QString &master : snapshot.masters) {
        // Takes what follows the first ": ", so "X: 01-0000AB12CD34-5E" gives the key alone. A
        // line without that separator gives an empty text, and a line whose rest is no key is left
        // out by the test below.
        const QString key = master.section(QStringLiteral(": "), 1);
        if (KeyIdToBytes(key))
            offered << key;
    }
    for (const DeviceSnapshot::Slot &slot : snapshot.keys)
        offered << slot.key;
    // Keeps the first of equal keys, so a master that is also in the table stays among the
    // masters.
    offered.removeDuplicates();
    QStringList current;
    for (int i = 0; i < m_readerKey->count(); ++i)
        current << m_readerKey->itemText(i);
    // An unchanged list is left alone, which spares someone picking from it a rebuild.
    if (current == offered)
        return;
    // clear() and the adding of items both change the edit field, so the text in it is saved and
    // put back.
    const QString typed = m_readerKey->currentText();
    m_readerKey->clear();
    m_readerKey->addItems(offered);
    m_readerKey->setEditText(typed);
}

void EmulatorWindow::btnHoldKeyClick()
{
    // Spaces around the key and lower case are accepted: " 01-0000ab12cd34-5e " is read as
    // "01-0000AB12CD34-5E".
    const std::optional<KeyBytes> key = KeyIdToBytes(m_readerKey->currentText().trimmed().toUpper());
    if (!key) {
        // The device is left as it was. The hint stays through the timer's ticks until a changed
        // snapshot rewrites the label.
        m_atReader->setText(QStringLiteral("Kljuc se pise kao CC-SSSSSSSSSSSS-FF (heksadecimalne cifre)"));
        return;
    }
    m_bus.withPort(m_device, [&key](DevicePort &port) { port.device().putKeyAtReader(*key); });
    refresh();
}

void EmulatorWindow::btnTakeKeyClick()
{
    m_bus.withPort(m_device, [](DevicePort &port) { port.device().takeKeyFromReader(); });
    refresh();
}

void EmulatorWindow::btnUnplugClick()
{
    m_bus.unplug(m_device);
    refresh();
}

// Only starts the countdown in the port; refresh() shows what remains of it beside the cable's
// state.
void EmulatorWindow::btnUnplugLaterClick()
{
    const int frames = m_unplugAfter->value();
    m_bus.withPort(m_device, [frames](DevicePort &port) { port.unplugAfterFrames(frames); });
    refresh();
}

// Does not refresh; whatever changes in the device is picked up by the timer.
void EmulatorWindow::btnAlterOwnerClick()
{
    const int slot = m_alterSlot->value();
    m_bus.withPort(m_device, [slot](DevicePort &port) { port.device().alterOwnerWrite(slot); });
}

void EmulatorWindow::btnPlugInClick()
{
    m_bus.plugIn(m_device);
    refresh();
}

// The guard is asked at each attempt to close, so it may refuse while a program still runs and
// agree once it has ended. Without a guard the window closes.
void EmulatorWindow::closeEvent(QCloseEvent *event)
{
    if (m_closeGuard && !m_closeGuard())
        event->ignore();
    else
        event->accept();
}

} // namespace pelu::emulator
