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

// The layout, in the picture's unit. The value axes' labels stand left of
// their panels, above the labels of the axis of terms; a panel starts where
// its labels leave room for it, and never further left than its place here.
constexpr double kMargin = 0.3;       // between a text and the picture's edge
constexpr double kTop = 1.7;          // the plots' top edge
constexpr double kBottom = 8.3;       // and bottom edge (the axis of terms)
constexpr double kTickLabelY = 9.3;   // the labels of the axis of terms
constexpr double kAxisTitleY = 10.4;  // and its title
constexpr double kHeight = 11.1;      // the picture's height without notes
constexpr double kTitleY = 0.6;       // the panels' titles
constexpr double kTick = 0.3;         // the length of a tick
constexpr double kLabelGap = 0.25;    // between a tick and its label
constexpr double kPastTheStop = 1.15; // how far the axis of terms runs
constexpr double kPanelWidth = 10.5;
constexpr double kFirstLeft = 4.0;     // the first panel's left edge, at least
constexpr double kBetweenPanels = 5.0; // from one panel to the next, at least
constexpr double kRightRoom = 1.0;     // right of the last panel
constexpr double kNoteLine = 1.0;      // from one line of a note to the next
// The longest number an axis writes out in full: "1000000"; past it, the
// axis writes its numbers as the window writes large ones.
constexpr std::size_t kLongestPlain = 7;

// The advance widths of Liberation Sans, the window's font, in 2048ths of
// its size: Latin-1 from the space to the tilde, then from the no-break
// space to the end.
constexpr std::uint16_t kAdvances[] = {
    569,
    569,
    727,
    1139,
    1139,
    1821,
    1366,
    391,
    682,
    682,
    797,
    1196,
    569,
    682,
    569,
    569,
    1139,
    1139,
    1139,
    1139,
    1139,
    1139,
    1139,
    1139,
    1139,
    1139,
    569,
    569,
    1196,
    1196,
    1196,
    1139,
    2079,
    1366,
    1366,
    1479,
    1479,
    1366,
    1251,
    1593,
    1479,
    569,
    1024,
    1366,
    1139,
    1706,
    1479,
    1593,
    1366,
    1593,
    1479,
    1366,
    1251,
    1479,
    1366,
    1933,
    1366,
    1366,
    1251,
    569,
    569,
    569,
    961,
    1139,
    682,
    1139,
    1139,
    1024,
    1139,
    1139,
    569,
    1139,
    1139,
    455,
    455,
    1024,
    455,
    1706,
    1139,
    1139,
    1139,
    1139,
    682,
    1024,
    569,
    1139,
    1024,
    1479,
    1024,
    1024,
    1024,
    684,
    532,
    684,
    1196,
    569,
    682,
    1139,
    1139,
    1139,
    1139,
    532,
    1139,
    682,
    1509,
    758,
    1139,
    1196,
    682,
    1509,
    1131,
    819,
    1124,
    682,
    682,
    682,
    1180,
    1100,
    682,
    682,
    682,
    748,
    1139,
    1708,
    1708,
    1708,
    1251,
    1366,
    1366,
    1366,
    1366,
    1366,
    1366,
    2048,
    1479,
    1366,
    1366,
    1366,
    1366,
    569,
    569,
    569,
    569,
    1479,
    1479,
    1593,
    1593,
    1593,
    1593,
    1593,
    1196,
    1593,
    1479,
    1479,
    1479,
    1479,
    1366,
    1366,
    1251,
    1139,
    1139,
    1139,
    1139,
    1139,
    1139,
    1821,
    1024,
    1139,
    1139,
    1139,
    1139,
    569,
    569,
    569,
    569,
    1139,
    1139,
    1139,
    1139,
    1139,
    1139,
    1139,
    1124,
    1251,
    1139,
    1139,
    1139,
    1139,
    1024,
    1139,
    1024,
};
// Each width a little wider, for the renderers' rounding to pixels.
constexpr double kWidthAllowance = 1.08;
// Half the height of a line of text: the font's ascent and descent, 2288
// 2048ths of its size, in units.
constexpr double kHalfHeight = 2288.0 / 2048.0 / kPictureLine / 2.0;

struct Panel {
    double left;
    double right;
};

