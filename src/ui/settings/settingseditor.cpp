#include "settingseditor.h"

#include "commanderror.h"
#include "configstore.h"
#include "dialogs.h"
#include "durationpartspin.h"
#include "escapeclick.h"
#include "mainwindow.h"
#include "radiogroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace pelu {

namespace {

// These are positions in the caption list given to the mode's radio group, so the two must keep
// the same order.
constexpr int kImpulseItem = 0;
constexpr int kOnOffItem = 1;

} // namespace

TfrmConfigForm::TfrmConfigForm(MainWindow &mainWindow, QWidget *parent) : QWidget(parent), m_main(mainWindow)
{
    setObjectName(QStringLiteral("frmConfigForm"));
    setWindowTitle(QStringLiteral("Podesavanja uredjaja:"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    m_mode = new RadioGroup(QStringLiteral("Nacin rada uredjaja:"),
                            {QStringLiteral("Impulsni"), QStringLiteral("Ukljuci/ Iskljuci ")}, 2);
    m_mode->setObjectName(QStringLiteral("rgrpNacinRada"));
    connect(m_mode, &RadioGroup::itemChosen, this, &TfrmConfigForm::rgrpNacinRadaClick);

    m_onTimeGroup = buildDurationGroup(QStringLiteral("Podesite vreme ukljucenosti brave:"),
                                       QStringLiteral("(0,2 sekunde do 15 dana)"), QStringLiteral("sedtLT_"), m_onTime);
    m_onTimeGroup->setObjectName(QStringLiteral("gbxVUB"));
    m_enableCancel = new QCheckBox(QStringLiteral("Dozvoli mogucnost iskljucivanja pre kraja impulsa"));
    m_enableCancel->setObjectName(QStringLiteral("cbxEnableCancel"));
    static_cast<QVBoxLayout *>(m_onTimeGroup->layout())->addWidget(m_enableCancel);

    QGroupBox *pauseGroup =
        buildDurationGroup(QStringLiteral("Podesite minimalnu vreme izmedju dva citanja kljuca (zastitna pauza):"),
                           QStringLiteral("(1,0 sekunda do 15 dana)"), QStringLiteral("sedtLP_"), m_minOffTime);
    pauseGroup->setObjectName(QStringLiteral("gbxPPCK"));

    for (DurationPartSpin *field : m_onTime)
        connect(field, &QSpinBox::valueChanged, this, &TfrmConfigForm::sedtLT_DaysChange);
    for (DurationPartSpin *field : m_minOffTime)
        connect(field, &QSpinBox::valueChanged, this, &TfrmConfigForm::sedtLP_DaysChange);

    auto *ok = new QPushButton(QStringLiteral("Potvrdi"));
    ok->setObjectName(QStringLiteral("btnConfOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TfrmConfigForm::btnConfOKClick);
    auto *cancel = new QPushButton(QStringLiteral("Odustani"));
    cancel->setObjectName(QStringLiteral("btnConfCancel"));
    connect(cancel, &QPushButton::clicked, this, &TfrmConfigForm::btnConfCancelClick);
    clickOnEscape(this, cancel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_mode);
    layout->addWidget(m_onTimeGroup);
    layout->addWidget(pauseGroup);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FormCreate();
}

QGroupBox *TfrmConfigForm::buildDurationGroup(const QString &caption, const QString &note, const QString &prefix,
                                              DurationFields &fields)
{
    const struct
    {
        const char *name;
        int maximum;
        const char *label;
    } parts[] = {
        {"Days", DurationPartMaximum.days, "dana"},          {"Hours", DurationPartMaximum.hours, "sati"},
        {"Min", DurationPartMaximum.minutes, "minuta"},      {"Sec", DurationPartMaximum.seconds, "sekundi"},
        {"Sec01", DurationPartMaximum.tenths, "x 0,100sec"},
    };
    auto *group = new QGroupBox(caption);
    auto *layout = new QVBoxLayout(group);
    auto *noteLabel = new QLabel(note);
    layout->addWidget(noteLabel);
    auto *grid = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        fields[i] = new DurationPartSpin(prefix + QString::fromLatin1(parts[i].name), parts[i].maximum);
        // Named by unit and group, so that a screen reader tells the five fields of each group apart.
        fields[i]->setAccessibleName(caption + QLatin1Char(' ') + QString::fromLatin1(parts[i].label));
        fields[i]->setMinimumWidth(fields[i]->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 36);
        grid->addWidget(fields[i], 0, i);
        grid->addWidget(new QLabel(QString::fromLatin1(parts[i].label)), 1, i, Qt::AlignHCenter);
    }
    layout->addLayout(grid);
    return group;
}

void TfrmConfigForm::FormCreate()
{
    const ConfigurationRecord settings = m_main.store().settingsRows().current();
    if (settings.Mode == ModeOnOff) {
        m_mode->setItemIndex(kOnOffItem);
    } else {
        // Any mode other than on/off opens as impulse, with the check box telling the two impulse
        // modes apart.
        m_mode->setItemIndex(kImpulseItem);
        m_enableCancel->setChecked(settings.Mode == ModeImpulseCancel);
    }
    // Called directly so that the on-time group's visibility matches the loaded mode.
    rgrpNacinRadaClick();
    loadDuration(m_onTime, settings.OnTime, LimitOnTime);
    loadDuration(m_minOffTime, settings.MinOffTime, LimitMinOffTime);
}

void TfrmConfigForm::loadDuration(const DurationFields &fields, std::optional<int> stored, DurationLimit limit)
{
    // An empty value (only an imported file can hold one) opens as the smallest allowed value.
    const Duration parts = SplitDuration(std::clamp(stored.value_or(0), 0, MaxDuration));
    // Each setValue that changes a field already triggers the limit, so the tenths go in last.
    // With 5.3 seconds and a minimum of one second, tenths first would make 0.3, be lifted to 1.0
    // and lose the 3; seconds first gives 5.0 and then 5.3.
    fields[3]->setValue(parts.seconds);
    fields[2]->setValue(parts.minutes);
    fields[1]->setValue(parts.hours);
    fields[0]->setValue(parts.days);
    fields[4]->setValue(parts.tenths);
    // Needed for a stored 0: no field changes then, so no handler has applied the minimum.
    limitGroup(fields, limit);
}

// Hiding the group leaves its values in place, and OK stores the on-time in on/off mode as well.
void TfrmConfigForm::rgrpNacinRadaClick()
{
    m_onTimeGroup->setVisible(m_mode->itemIndex() != kOnOffItem);
}

// Reads the fields in the order buildDurationGroup stored them.
Duration TfrmConfigForm::durationOf(const DurationFields &fields)
{
    return Duration{fields[0]->value(), fields[1]->value(), fields[2]->value(), fields[3]->value(), fields[4]->value()};
}

void TfrmConfigForm::showDuration(const DurationFields &fields, const Duration &duration)
{
    const int parts[] = {duration.days, duration.hours, duration.minutes, duration.seconds, duration.tenths};
    for (int i = 0; i < 5; ++i)
        fields[i]->setValue(parts[i]);
}

// Applies the limit to the duration as a whole, so correcting one field may change the others.
void TfrmConfigForm::limitGroup(const DurationFields &fields, DurationLimit limit)
{
    // Writing the fields back emits their change signals, which lead here again. The flag stops
    // those calls, which would otherwise limit a half-written mixture of old and new parts.
    if (m_limiting)
        return;
    m_limiting = true;
    showDuration(fields, limit(durationOf(fields)));
    m_limiting = false;
}

void TfrmConfigForm::sedtLT_DaysChange()
{
    limitGroup(m_onTime, LimitOnTime);
}

void TfrmConfigForm::sedtLP_DaysChange()
{
    limitGroup(m_minOffTime, LimitMinOffTime);
}

void TfrmConfigForm::btnConfOKClick()
{
    RecordTable<ConfigurationRecord> &rows = m_main.store().settingsRows();
    const bool stored = runGuarded([&] {
        // Starts from the current row, so settings this window does not show keep their values.
        ConfigurationRecord settings = rows.current();
        settings.Mode = ModeOnOff;
        // On/off is assumed first; only the impulse item makes the check box count.
        if (m_mode->itemIndex() == kImpulseItem)
            settings.Mode = m_enableCancel->isChecked() ? ModeImpulseCancel : ModeImpulse;
        settings.OnTime = int(JoinDuration(durationOf(m_onTime)));
        settings.MinOffTime = int(JoinDuration(durationOf(m_minOffTime)));
        rows.postCurrent(settings);
    });
    // A refused value keeps the editor open with what the user set.
    if (!stored)
        return;
    // Reached only after the row was stored, so the tree is rebuilt from the new settings.
    m_main.CreateTree();
    close();
}

// Closing is enough, since the edits so far exist only in the controls.
void TfrmConfigForm::btnConfCancelClick()
{
    close();
}

} // namespace pelu
