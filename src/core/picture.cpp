#include "picture.h"

#include "fpenv.h"
#include "moments.h"
#include "numtext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace varianza {

namespace {

// The layout, in lines of the window's font.
constexpr double kWidth = 31.0;
constexpr double kHeight = 11.0;
constexpr double kTop = 1.7;          // the plots' top edge
constexpr double kBottom = 8.3;       // and bottom edge (the axis of terms)
constexpr double kTickLabelY = 9.0;   // the labels of the axis of terms
constexpr double kAxisTitleY = 10.2;  // and its title
constexpr double kTitleY = 0.6;       // the panels' titles
constexpr double kTick = 0.3;         // the length of a tick
constexpr double kLabelGap = 0.25;    // between a tick and its label
constexpr double kPastTheStop = 1.15; // how far the axis of terms runs

struct Panel {
    double left;
    double right;
};

constexpr Panel kLinear {4.0, 14.5};
constexpr Panel kLog {19.5, 30.0};
constexpr Panel kWhole {4.0, 30.0};

// One series as drawn: its partial values at the terms the trace holds, its
// last term and value, and the closed form it tends to, if it applies.
struct Curve {
    const char *name;
    Ink ink;
    std::vector<std::pair<double, Extended>> values; // k, value
    std::optional<Extended> exact;
};

// A linear map from [from0, from1] to [to0, to1].
struct Scale {
    double from0;
    double from1;
    double to0;
    double to1;

    double operator()(double value) const
    {
        return from1 == from0 ? to0 : to0 + (value - from0) * (to1 - to0) / (from1 - from0);
    }
};

// 10^n times m (an integer), in the program's format.
std::string decimalText(std::int64_t m, int n, char separator)
{
    const bool negative = m < 0;
    const auto magnitude = static_cast<std::uint64_t>(negative ? -m : m);
    Extended value = scaleByPowerOfTen(extendedFromUnsigned(magnitude), n);
    if (negative)
        value = -value;
    return formatGeneral(value, separator);
}

// A tick's value m * 10^n, written short: a long run of zeros as a power of
// ten ("4E7", not "40000000"), so that the labels fit beside their axis.
std::string tickText(std::int64_t m, int n, char separator)
{
    std::string text = decimalText(m, n, separator);
    if (text.size() <= 6 || m == 0)
        return text;
    while (m % 10 == 0) {
        m /= 10;
        ++n;
    }
    return decimalText(m, 0, separator) + "E" + std::to_string(n);
}

// A value in three significant digits, in the program's format.
std::string shortText(Extended value, char separator)
{
    const double approximate = std::fabs(approximateDouble(value));
    if (!(approximate > 0.0) || !std::isfinite(approximate))
        return formatGeneral(value, separator);
    const int exponent = static_cast<int>(std::floor(std::log10(approximate))) - 2;
    const Extended scaled = scaleByPowerOfTen(signBit(value) ? -value : value, -exponent);
    const auto digits = static_cast<std::int64_t>(roundToUnsigned(scaled));
    return decimalText(signBit(value) ? -digits : digits, exponent, separator);
}

// The step of about `count` ticks over a range: 1, 2 or 5 times a power of
// ten, as (m, n) for m * 10^n.
std::pair<std::int64_t, int> niceStep(double range, int count)
{
    const double raw = range / count;
    int n = static_cast<int>(std::floor(std::log10(raw)));
    const double unit = std::pow(10.0, n);
    std::int64_t m = 1;
    if (raw > 5 * unit)
        m = 10;
    else if (raw > 2 * unit)
        m = 5;
    else if (raw > unit)
        m = 2;
    if (m == 10) {
        m = 1;
        ++n;
    }
    return {m, n};
}

class Drawing {
public:
    explicit Drawing(char separator)
        : m_separator(separator)
    {
        m_picture.width = kWidth;
        m_picture.height = kHeight;
    }

    void line(std::vector<PicturePoint> points, Ink ink, bool dashed = false)
    {
        m_picture.lines.push_back({std::move(points), ink, dashed});
    }

    void label(double x, double y, std::string text, Anchor anchor, Ink ink = Ink::Axis)
    {
        m_picture.labels.push_back({{x, y}, std::move(text), anchor, ink});
    }

