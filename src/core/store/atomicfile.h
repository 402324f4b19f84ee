#pragma once

#include <QByteArray>
#include <QString>

namespace pelu {

// Replaces a file's content in one step: the bytes go to a temporary file in the same folder,
// which is synced and renamed over the old file, and the folder is synced so that the rename
// lasts. After a failure the old file is unchanged. Returns the error text, empty on success.
QString writeFileAtomically(const QString &filePath, const QByteArray &bytes);

} // namespace pelu
