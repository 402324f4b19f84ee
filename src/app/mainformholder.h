#pragma once

#include "mainform.h"

#include <QObject>
#include <memory>

namespace pelu {

class DeviceLink;

// The main window of the run. When a restored backup takes the store files' place, the window that
// loaded them goes, unsaved, with all it built on them (tables, journal, keys register, undo list,
// the windows it opened), and a new one loads the restored files, so the user goes on with them
// without starting the program again: the run stays the one instance, and the store's folder passes
// from the old window's lock to the new one's.
class MainFormHolder : public QObject
{
    Q_OBJECT

public:
    explicit MainFormHolder(DeviceLink &link);
    ~MainFormHolder() override;

    // The main window now.
    TmainForm &form() { return *m_form; }

private:
    void makeForm();
    void replaceForm();

    DeviceLink &m_link;
    std::unique_ptr<TmainForm> m_form;
};

} // namespace pelu
