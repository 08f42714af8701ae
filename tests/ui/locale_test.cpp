// The decimal separator in every locale: the C library's own for the user's
// numbers when it is a Latin-1 character, '.' otherwise; and a press of
// 0<separator>3 in the real window reads it and writes it back.
#include "core/numtext.h"
#include "press_case.h"
#include "ui/controls.h"
#include "ui/locale.h"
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
using varianza::ui::separatorFromLocaleText;
using varianza::ui::userNumericLocale;

// Environment variables changed for one test and put back after it.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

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
        save(name);
        qputenv(name, value);
    }

    void unset(const char *name)
    {
        save(name);
        qunsetenv(name);
    }

private:
    void save(const char *name)
    {
        for (const auto &saved : m_saved) {
            if (qstrcmp(saved.first, name) == 0)
                return;
        }
        m_saved.emplace_back(
            name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
    }

    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

void announceLocaleChange()
{
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
}

bool systemHasLocale(const char *name)
{
    const locale_t locale = newlocale(LC_ALL_MASK, name, locale_t {});
    if (locale == locale_t {})
        return false;
    freelocale(locale);
    return true;
}

// The C library has no locale whose separator is a Latin-1 character beyond
// ASCII, nor one whose separator means something else in a number, so the
// test makes them: Italian, with the middle dot of old handwriting, in UTF-8
// (two bytes) and in ISO-8859-1 (one byte), and Italian with "E", which the
// number syntax reads as the exponent ("2E5" would be a number either way).
const char *const kMiddleDotUtf8 = "xx_IT.UTF-8";
const char *const kMiddleDotLatin1 = "xx_IT.ISO-8859-1";
const char *const kExponentLetter = "xe_IT.UTF-8";

QString makeLocales(const QTemporaryDir &directory)
{
    const struct {
        const char *name;
        const char *decimalPoint;
        const char *charmap;
    } made[] = {
        {kMiddleDotUtf8, "<U00B7>", "UTF-8"},
        {kMiddleDotLatin1, "<U00B7>", "ISO-8859-1"},
        {kExponentLetter, "<U0045>", "UTF-8"},
    };
    for (const auto &locale : made) {
        QString source = QStringLiteral("comment_char %\nescape_char /\n");
        for (const char *category : {"LC_IDENTIFICATION", "LC_CTYPE", "LC_COLLATE", "LC_TIME", "LC_MONETARY",
                 "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT"})
            source += QStringLiteral("%1\ncopy \"it_IT\"\nEND %1\n").arg(QLatin1String(category));
        source += QStringLiteral("LC_NUMERIC\ndecimal_point \"%1\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n")
                      .arg(QLatin1String(locale.decimalPoint));
        QFile file(directory.filePath(QLatin1String(locale.name) + QStringLiteral(".source")));
        if (!file.open(QIODevice::WriteOnly) || file.write(source.toLatin1()) < 0)
            return QStringLiteral("cannot write %1").arg(file.fileName());
        file.close();
        QProcess localedef;
        localedef.setProcessChannelMode(QProcess::MergedChannels);
        localedef.start(QStringLiteral("localedef"),
            {QStringLiteral("-i"), file.fileName(), QStringLiteral("-f"), QLatin1String(locale.charmap),
                directory.filePath(QLatin1String(locale.name))});
        if (!localedef.waitForFinished(120000) || localedef.exitStatus() != QProcess::NormalExit
            || localedef.exitCode() != 0)
            return QStringLiteral("localedef for %1 failed (package locales): %2")
                .arg(QLatin1String(locale.name), QString::fromLocal8Bit(localedef.readAll()));
    }
    return {};
}

// "0·3" pressed with the middle dot as separator, and its results, in Latin-1
// bytes (split after each "\xb7", which would otherwise take the digits after
// it into its hex escape).
// clang-format off
const varianza::test::PressCase kMiddleDotPress {
    "0\xb7" "3", "0\xb7" "3", "3\xb7" "33333", "18\xb7" "88889", "7\xb7" "77778"};
// clang-format on

class LocaleWindowTest : public ShownWindowTest {
protected:
    // Types the entry, presses "Calcola" and returns the three results.
    std::vector<QString> pressWith(const char *entry)
    {
        form->Edit1->clear();
        QTest::keyClicks(form->Edit1, QString::fromLatin1(entry));
        EXPECT_EQ(form->Edit1->text(), QString::fromLatin1(entry));
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        waitForThePress(*form);
        return {form->Edit2->text(), form->Edit3->text(), form->Edit4->text()};
    }
};

TEST_F(LocaleWindowTest, EveryLocaleGivesASeparatorThePressReadsAndWrites)
{
    const QTemporaryDir made;
    ASSERT_TRUE(made.isValid());
    const QString failure = makeLocales(made);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    const struct {
        const char *locale;
        bool made; // by this test, in LOCPATH
        char separator;
        varianza::test::PressCase press; // "0<separator>3"
    } cases[] = {
        {"it_IT.UTF-8", false, ',', {"0,3", "0,3", "3,33333", "18,88889", "7,77778"}},
        {"de_DE.UTF-8", false, ',', {"0,3", "0,3", "3,33333", "18,88889", "7,77778"}},
        {"en_US.UTF-8", false, '.', {"0.3", "0.3", "3.33333", "18.88889", "7.77778"}},
        {"C.UTF-8", false, '.', {"0.3", "0.3", "3.33333", "18.88889", "7.77778"}},
        // U+066B, the Arabic decimal separator, is no Latin-1 character.
        {"ps_AF.UTF-8", false, '.', {"0.3", "0.3", "3.33333", "18.88889", "7.77778"}},
        // The C library writes Arabic numbers of Saudi Arabia with '.'.
        {"ar_SA.UTF-8", false, '.', {"0.3", "0.3", "3.33333", "18.88889", "7.77778"}},
        {kMiddleDotUtf8, true, '\xb7', kMiddleDotPress},
        {kMiddleDotLatin1, true, '\xb7', kMiddleDotPress},
        // "3E33333" would read back as another number.
        {kExponentLetter, true, '.', {"0.3", "0.3", "3.33333", "18.88889", "7.77778"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedEnvironment environment;
        if (c.made)
            environment.set("LOCPATH", QFile::encodeName(made.path()));
        else
            environment.unset("LOCPATH");
        ASSERT_TRUE(systemHasLocale(c.locale)) << "the locale is missing: scripts/setup generates it";
        environment.set("LC_ALL", c.locale);

        form->setDecimalSeparator('x');
        announceLocaleChange();
        EXPECT_EQ(form->decimalSeparator(), c.separator);
        EXPECT_EQ(localeDecimalSeparator(c.locale), c.separator);

        const std::vector<QString> results = pressWith(c.press.entry);
        EXPECT_EQ(form->Edit1->text(), QString::fromLatin1(c.press.entryAfter));
        EXPECT_EQ(results[0], QString::fromLatin1(c.press.meanX));
        EXPECT_EQ(results[1], QString::fromLatin1(c.press.meanX2));
        EXPECT_EQ(results[2], QString::fromLatin1(c.press.variance));
    }
    announceLocaleChange();
    EXPECT_EQ(form->decimalSeparator(), ','); // the tests' Italian again
}

TEST(LocaleTest, OnlyCharacterOfTheLocaleTextWhenLatinOneOrPoint)
{
    const struct {
        const char *text;
        const char *codeset;
        char separator;
    } cases[] = {
        {",", "UTF-8", ','},
        {".", "ANSI_X3.4-1968", '.'},
        {"", "UTF-8", '.'},
        {",,", "UTF-8", '.'},
        {"\xc2\xb7", "UTF-8", '\xb7'},       // a middle dot stays itself, in either character set
        {"\xb7", "ISO-8859-1", '\xb7'},      //
        {"\xc2\xb7.", "UTF-8", '.'},         // two characters, the first Latin-1
        {"\xd9\xab", "UTF-8", '.'},          // the Arabic separator has no Latin-1 byte
        {"\xe2\x80\xa4", "UTF-8", '.'},      // nor has the one-dot leader
        {"\xc2", "UTF-8", '.'},              // an incomplete character
        {"\xb7", "ANSI_X3.4-1968", '.'},     // a byte the character set does not have
        {",", "no-such-character-set", '.'}, //
        // Characters the number syntax already reads as something else.
        {"E", "UTF-8", '.'},
        {"e", "UTF-8", '.'},
        {"5", "UTF-8", '.'},
        {"+", "UTF-8", '.'},
        {"-", "UTF-8", '.'},
        {" ", "UTF-8", '.'},
        {"\t", "UTF-8", '.'},
        {"\x85", "ISO-8859-1", '.'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(c.text)) << " in " << c.codeset);
        EXPECT_EQ(separatorFromLocaleText(c.text, c.codeset), c.separator);
    }
}

TEST_F(LocaleWindowTest, SeparatorReloadedWhenTheRegionalSettingsChange)
{
    form->setDecimalSeparator('x');
    announceLocaleChange();
    EXPECT_EQ(form->decimalSeparator(), ','); // the tests run in Italian
}

TEST(LocaleTest, LocaleTheSystemLacksGivesThePoint)
{
    ASSERT_FALSE(systemHasLocale("zz_ZZ.UTF-8"));
    EXPECT_EQ(localeDecimalSeparator("zz_ZZ.UTF-8"), '.');
}

TEST(LocaleTest, UserLocaleFromLcAllThenLcNumericThenLang)
{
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