// One series as drawn: its partial values at the terms the trace holds, its
// last term and value, and the closed form it tends to, if it applies.
struct Curve {
    const char *name;
    Ink ink;
    Ink leftInk;                                     // of what it left at its stop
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

// A tick's value: digits times 10^exponent.
struct Tick {
    std::int64_t digits;
    int exponent;
};

// m * 10^n as the window writes a large number: one digit before the
// separator, the rest after it, and the power of ten ("1,5E8"); zero is 0.
std::string scientificText(std::int64_t m, int n, char separator)
{
    if (m == 0)
        return "0";
    while (m % 10 == 0) {
        m /= 10;
        ++n;
    }
    int digits = 0;
    for (std::int64_t rest = m < 0 ? -m : m; rest != 0; rest /= 10)
        ++digits;
    return decimalText(m, 1 - digits, separator) + "E" + std::to_string(n + digits - 1);
}

// The labels of an axis's ticks, all in one notation: each as the window
// writes it, unless one of them would be long or is in E notation already;
// then each as the window writes a large number.
std::vector<std::string> axisTexts(const std::vector<Tick> &ticks, char separator)
{
    std::vector<std::string> texts;
    bool plain = true;
    for (const Tick &tick : ticks) {
        texts.push_back(decimalText(tick.digits, tick.exponent, separator));
        if (texts.back().size() > kLongestPlain || texts.back().find('E') != std::string::npos)
            plain = false;
    }
    if (!plain) {
        for (std::size_t i = 0; i < ticks.size(); ++i)
            texts[i] = scientificText(ticks[i].digits, ticks[i].exponent, separator);
    }
    return texts;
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
std::pair<std::int64_t, int> niceStep(double range, double count)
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

bool clearOf(const LabelBox &a, const LabelBox &b)
{
    return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

// The words of a text in lines no wider than `width`.
std::vector<std::string> wrapped(const std::string &text, double width)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        const std::string longer = line.empty() ? word : line + ' ' + word;
        if (!line.empty() && labelWidth(longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        start = end + 1;
    }
    lines.push_back(line);
    return lines;
}

class Drawing {
public:
    explicit Drawing(char separator)
        : m_separator(separator)
    {
        m_picture.width = 0.0;
        m_picture.height = 0.0;
    }

    void line(std::vector<PicturePoint> points, Ink ink) { m_picture.lines.push_back({std::move(points), ink}); }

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

    // The axis of terms: ticks at nice values of k from 0 to kMax, as many
    // as leave their labels apart.
    void termAxis(const Panel &panel, const Scale &x, double kMax)
    {
        for (const double count : {4.0, 3.0, 2.0, 1.0, 0.5}) {
            const auto [m, n] = niceStep(kMax, count);
            const double step = static_cast<double>(m) * std::pow(10.0, n);
            std::vector<Tick> ticks;
            for (std::int64_t i = 0; static_cast<double>(i) * step <= kMax; ++i)
                ticks.push_back({i * m, n});
            const std::vector<std::string> texts = axisTexts(ticks, m_separator);
            std::vector<PictureLabel> labels;
            bool apart = true;
            for (std::size_t i = 0; i < ticks.size(); ++i) {
                labels.push_back(
                    {{x(static_cast<double>(i) * step), kTickLabelY}, texts[i], Anchor::Middle, Ink::Axis});
                LabelBox box = labelBox(labels.back());
                box.left -= 2 * kMargin; // a space between two numbers
                if (i > 0 && !clearOf(labelBox(labels[i - 1]), box))
                    apart = false;
            }
            if (!apart && count > 0.5)
                continue;
            for (const PictureLabel &tickLabel : labels) {
                line({{tickLabel.at.x, kBottom}, {tickLabel.at.x, kBottom + kTick}}, Ink::Axis);
                m_picture.labels.push_back(tickLabel);
            }
            break;
        }
        label((panel.left + panel.right) / 2, kAxisTitleY, "termini k", Anchor::Middle);
    }

    // Ticks on a vertical axis with their labels to its left.
    void valueTicks(const Panel &panel, const std::vector<double> &ys, const std::vector<std::string> &texts)
    {
        for (std::size_t i = 0; i < ys.size(); ++i) {
            line({{panel.left - kTick, ys[i]}, {panel.left, ys[i]}}, Ink::Axis);
            label(panel.left - kTick - kLabelGap, ys[i], texts[i], Anchor::End);
        }
    }

    // A note on the whole picture: on the titles' line, right of the title,
    // where it fits there; otherwise in lines of its own under everything.
    void note(const std::string &text, double titleRight)
    {
        const double right = m_picture.width - kMargin;
        if (labelWidth(text) <= right - titleRight - 2 * kMargin) {
            label(right, kTitleY, text, Anchor::End, Ink::Note);
            return;
        }
        for (const std::string &words : wrapped(text, right - kMargin)) {
            label(kMargin, m_picture.height + kNoteLine / 2, words, Anchor::Start, Ink::Note);
            m_picture.height += kNoteLine;
        }
        m_picture.height += kMargin;
    }

    // The picture's size: at least the given one, and wide enough for
    // every label drawn so far to stand inside it.
    void setSize(double width, double height)
    {
        for (const PictureLabel &drawn : m_picture.labels)
            width = std::max(width, labelBox(drawn).right + kMargin);
        m_picture.width = width;
        m_picture.height = height;
    }
    char separator() const { return m_separator; }
    Picture take() { return std::move(m_picture); }

private:
    char m_separator;
    Picture m_picture;
};

// The linear panel's scale and tick labels: from zero or the lowest value to
// the highest, ticks at nice values.
struct SumsAxis {
    Scale y;
    std::vector<double> ys;
    std::vector<std::string> texts;
};

SumsAxis sumsAxis(const std::vector<Curve> &curves, char separator)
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
    SumsAxis axis {{first * step, last * step, kBottom, kTop}, {}, {}};
    std::vector<Tick> ticks;
    for (double i = first; i <= last; ++i) {
        axis.ys.push_back(axis.y(i * step));
        ticks.push_back({static_cast<std::int64_t>(i) * m, n});
    }
    axis.texts = axisTexts(ticks, separator);
    return axis;
}

// The linear panel: the partial sums and the closed forms' levels.
void drawSums(
    Drawing &drawing, const Panel &panel, const Scale &x, const SumsAxis &axis, const std::vector<Curve> &curves)
{
    drawing.valueTicks(panel, axis.ys, axis.texts);
    // The first curve last, on top where the two meet (p = 1).
    for (auto curve = curves.rbegin(); curve != curves.rend(); ++curve) {
        if (curve->exact) {
            const double level = axis.y(approximateDouble(*curve->exact));
            drawing.line({{panel.left, level}, {panel.right, level}}, Ink::Exact);
        }
        std::vector<PicturePoint> points;
        for (const auto &[k, value] : curve->values)
            points.push_back({x(k), axis.y(approximateDouble(value))});
        drawing.line(points, curve->ink);
    }
}

// What each partial sum lacks of its closed form, on a logarithmic scale.
struct Gaps {
    const Curve *curve;
    std::vector<std::pair<double, double>> points; // k, log10 of the gap
    Extended last;
};

struct GapsAxis {
    std::vector<Gaps> all;
    Scale y;
    std::vector<double> ys;
    std::vector<std::string> texts;
};

GapsAxis gapsAxis(const std::vector<Curve> &curves, char separator)
{
    GapsAxis axis {{}, {}, {}, {}};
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
        axis.all.push_back(std::move(gaps));
    }
    if (!(high >= low)) {
        low = -1.0;
        high = 0.0;
    }
    // A tick every 1, 2, 5, 10, 20... decades, six at most, at the
    // decades that are multiples of it.
    int every = 1;
    for (int scale = 1; (std::ceil(high / every) - std::floor(low / every)) > 5; scale *= 10) {
        for (const int m : {1, 2, 5}) {
            every = m * scale;
            if (std::ceil(high / every) - std::floor(low / every) <= 5)
                break;
        }
    }
    const double bottom = std::floor(low / every) * every;
    const double top = std::max(std::ceil(high / every) * every, bottom + every);
    axis.y = {bottom, top, kBottom, kTop};
    std::vector<Tick> ticks;
    for (double decade = top; decade >= bottom; decade -= every) {
        axis.ys.push_back(axis.y(decade));
        ticks.push_back({1, static_cast<int>(decade)});
    }
    axis.texts = axisTexts(ticks, separator);
    return axis;
}

// The logarithmic panel: what each partial sum lacks of its closed form.
void drawGaps(Drawing &drawing, const Panel &panel, const Scale &x, const GapsAxis &axis)
{
    drawing.valueTicks(panel, axis.ys, axis.texts);
    for (const Gaps &gaps : axis.all) {
        std::vector<PicturePoint> points;
        for (const auto &[k, gap] : gaps.points)
            points.push_back({x(k), axis.y(gap)});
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
            drawing.line({{stopX, level}, {panel.right, level}}, gaps.curve->leftInk);
            text = "manca " + shortText(gaps.last, drawing.separator());
        }
        // Top right, above the falling lines; in the curve's colour, which
        // the legend of the sums names.
        const double textY = kTop + 0.6 + 1.0 * static_cast<double>(&gaps - axis.all.data());
        drawing.label(panel.right, textY, text, Anchor::End, gaps.curve->ink);
    }
}

