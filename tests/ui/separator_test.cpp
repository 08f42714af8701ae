// The decimal separator in every locale: the C library's own for the user's
// numbers when it is a Latin-1 character, '.' otherwise; and a press of
// 0<separator>3 in the real window reads it and writes it back.
#include "core/numtext.h"
#include "ui/app.h"
#include "ui/controls.h"
#include "ui/varianza.h"
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <locale.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using varianza::ui::localeDecimalSeparator;
using varianza::ui::userNumericLocale;

// Environment variables changed for one test and put back after it.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    // A copy would put the same variables back a second time, at a moment of its own.
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    // Runs also when a failed ASSERT leaves the test early, so no change leaks into later tests. A
    // variable that was absent is removed again, not left behind as an empty one.
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

    void set(const char *name, const QByteArray &value)
    {
        // Must come before the change, or the test's own value would be kept as the original.
        save(name);
        qputenv(name, value);
    }

    void unset(const char *name)
    {
        save(name);
        qunsetenv(name);
    }

private:
    // Only the first change of a name is recorded. If LC_ALL is set twice, the second call finds
    // it in the list and returns, so the destructor still restores the value from before the test.
    void save(const char *name)
    {
        for (const auto &saved : m_saved) {
            if (qstrcmp(saved.first, name) == 0)
                return;
        }
        m_saved.emplace_back(
            name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
    }

    // The names are kept as pointers, not copied, so a caller must pass strings that outlive this
    // object, such as literals. An empty optional marks a variable that was not set, as distinct
    // from one set to nothing.
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

void announceLocaleChange()
{
    // sendEvent delivers at once and returns after the handlers have run, so the caller can check
    // the separator on its next line. For the same reason the event may live on the stack.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
}

// Asks the C library for every category of the locale without changing the locale the process
// uses. LOCPATH must already hold the value wanted, since the search depends on it.
bool systemHasLocale(const char *name)
{
    const locale_t locale = newlocale(LC_ALL_MASK, name, locale_t {});
    if (locale == locale_t {})
        return false;
    freelocale(locale);
    return true;
}

// The C library has no locale whose separator is a Latin-1 character beyond
// ASCII, so the test makes one: Italian, with the middle dot of old
// handwriting, in UTF-8 (two bytes) and in ISO-8859-1 (one byte).
const char *const kMiddleDotUtf8 = "xx_IT.UTF-8";
const char *const kMiddleDotLatin1 = "xx_IT.ISO-8859-1";

// Returns an empty string on success and otherwise the reason, which the test prints. All
// categories but LC_NUMERIC are copied from it_IT, so localedef needs that locale's source
// installed.
QString makeMiddleDotLocales(const QTemporaryDir &directory)
{
    QString source = QStringLiteral("comment_char %\nescape_char /\n");
    for (const char *category : {"LC_IDENTIFICATION", "LC_CTYPE", "LC_COLLATE", "LC_TIME", "LC_MONETARY", "LC_MESSAGES",
             "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT"})
        source += QStringLiteral("%1\ncopy \"it_IT\"\nEND %1\n").arg(QLatin1String(category));
    // The middle dot is named by its code point, so one source serves both character maps:
    // localedef writes it as two bytes for UTF-8 and as one for ISO-8859-1.
    source
        += QStringLiteral("LC_NUMERIC\ndecimal_point \"<U00B7>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n");
    QFile file(directory.filePath(QStringLiteral("middle-dot")));
    if (!file.open(QIODevice::WriteOnly) || file.write(source.toLatin1()) < 0)
        return QStringLiteral("cannot write %1").arg(file.fileName());
    // Writes out what is still buffered, since localedef reads the file from another process.
    file.close();
    for (const auto &[name, charmap] :
        {std::pair {kMiddleDotUtf8, "UTF-8"}, std::pair {kMiddleDotLatin1, "ISO-8859-1"}}) {
        QProcess localedef;
        // Error output joins the normal output, so the failure message below quotes both.
        localedef.setProcessChannelMode(QProcess::MergedChannels);
        localedef.start(QStringLiteral("localedef"),
            {QStringLiteral("-i"), file.fileName(), QStringLiteral("-f"), QLatin1String(charmap),
                directory.filePath(QLatin1String(name))});
        if (!localedef.waitForFinished(120000) || localedef.exitStatus() != QProcess::NormalExit
            || localedef.exitCode() != 0)
            return QStringLiteral("localedef for %1 failed (package locales): %2")
                .arg(QLatin1String(name), QString::fromLocal8Bit(localedef.readAll()));
    }
    return {};
}

class SeparatorTest : public ShownWindowTest {
protected:
    // Types 0<separator>3, presses "Calcola" and returns the three results.
    std::vector<QString> pressZeroPointThree(char separator)
    {
        // Without this the entry of the previous locale would stay in front of the new one.
        form->Edit1->clear();
        // The separator is a single Latin-1 byte: '\xb7' becomes U+00B7 through fromLatin1,
        // whatever the locale in force.
        const char entry[] = {'0', separator, '3', '\0'};
        QTest::keyClicks(form->Edit1, QString::fromLatin1(entry));
        EXPECT_EQ(form->Edit1->text(), QString::fromLatin1(entry));
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        waitForThePress(*form);
        return {form->Edit2->text(), form->Edit3->text(), form->Edit4->text()};
    }
};

TEST_F(SeparatorTest, EveryLocaleGivesASeparatorThePressReadsAndWrites)
{
    // Lives to the end of the test, because LOCPATH points into it and its destructor deletes the
    // compiled locales.
    const QTemporaryDir made;
    ASSERT_TRUE(made.isValid());
    const QString failure = makeMiddleDotLocales(made);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    const struct {
        const char *locale;
        bool made; // by this test, in LOCPATH
        char separator;
        const char *meanX;
        const char *meanX2;
        const char *variance;
    } cases[] = {
        {"it_IT.UTF-8", false, ',', "3,33333", "18,88889", "7,77778"},
        {"de_DE.UTF-8", false, ',', "3,33333", "18,88889", "7,77778"},
        {"en_US.UTF-8", false, '.', "3.33333", "18.88889", "7.77778"},
        {"C.UTF-8", false, '.', "3.33333", "18.88889", "7.77778"},
        // U+066B, the Arabic decimal separator, is no Latin-1 character.
        {"ps_AF.UTF-8", false, '.', "3.33333", "18.88889", "7.77778"},
        // The C library writes Arabic numbers of Saudi Arabia with '.'.
        {"ar_SA.UTF-8", false, '.', "3.33333", "18.88889", "7.77778"},
        {kMiddleDotUtf8, true, '\xb7',
            "3\xb7"
            "33333",
            "18\xb7"
            "88889",
            "7\xb7"
            "77778"},
        {kMiddleDotLatin1, true, '\xb7',
            "3\xb7"
            "33333",
            "18\xb7"
            "88889",
            "7\xb7"
            "77778"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        // One for each row: it goes at the end of the pass and restores LC_ALL and LOCPATH before
        // the next row starts.
        ScopedEnvironment environment;
        if (c.made)
            environment.set("LOCPATH", QFile::encodeName(made.path()));
        else
            environment.unset("LOCPATH");
        // A locale that is missing also gives '.', so without this check the rows that expect '.'
        // would pass without testing their locale.
        ASSERT_TRUE(systemHasLocale(c.locale)) << "the locale is missing: scripts/setup generates it";
        environment.set("LC_ALL", c.locale);

        // A value no locale gives, so that only a fresh reading can pass. Otherwise the ',' left
        // by it_IT would satisfy the de_DE row even if the event did nothing.
        varianza::setDecimalSeparator('x');
        announceLocaleChange();
        EXPECT_EQ(varianza::decimalSeparator(), c.separator);
        EXPECT_EQ(localeDecimalSeparator(c.locale), c.separator);

        // The results come in the order M(X), M(X^2), variance. For p = 0.3 the first is 1/p =
        // 3.33333 and the last (1 - p)/p² = 7.77778, so the rows differ only in the separator.
        const std::vector<QString> results = pressZeroPointThree(c.separator);
        EXPECT_EQ(results[0], QString::fromLatin1(c.meanX));
        EXPECT_EQ(results[1], QString::fromLatin1(c.meanX2));
        EXPECT_EQ(results[2], QString::fromLatin1(c.variance));
    }
    // The last row's environment is already restored here, so this event makes the program read
    // the original one again.
    announceLocaleChange();
    EXPECT_EQ(varianza::decimalSeparator(), ','); // the tests' Italian again
}

TEST(DecimalSeparator, LocaleTheSystemLacksGivesThePoint)
{
    // Guards the premise: were this locale installed, the next check would prove nothing about a
    // missing one.
    ASSERT_FALSE(systemHasLocale("zz_ZZ.UTF-8"));
    EXPECT_EQ(localeDecimalSeparator("zz_ZZ.UTF-8"), '.');
}

TEST(DecimalSeparator, UserLocaleFromLcAllThenLcNumericThenLang)
{
    // A nullptr removes the variable, while "" sets it to an empty value. Each row decides all
    // three, so the environment the tests are started in cannot affect the answer.
    const struct {
        const char *lcAll;
        const char *lcNumeric;
        const char *lang;
        const char *locale;
    } cases[] = {
        {"it_IT.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "it_IT.UTF-8"},
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"},
        {"", "", "de_DE.UTF-8", "de_DE.UTF-8"}, // empty counts as not set
        {nullptr, nullptr, nullptr, "C"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedEnvironment environment;
        for (const auto &[name, value] :
            {std::pair {"LC_ALL", c.lcAll}, std::pair {"LC_NUMERIC", c.lcNumeric}, std::pair {"LANG", c.lang}}) {
            if (value != nullptr)
                environment.set(name, value);
            else
                environment.unset(name);
        }
        EXPECT_EQ(userNumericLocale(), c.locale);
    }
}

} // namespace
