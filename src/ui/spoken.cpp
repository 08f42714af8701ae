#include "ui/spoken.h"

#include <QRegularExpression>

#include <vector>

namespace varianza::ui {

namespace {

struct Rewrite {
    QRegularExpression pattern;
    QString replacement;
};

// Applied in this order: a squared value of M before M itself, a power of
// ten before any minus sign, a quotient of a bracket before the brackets
// left as asides; the tidying of commas and spaces comes last.
const std::vector<Rewrite> &rewrites()
{
    static const std::vector<Rewrite> table {
        // M(X)^2, the square of the mean, and M(X^2), the mean of the
        // square, which the squaring further down finishes.
        {QRegularExpression(QStringLiteral(R"(\b([A-Z])\((\w+)\)(?:\^2|²))")),
            QStringLiteral("il quadrato di \\1 di \\2")},
        {QRegularExpression(QStringLiteral(R"(\b([A-Z])\((\w+(?:\^2|²)?)\))")), QStringLiteral("\\1 di \\2")},
        // 2E-5 and 1,5E15.
        {QRegularExpression(QStringLiteral(R"((\d)E-(\d+))")), QStringLiteral("\\1 per 10 alla meno \\2")},
        {QRegularExpression(QStringLiteral(R"((\d)E\+?(\d+))")), QStringLiteral("\\1 per 10 alla \\2")},
        // (1 - p)/p²: the bracket is the numerator, the comma is where a
        // reader pauses for it.
        {QRegularExpression(QStringLiteral(R"(\(([^()]*)\)\s*/\s*)")), QStringLiteral("\\1, fratto ")},
        // A fraction bar before a letter; before a digit the '/' may be the
        // decimal separator.
        {QRegularExpression(QStringLiteral(R"(\s*/\s*(?=[A-Za-z]))")), QStringLiteral(" fratto ")},
        {QRegularExpression(QStringLiteral(R"((?:\^2|²))")), QStringLiteral(" al quadrato")},
        {QRegularExpression(QStringLiteral(R"(\^)")), QStringLiteral(" alla ")},
        {QRegularExpression(QStringLiteral(R"(\s*<\s*)")), QStringLiteral(" minore di ")},
        {QRegularExpression(QStringLiteral(R"(\s*>\s*)")), QStringLiteral(" maggiore di ")},
        // "p=" in front of its box.
        {QRegularExpression(QStringLiteral(R"(\s*=\s*$)")), QString()},
        {QRegularExpression(QStringLiteral(R"(\s*=\s*)")), QStringLiteral(" uguale a ")},
        // A minus between two terms, and the sign of a number.
        {QRegularExpression(QStringLiteral(R"((?<=[\w)])\s*-\s*(?=[\w(]))")), QStringLiteral(" meno ")},
        {QRegularExpression(QStringLiteral(R"(-(?=\d))")), QStringLiteral("meno ")},
        // A pause, not a symbol; a separator inside a number has no space
        // after it.
        {QRegularExpression(QStringLiteral(R"(\s*[;:](?=\s|$))")), QStringLiteral(",")},
        // An aside in brackets is said between pauses.
        {QRegularExpression(QStringLiteral(R"(\s*\(([^()]*)\))")), QStringLiteral(", \\1, ")},
        // No pause at the start of a sentence or line, none before its end,
        // and no two in a row; a comma with no space after it is a decimal
        // separator.
        {QRegularExpression(QStringLiteral(R"((^|[.!?\n])[ ,]*,)")), QStringLiteral("\\1 ")},
        {QRegularExpression(QStringLiteral(R"([ ,]*,[ ,]*(?=[.!?\n]|$))")), QString()},
        {QRegularExpression(QStringLiteral(R"([ ,]*,[ ,]+)")), QStringLiteral(", ")},
        {QRegularExpression(QStringLiteral(R"( +(?=\n|$)|(?<=^|\n) +| (?= ))")), QString()},
    };
    return table;
}

} // namespace

QString spokenForm(const QString &notation)
{
    QString spoken = notation;
    for (const Rewrite &rewrite : rewrites())
        spoken.replace(rewrite.pattern, rewrite.replacement);
    return spoken;
}

} // namespace varianza::ui
