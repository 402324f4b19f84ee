/*
 * Opens the device's access in up to two tries: as it stands, then with a password if the link
 * asked for one. The password is read only after that request, so standard input is left alone
 * when the first try succeeds.
 */
#include "deviceaccess.h"

#include "commands.h"
#include "devicelink.h"

#include <QFile>

namespace pelu {

namespace {

const QString kPasswordReason = QStringLiteral("lozinka");

// The password's first line; nothing when its file cannot be read.
std::optional<QString> passwordOf(const CommandContext &context)
{
    const SubcommandRequest &request = context.request;
    QString password;
    // Standard input unless a file is named ("-" names standard input too).
    if (!request.passwordFile.isEmpty() && request.passwordFile != QLatin1String("-")) {
        QFile file(request.passwordFile);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        password = QString::fromUtf8(file.readLine());
    } else {
        password = QString::fromUtf8(context.streams.in.readLine());
    }
    // Only line ends go; a space before them stays part of the password.
    while (password.endsWith(u'\n') || password.endsWith(u'\r'))
        password.chop(1);
    return password;
}

} // namespace

std::optional<AccessRefusal> OpenDeviceAccess(const CommandContext &context, DeviceLink &link)
{
    bool wantsPassword = false;
    // The prompt just notes that a password is wanted; the reading happens below, outside the
    // callback.
    link.setPasswordPrompt([&wantsPassword] { wantsPassword = true; });
    if (RequestAccess(link))
        return std::nullopt;
    if (!wantsPassword)
        return AccessRefusal{QStringLiteral("Pristup uredjaju nije otvoren"), QStringLiteral("pristup")};
    const std::optional<QString> password = passwordOf(context);
    // An empty password is still tried; this refusal is for a file that cannot be opened.
    if (!password)
        return AccessRefusal{QStringLiteral("Lozinka se ne moze procitati: %1").arg(context.request.passwordFile),
                             kPasswordReason};
    // The login alone does not count as access: it is requested again, and only after a login that
    // succeeded.
    if (!LoginWithPassword(link, *password) || !RequestAccess(link))
        return AccessRefusal{QStringLiteral("Pristup uredjaju nije otvoren: lozinka nije prihvacena"), kPasswordReason};
    return std::nullopt;
}

} // namespace pelu