    // The frame of a panel: its two axes and its title.
    void frame(const Panel &panel, const std::string &title)
    {
        line({{panel.left, kTop}, {panel.left, kBottom}, {panel.right, kBottom}}, Ink::Axis);
        label(panel.left, kTitleY, title, Anchor::Start);
    }

    // The axis of terms: ticks at nice values of k from 0 to kMax.
    void termAxis(const Panel &panel, const Scale &x, double kMax)
    {
        const auto [m, n] = niceStep(kMax, 2);
        const double step = static_cast<double>(m) * std::pow(10.0, n);
        for (std::int64_t i = 0; static_cast<double>(i) * step <= kMax; ++i) {
            const double at = x(static_cast<double>(i) * step);
            line({{at, kBottom}, {at, kBottom + kTick}}, Ink::Axis);
            label(at, kTickLabelY, tickText(i * m, n, m_separator), Anchor::Middle);
        }
        label((panel.left + panel.right) / 2, kAxisTitleY, "termini k", Anchor::Middle);
    }

    // A tick on a vertical axis with its label to its left.
    void valueTick(const Panel &panel, double y, std::string text)
    {
        line({{panel.left - kTick, y}, {panel.left, y}}, Ink::Axis);
        label(panel.left - kTick - kLabelGap, y, std::move(text), Anchor::End);
    }

