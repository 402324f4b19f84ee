#include "programtranslation.h"

#include "programdata.h"

#include <QCoreApplication>
#include <QTranslator>

namespace pelu {

bool installProgramTranslation()
{
    const QString file = programDataPath(QStringLiteral("translations/pelu_sr.qm"));
    // Owned by the application, which removes it when it ends.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (file.isEmpty() || !translator->load(file) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace pelu
