#include "transfergauge.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace pelu {

QProgressBar *addTransferGauge(QBoxLayout *layout, const QString &label, const QString &objectName)
{
    auto *gauge = new QProgressBar;
    gauge->setObjectName(objectName);
    gauge->setRange(0, 100);
    gauge->setValue(0);
    gauge->setAlignment(Qt::AlignCenter);
    auto *caption = new QLabel(label);
    caption->setBuddy(gauge);
    layout->addWidget(caption);
    layout->addWidget(gauge);
    return gauge;
}

} // namespace pelu
