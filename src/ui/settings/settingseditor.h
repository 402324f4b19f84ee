#pragma once

#include "settingsvalues.h"

#include <QWidget>
#include <array>
#include <optional>

class QCheckBox;
class QGroupBox;

namespace pelu {

class DurationPartSpin;
class MainWindow;
class RadioGroup;

// The settings editor: the operating mode, the lock-on time and the protective pause of the
// current configuration, within their limits. Only "Potvrdi" changes the store.
class TfrmConfigForm : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmConfigForm(MainWindow &mainWindow, QWidget *parent = nullptr);

    void btnConfOKClick();
    void btnConfCancelClick();

private:
    // The five fields of one time group, days first.
    using DurationFields = std::array<DurationPartSpin *, 5>;
    using DurationLimit = Duration (*)(Duration);

    QGroupBox *buildDurationGroup(const QString &caption, const QString &note, const QString &prefix,
                                  DurationFields &fields);
    void FormCreate();
    void rgrpNacinRadaClick();
    void sedtLT_DaysChange();
    void sedtLP_DaysChange();
    static Duration durationOf(const DurationFields &fields);
    static void showDuration(const DurationFields &fields, const Duration &duration);
    // Sets the fields from a stored value in the order seconds, minutes, hours, days, tenths, each
    // set running the group's limits as a typed change would.
    void loadDuration(const DurationFields &fields, std::optional<int> stored, DurationLimit limit);
    // The group's change handler: brings the fields within the group's limits.
    void limitGroup(const DurationFields &fields, DurationLimit limit);

    MainWindow &m_main;
    RadioGroup *m_mode = nullptr;
    QGroupBox *m_onTimeGroup = nullptr;
    QCheckBox *m_enableCancel = nullptr;
    DurationFields m_onTime{};
    DurationFields m_minOffTime{};
    bool m_limiting = false;
};

} // namespace pelu
