/*
 * Draws a picture of a key's can in code and shows it in a small fixed dialog above the same
 * identifier written out. The constructor builds everything once, and closing merely hides the
 * dialog, so one instance can be shown again and again.
 */
#include "ibuttonexplane.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelu {

namespace {

// A key's can seen from above, with its engraved identifier: CRC and family code on the top line,
// the twelve serial digits below them.
QPixmap keyCanPicture()
{
    // The fixed coordinates below all belong to this size: the can spans 30 to 230 across and 10
    // to 190 down.
    const QSize size(260, 200);
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF can(30, 10, 200, 180);
    // The gradient's centre lies 30 up and left of the can's centre, at (100, 70), so the light
    // seems to fall from the upper left.
    QRadialGradient metal(can.center() - QPointF(30, 30), 140);
    metal.setColorAt(0, QColor(245, 245, 245));
    metal.setColorAt(1, QColor(150, 155, 160));
    painter.setPen(QPen(QColor(90, 90, 95), 3));
    painter.setBrush(metal);
    painter.drawEllipse(can);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(120, 120, 125), 1.5));
    painter.drawEllipse(can.adjusted(14, 14, -14, -14));

    QFont engraving(QStringLiteral("Liberation Mono"));
    engraving.setStyleHint(QFont::Monospace);
    engraving.setPixelSize(20);
    engraving.setBold(true);
    painter.setFont(engraving);
    painter.setPen(QColor(40, 40, 45));
    // These digits must agree with the example label of the dialog: F6-000000598E16-01 is the CRC,
    // the serial and the family code, while the can shows the CRC and the family code side by
    // side.
    painter.drawText(QRectF(can.left(), 70, can.width(), 28), Qt::AlignCenter, QStringLiteral("F6    01"));
    painter.drawText(QRectF(can.left(), 102, can.width(), 28), Qt::AlignCenter, QStringLiteral("000000598E16"));

    QFont caption = engraving;
    caption.setPixelSize(11);
    caption.setBold(false);
    painter.setFont(caption);
    painter.setPen(QColor(70, 70, 75));
    // The captions sit just outside the engraved lines: this one at 48 to 66 above the line at 70,
    // the other from 130, where the serial's line ends.
    painter.drawText(QRectF(can.left(), 48, can.width(), 18), Qt::AlignCenter, QStringLiteral("CRC  FAMILY"));
    painter.drawText(QRectF(can.left(), 130, can.width(), 18), Qt::AlignCenter, QStringLiteral("SERIAL"));
    return picture;
}

} // namespace

TfrmiButtonExplane::TfrmiButtonExplane(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmiButtonExplane"));
    setWindowTitle(QStringLiteral("iButton ID Code"));
    setModal(true);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgKey"));
    picture->setPixmap(keyCanPicture());
    picture->setAlignment(Qt::AlignCenter);

    auto *hint = new QLabel(QStringLiteral("primer kako se cita ID kljuca:"), this);
    hint->setObjectName(QStringLiteral("lblPrimer"));
    auto *example = new QLabel(QStringLiteral("F6-000000598E16-01"), this);
    example->setObjectName(QStringLiteral("lblPrimerID"));
    QFont bold = example->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    example->setFont(bold);
    example->setAlignment(Qt::AlignCenter);

    auto *close = new QPushButton(QStringLiteral("Zatvori"), this);
    close->setObjectName(QStringLiteral("btnZatvori"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(hint);
    layout->addWidget(example);
    layout->addWidget(close, 0, Qt::AlignCenter);
    // Ties the dialog to the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace pelu
