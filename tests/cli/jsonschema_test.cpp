#include "clirun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pelu::test {
namespace {

// The names of a JSON value, without its values: an object's member names in order, each followed
// by the shape of what it holds when that is an object or a list; a list by its first element.
QString shapeOf(const QJsonValue &value)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return QStringLiteral("[%1]").arg(array.isEmpty() ? QString() : shapeOf(array.first()));
    }
    if (!value.isObject())
        return {};
    const QJsonObject object = value.toObject();
    QStringList members;
    for (auto member = object.begin(); member != object.end(); ++member)
        members << member.key() + shapeOf(member.value());
    return QStringLiteral("{%1}").arg(members.join(u','));
}

using JsonSchema = CommandTest;

// One set of names for every command: what a script reads from one command it finds in the others.
TEST_F(JsonSchema, EveryCommandSpeaksWithTheSameNames)
{
    const QByteArray keyList = "KeyID;Group;Owner\n0B-000000000002-01;3;Ceca\n";
    const struct
    {
        QStringList command;
        const char *shape;
        QByteArray input = {};
    } cases[] = {
        {{"list"}, "[{keyCount,maxKeys,model,name}]"},
        {{"show", "Ulaz"}, "{keys[{group,keyId,owner,slot}],maxKeys,model,name,settings{memo,minOffTime,mode,onTime}}"},
        {{"find-key", kAna}, "[{group,name,owner,slot}]"},
        {{"import-csv", "Garaza", "-"}, "{keyCount,name,refusedLineCount}", keyList},
        {{"device", "info"}, "{access,identification,maxKeys,model,version}"},
        {{"device", "read", path("procitano.puc")}, "{file,keyCount}"},
        {{"device", "write", "Ulaz"}, "{name,result,snapshot}"},
        {{"devices"}, "[{firstSeen,identification,lastSeen,lastWrite,maxKeys,model,name,result,status,version}]"},
        {{"revoke", kAna}, "[{name}]"},
    };
    for (const auto &c : cases) {
        const Answer answer = run({.command = c.command, .json = true, .yes = true}, c.input);
        ASSERT_EQ(answer.exitCode, 0) << c.command.join(' ').toStdString() << ": " << answer.err.toStdString();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(answer.out.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << answer.out.toStdString();
        const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        EXPECT_EQ(shapeOf(value), QString::fromUtf8(c.shape)) << c.command.join(' ').toStdString();
    }
}

} // namespace
} // namespace pelu::test