Curve curveOf(const char *name, Ink ink, Ink leftInk, const RunningSums &sums, bool first, Extended p, bool squared)
{
    Curve curve {name, ink, leftInk, {}, std::nullopt};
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

// Where a panel must start for the widest of its value labels to stand
// left of it, inside the picture or clear of the panel before it.
double leftFor(const std::vector<std::string> &texts, double from, double atLeast)
{
    double widest = 0.0;
    for (const std::string &text : texts)
        widest = std::max(widest, labelWidth(text));
    return std::max(atLeast, from + kMargin + widest + kLabelGap + kTick);
}

} // namespace

const InkLook &inkLook(Ink ink)
{
    static_assert(std::size(kInkLooks) == static_cast<std::size_t>(Ink::Note) + 1, "one look for each ink");
    return kInkLooks[static_cast<std::size_t>(ink)];
}

double labelWidth(const std::string &text)
{
    double advance = 0.0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        std::uint16_t width = kAdvances[16]; // a digit's, for what has no glyph
        if (byte >= 0x20 && byte < 0x7F)
            width = kAdvances[byte - 0x20];
        else if (byte >= 0xA0)
            width = kAdvances[byte - 0xA0 + 0x7F - 0x20];
        advance += width;
    }
    return advance / 2048.0 / kPictureLine * kWidthAllowance;
}

