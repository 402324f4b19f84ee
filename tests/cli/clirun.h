#pragma once

#include "emulateddevice.h"
#include "samplestore.h"
#include "subcommands.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace pelu::test {

// What a command printed and its exit status.
struct Answer
{
    int exitCode = -1;
    QString out, err;
};

// A folder with the sample store and an emulated device; the commands run in the test's process.
class CommandTest : public ::testing::Test
{
protected:
    void SetUp() override;

    QString path(const QString &name) const { return QDir(m_folder.path()).filePath(name); }
    QByteArray storeBytes() const;

    Answer run(const SubcommandRequest &request, const QByteArray &input = {});

    QTemporaryDir m_folder;
    // Made again, as unplugged and plugged in, by a test that needs a fresh one.
    std::unique_ptr<EmulatedDevice> m_device = std::make_unique<EmulatedDevice>();
};

} // namespace pelu::test
