// The window's notation in the words a screen reader is given for it. The
// cases are tests/spoken_cases.json, which the page's tests also read: the
// page says the same words through its own copy of the rules.
#include "ui/spoken.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <gtest/gtest.h>

namespace {

using varianza::ui::spokenForm;

TEST(SpokenTest, NotationOfTheWindowInWords)
{
    // Built into the test as a resource, so it runs wherever the test does.
    QFile file(QStringLiteral(":/tests/spoken_cases.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument table = QJsonDocument::fromJson(file.readAll(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray groups = table.object().value(QStringLiteral("groups")).toArray();
    ASSERT_FALSE(groups.isEmpty());
    for (const QJsonValue &group : groups) {
        const QJsonArray cases = group.toObject().value(QStringLiteral("cases")).toArray();
        ASSERT_FALSE(cases.isEmpty());
        for (const QJsonValue &value : cases) {
            const QJsonArray pair = value.toArray();
            ASSERT_EQ(pair.size(), 2);
            ASSERT_TRUE(pair[0].isString() && pair[1].isString());
            const QString notation = pair[0].toString();
            SCOPED_TRACE(notation.toStdString());
            EXPECT_EQ(spokenForm(notation).toStdString(), pair[1].toString().toStdString());
        }
    }
}

} // namespace