    char separator() const { return m_separator; }
    Picture take() { return std::move(m_picture); }

private:
    char m_separator;
    Picture m_picture;
};

// The linear panel: the partial sums and the closed forms' levels.
void drawSums(Drawing &drawing, const Panel &panel, const Scale &x, const std::vector<Curve> &curves)
{
    double low = 0.0;
    double high = 0.0;
    const auto widen = [&low, &high](Extended value) {
        const double approximate = approximateDouble(value);
        low = std::min(low, approximate);
        high = std::max(high, approximate);
    };
    for (const Curve &curve : curves) {
        for (const auto &[k, value] : curve.values)
            widen(value);
        if (curve.exact)
            widen(*curve.exact);
    }
    if (!(high > low))
        high = low + 1.0;
    const auto [m, n] = niceStep(high - low, 4);
    const double step = static_cast<double>(m) * std::pow(10.0, n);
    const double first = std::floor(low / step);
    const double last = std::ceil(high / step);
    const Scale y {first * step, last * step, kBottom, kTop};
    for (double i = first; i <= last; ++i)
        drawing.valueTick(panel, y(i * step), tickText(static_cast<std::int64_t>(i) * m, n, drawing.separator()));

    // The first curve last, on top where the two meet (p = 1).
    for (auto curve = curves.rbegin(); curve != curves.rend(); ++curve) {
        if (curve->exact) {
            const double level = y(approximateDouble(*curve->exact));
            drawing.line({{panel.left, level}, {panel.right, level}}, Ink::Exact, true);
        }
        std::vector<PicturePoint> points;
        for (const auto &[k, value] : curve->values)
            points.push_back({x(k), y(approximateDouble(value))});
        drawing.line(points, curve->ink);
    }
}

// The logarithmic panel: what each partial sum lacks of its closed form.
void drawGaps(Drawing &drawing, const Panel &panel, const Scale &x, const std::vector<Curve> &curves)
{
    struct Gaps {
        const Curve *curve;
        std::vector<std::pair<double, double>> points; // k, log10 of the gap
        Extended last;
    };
    std::vector<Gaps> all;
    double low = 1e300;
    double high = -1e300;
    for (const Curve &curve : curves) {
        Gaps gaps {&curve, {}, extendedFromInt(0)};
        for (const auto &[k, value] : curve.values) {
            gaps.last = *curve.exact - value;
            const double gap = approximateDouble(gaps.last);
            if (gap > 0.0 && std::isfinite(gap)) {
                gaps.points.emplace_back(k, std::log10(gap));
                low = std::min(low, gaps.points.back().second);
                high = std::max(high, gaps.points.back().second);
            }
        }
        all.push_back(std::move(gaps));
    }
    if (!(high >= low)) {
        low = -1.0;
        high = 0.0;
    }
    const double bottom = std::floor(low);
    const double top = std::max(std::ceil(high), bottom + 1.0);
    // A label every one, two, three... decades, six at most.
    const int every = static_cast<int>(std::ceil((top - bottom) / 5.0));
    const Scale y {bottom, top, kBottom, kTop};
    for (double decade = top; decade >= bottom; decade -= every)
        drawing.valueTick(panel, y(decade), tickText(1, static_cast<int>(decade), drawing.separator()));

    for (const Gaps &gaps : all) {
        std::vector<PicturePoint> points;
        for (const auto &[k, gap] : gaps.points)
            points.push_back({x(k), y(gap)});
        const bool reached = gaps.points.empty() || gaps.curve->values.back().first != gaps.points.back().first;
        const double stopX = x(gaps.curve->values.back().first);
        drawing.line(points, gaps.curve->ink);
        std::string text;
        if (reached) {
            // The sum ended on or past the closed form: its rounding, over
            // many terms, outweighed what the tail left.
            const Extended over = -gaps.last;
            text = over == extendedFromInt(0) ? "scarto 0" : "supera di " + shortText(over, drawing.separator());
        } else {
            // The gap left at the stop stays: the terms past it were never summed.
            const double level = points.back().y;
            drawing.line({{stopX, level}, {panel.right, level}}, gaps.curve->ink, true);
            text = "manca " + shortText(gaps.last, drawing.separator());
        }
        // Top right, above the falling lines; in the curve's colour, which
        // the legend of the sums names.
        const double textY = kTop + 0.6 + 1.0 * static_cast<double>(&gaps - all.data());
        drawing.label(panel.right, textY, text, Anchor::End, gaps.curve->ink);
    }
}

Curve curveOf(const char *name, Ink ink, const RunningSums &sums, bool first, Extended p, bool squared)
{
    Curve curve {name, ink, {}, std::nullopt};
    const SumTrace::End &end = first ? sums.meanXEnd : sums.meanX2End;
    const auto add = [&](std::int32_t k, Extended bare) {
        Extended value = p * bare;
        if (squared)
            value = value * value;
        curve.values.emplace_back(static_cast<double>(k), value);
    };
    add(1, extendedFromInt(1));
    for (const SumTrace::Point &point : sums.points) {
        if (point.k > 1 && point.k < end.k)
            add(point.k, first ? point.s1 : point.s2);
    }
    if (end.k > 1)
        add(end.k, end.sum);
    return curve;
}

const char *inkClass(Ink ink)
{
    switch (ink) {
    case Ink::First:
        return "ink-first";
    case Ink::Second:
        return "ink-second";
    case Ink::Exact:
        return "ink-exact";
    case Ink::Note:
        return "ink-note";
    case Ink::Axis:
        break;
    }
    return "ink-axis";
}

// A coordinate in thousandths of a line: exact enough for any screen, and
// written without the C library's locale.
std::string coordinate(double value)
{
    const auto thousandths = static_cast<std::int64_t>(std::llround(value * 1000.0));
    const std::int64_t magnitude = thousandths < 0 ? -thousandths : thousandths;
    std::string text = std::to_string(magnitude / 1000);
    const std::int64_t fraction = magnitude % 1000;
    if (fraction != 0) {
        std::string digits = std::to_string(1000 + fraction).substr(1);
        while (digits.back() == '0')
            digits.pop_back();
        text += '.' + digits;
    }
    if (thousandths < 0)
        text.insert(text.begin(), '-');
    return text;
}

std::string escaped(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string pictureSvg(const Picture &picture)
{
    if (picture.lines.empty())
        return {};
    // A unit is a line of text: 1.15 times the font's size, as the window's
    // font spaces its lines.
    constexpr double kLine = 1.15;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"sum-picture\" aria-hidden=\"true\""
                      " focusable=\"false\" viewBox=\"0 0 "
        + coordinate(picture.width) + ' ' + coordinate(picture.height) + "\" width=\""
        + coordinate(picture.width * kLine) + "em\" height=\"" + coordinate(picture.height * kLine)
        + "em\"><g font-size=\"" + coordinate(1.0 / kLine) + "\">";
    for (const PictureLine &line : picture.lines) {
        const bool curve = (line.ink == Ink::First || line.ink == Ink::Second) && !line.dashed;
        svg += "<polyline class=\"" + std::string(inkClass(line.ink)) + "\" fill=\"none\" points=\"";
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            if (i != 0)
                svg += ' ';
            svg += coordinate(line.points[i].x);
            svg += ',';
            svg += coordinate(line.points[i].y);
        }
        svg += curve ? "\" stroke-width=\"0.14\" stroke-linejoin=\"round\"" : "\" stroke-width=\"0.07\"";
        if (line.dashed)
            svg += " stroke-dasharray=\"0.3 0.2\"";
        svg += "/>";
    }
    for (const PictureLabel &label : picture.labels) {
        const char *anchor = label.anchor == Anchor::Start ? "start"
            : label.anchor == Anchor::Middle               ? "middle"
                                                           : "end";
        svg += "<text class=\"" + std::string(inkClass(label.ink)) + "\" x=\"" + coordinate(label.at.x) + "\" y=\""
            + coordinate(label.at.y) + "\" text-anchor=\"" + anchor + "\" dominant-baseline=\"central\">"
            + escaped(label.text) + "</text>";
    }
    return svg + "</g></svg>";
}

Picture resultPicture(ResultBox box, const ResultTriple &results, char separator)
{
    Drawing drawing(separator);
    if (results.sums.meanX2End.k < 1)
        return drawing.take();

    // Only told: whatever this arithmetic raises is forgotten again.
    const FpFlagsGuard keepTheCallersFlags;
    const Extended p = results.p;
    const Extended one = extendedFromInt(1);
    const Extended two = extendedFromInt(2);
    const bool applies = p > extendedFromInt(0) && p < one;

    std::vector<Curve> curves;
    switch (box) {
    case ResultBox::MeanX:
        curves.push_back(curveOf("M(X)", Ink::First, results.sums, true, p, false));
        curves.back().exact = one / p;
        break;
    case ResultBox::MeanX2:
        curves.push_back(curveOf("M(X^2)", Ink::First, results.sums, false, p, false));
        curves.back().exact = (two - p) / (p * p);
        break;
    case ResultBox::Variance:
        curves.push_back(curveOf("M(X^2)", Ink::First, results.sums, false, p, false));
        curves.back().exact = (two - p) / (p * p);
        curves.push_back(curveOf("M(X)\xB2", Ink::Second, results.sums, true, p, true));
        curves.back().exact = one / (p * p);
        break;
    }
    clearFpFlags();
    for (Curve &curve : curves)
        settle(*curve.exact);
    const bool inRange = raisedFpFlags() == 0;
    if (!applies || !inRange) {
        for (Curve &curve : curves)
            curve.exact.reset();
    }

    // Sums beyond what a double holds (p far above 1) are not drawn: the
    // words say what there is to say.
    for (const Curve &curve : curves) {
        for (const auto &[k, value] : curve.values) {
            const double approximate = approximateDouble(value);
            if (!std::isfinite(approximate) || std::fabs(approximate) > 1e300)
                return Drawing(separator).take();
        }
    }

    double kMax = 1.0;
    for (const Curve &curve : curves)
        kMax = std::max(kMax, curve.values.back().first);
    kMax *= kPastTheStop;

    const bool withGaps = applies && inRange;
    const Panel sums = withGaps ? kLinear : kWhole;
    const Scale x {0.0, kMax, sums.left, sums.right};
    drawing.frame(sums, box == ResultBox::Variance ? "Somme parziali" : "Somma parziale");
    drawing.termAxis(sums, x, kMax);
    drawSums(drawing, sums, x, curves);
    if (box == ResultBox::Variance) {
        for (const Curve &curve : curves) {
            // Bottom right, under the levels the sums rise to.
            const double textY = kBottom - 0.6 - (curve.ink == Ink::First ? 1.0 : 0.0);
            drawing.label(sums.right, textY, curve.name, Anchor::End, curve.ink);
        }
    }

    if (withGaps) {
        const Scale xLog {0.0, kMax, kLog.left, kLog.right};
        drawing.frame(kLog, "Quanto manca (log)");
        drawing.termAxis(kLog, xLog, kMax);
        drawGaps(drawing, kLog, xLog, curves);
    } else {
        drawing.label(kWhole.right, kTitleY,
            applies ? "Valore esatto fuori scala: solo la somma"
                    : "Per p = " + formatGeneral(p, separator)
                    + " nessun valore esatto: " + (box == ResultBox::Variance ? "solo le somme" : "solo la somma"),
            Anchor::End, Ink::Note);
    }
    return drawing.take();
}

} // namespace varianza
