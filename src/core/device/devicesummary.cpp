/*
 * Queries a device step by step for a summary and turns the result into a tree of text nodes. Each
 * answered query fills one field of a DeviceSummary, and progress gets the whole summary again, so
 * a caller can redraw it as it grows. A field without a value means the reading ended before it,
 * and the tree is built from the fields that are present.
 */
#include "devicesummary.h"

#include "commands.h"

namespace pelu {

namespace {

// Each step gives false when it failed or when the summary ends after it.
bool ReadLines(DeviceLink &link, DeviceSummary &summary, const std::function<void(const DeviceSummary &)> &progress)
{
    QString model;
    if (!link.OpenPipes(0) || !ReadModel(link, model))
        return false;
    summary.model = model;
    progress(summary);
    // The model is already stored and passed to progress, so a foreign device still appears in the
    // tree with its model. Returning false here also keeps the access query from being sent to it.
    if (model != kOwnDeviceModel) {
        link.tell(DeviceMessage::Kind::Plain,
                  QStringLiteral("Ovaj program iskljucivo radi administraciju uredjaja PELU-20USB\r   i ne moze "
                                 "se primenjivati na drugim uredjajima !!!"));
        return false;
    }
    int capacity = 0;
    if (!ReadMaxKeys(link, capacity))
        return false;
    summary.capacity = capacity;
    progress(summary);
    QString version;
    if (!ReadVersion(link, version))
        return false;
    summary.version = version;
    progress(summary);
    QString identification;
    if (!ReadIdentification(link, identification))
        return false;
    summary.identification = identification;
    progress(summary);
    // An empty identification is a valid answer: it gives a warning, and the reading still counts
    // as complete.
    if (identification.isEmpty()) {
        link.tell(
            DeviceMessage::Kind::Warning,
            QStringLiteral(
                "Ne postoji IDENTIFIKACIJA uredjaja!!!\r\rPreporucujemo Vam da odmah upisete u uredjaj "
                "identifikaciono\rime. "
                "To moze biti npr. naziv lokacije gde je instaliran, ili slican\rnaziv koji bi asocirao o kojem je "
                "uredjaju "
                "rec.\r\rNedostatak identifikacije nece uticati na ispravan rad uredjaja,\rali je dobra praksa imati "
                "ga..."));
    }
    return true;
}

} // namespace

DeviceSummary ReadDeviceSummary(DeviceLink &link, const std::function<void(const DeviceSummary &)> &progress)
{
    DeviceSummary summary;
    // accessOpen stays false when a step failed, so false can also mean that access was never
    // asked about.
    if (ReadLines(link, summary, progress)) {
        summary.accessOpen = AccessGranted(link);
        progress(summary);
    }
    // ReadLines returns early without closing anything, so this call must be reached on every
    // path.
    link.ClosePipes();
    return summary;
}

SummaryNode SummaryTree(const DeviceSummary &summary)
{
    SummaryNode root{QStringLiteral("PELU"), {}};
    // The model is read first, so without it no other field has a value either.
    if (!summary.model)
        return root;
    SummaryNode device{QStringLiteral("Uredjaj:"), {}};
    device.children.append({QStringLiteral("Model:                           ") + *summary.model, {}});
    if (summary.capacity)
        device.children.append(
            {QStringLiteral("Max. kljuceva:               ") + QString::number(*summary.capacity), {}});
    if (summary.version)
        device.children.append({QStringLiteral("Verzija:                          ") + *summary.version, {}});
    root.children.append(device);
    if (summary.identification) {
        // The brackets make an empty identification visible as [], distinct from one that was not
        // read.
        root.children.append({QStringLiteral("Identifikacija:"), {{u'[' + *summary.identification + u']', {}}}});
    }
    return root;
}

} // namespace pelu