LabelBox labelBox(const PictureLabel &label)
{
    const double width = labelWidth(label.text);
    double left = label.at.x;
    if (label.anchor == Anchor::Middle)
        left -= width / 2;
    else if (label.anchor == Anchor::End)
        left -= width;
    return {left, label.at.y - kHalfHeight, left + width, label.at.y + kHalfHeight};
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
        curves.push_back(curveOf("M(X)", Ink::First, Ink::FirstLeft, results.sums, true, p, false));
        break;
    case ResultBox::MeanX2:
    case ResultBox::Variance:
        curves.push_back(curveOf("M(X^2)", Ink::First, Ink::FirstLeft, results.sums, false, p, false));
        break;
    }
    if (box == ResultBox::Variance)
        curves.push_back(curveOf("M(X)\xB2", Ink::Second, Ink::SecondLeft, results.sums, true, p, true));

    // The closed forms, as the press checks its own steps: the flags
    // cleared, the values computed, then the flags read.
    clearFpFlags();
    for (Curve &curve : curves) {
        curve.exact = curve.ink == Ink::Second ? one / (p * p)
            : box == ResultBox::MeanX          ? one / p
                                               : (two - p) / (p * p);
        settle(*curve.exact);
    }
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
    const SumsAxis sumsScale = sumsAxis(curves, separator);
    const double sumsLeft = leftFor(sumsScale.texts, 0.0, kFirstLeft);
    const Panel sums {sumsLeft, sumsLeft + (withGaps ? kPanelWidth : 2 * kPanelWidth + kBetweenPanels)};
    double right = sums.right;

    const Scale x {0.0, kMax, sums.left, sums.right};
    drawing.frame(sums, box == ResultBox::Variance ? "Somme parziali" : "Somma parziale");
    drawing.termAxis(sums, x, kMax);
    drawSums(drawing, sums, x, sumsScale, curves);
    if (box == ResultBox::Variance) {
        for (const Curve &curve : curves) {
            // Bottom right, under the levels the sums rise to.
            const double textY = kBottom - 0.6 - (curve.ink == Ink::First ? 1.0 : 0.0);
            drawing.label(sums.right, textY, curve.name, Anchor::End, curve.ink);
        }
    }

    if (withGaps) {
        const GapsAxis gapsScale = gapsAxis(curves, separator);
        const double gapsLeft = leftFor(gapsScale.texts, sums.right, sums.right + kBetweenPanels);
        const Panel gaps {gapsLeft, gapsLeft + kPanelWidth};
        const Scale xLog {0.0, kMax, gaps.left, gaps.right};
        drawing.frame(gaps, "Quanto manca (log)");
        drawing.termAxis(gaps, xLog, kMax);
        drawGaps(drawing, gaps, xLog, gapsScale);
        right = gaps.right;
    }
    drawing.setSize(right + kRightRoom, kHeight);
    if (!withGaps) {
        const std::string title = box == ResultBox::Variance ? "Somme parziali" : "Somma parziale";
        drawing.note(applies ? "Valore esatto fuori scala: solo la somma"
                             : "Per p = " + formatGeneral(p, separator)
                    + " nessun valore esatto: " + (box == ResultBox::Variance ? "solo le somme" : "solo la somma"),
            sums.left + labelWidth(title));
    }
    return drawing.take();
}

} // namespace varianza
