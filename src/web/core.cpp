// The press as the page's worker runs it: the same calculation the window
// runs, handed the entry's Latin-1 bytes and the decimal separator, with a
// window that passes each of its operations on to the page at once, in the
// order the calculation makes them. The page applies them to its controls,
// so a replacement of the entry shows before a long sum ends.

#include "core/calculation.h"
#include "core/errors.h"
#include "core/fpenv.h"
#include "core/numtext.h"
#include "core/picture.h"
#include "web/operation.h"
#include "web/picturesvg.h"

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace {

using varianza::web::Operation;

// Hands one operation to the worker's script (worker.js), which posts it to
// the page. The body is JavaScript, which clang-format would not keep.
// clang-format off
EM_JS(void, varianza_window_operation, (int operation, int box, const char *text, std::size_t length), {
    postWindowOperation(operation, box, HEAPU8.slice(text, text + length));
});

// Tells the worker's script how far the press has come (a few hundred times
// a press, from inside the sum), which passes it on to the page.
EM_JS(void, varianza_progress, (int termsSummed, double termsExpected), {
    postPressProgress(termsSummed, termsExpected);
});
// clang-format on

void send(Operation operation, int box, std::string_view text)
{
    varianza_window_operation(static_cast<int>(operation), box, text.data(), text.size());
}

class PageWindow : public varianza::CalculationWindow {
public:
    explicit PageWindow(std::string entry)
        : m_entry(std::move(entry))
    {
    }

    std::string entryText() const override { return m_entry; }
    void setEntryText(std::string_view text) override
    {
        if (text == m_entry)
            return;
        m_entry = text;
        send(Operation::EntryText, 0, text);
    }
    void setResultVisible(varianza::ResultBox box, bool visible) override
    {
        send(Operation::ResultShown, static_cast<int>(box), visible ? "1" : "0");
    }
    void setResultText(varianza::ResultBox box, std::string_view text) override
    {
        send(Operation::ResultText, static_cast<int>(box), text);
    }
    void setResultExplanation(varianza::ResultBox box, std::string_view text) override
    {
        send(Operation::ResultExplanation, static_cast<int>(box), text);
    }
    void setResultPicture(varianza::ResultBox box, const varianza::Picture &picture) override
    {
        send(Operation::ResultPicture, static_cast<int>(box), varianza::web::pictureSvg(picture));
    }

private:
    std::string m_entry;
};

} // namespace

extern "C" {

// One press of "Calcola" for an entry of `length` Latin-1 bytes. Every error
// the window's guard would show is sent as the error box's text; the silent
// one sends nothing.
EMSCRIPTEN_KEEPALIVE void varianza_press(const char *entry, std::size_t length, char separator)
{
    try {
        varianza::initFloatingPointMode();
        PageWindow window(std::string(entry, length));
        varianza::calculate(window, separator,
            [](std::int32_t termsSummed, double termsExpected) { varianza_progress(termsSummed, termsExpected); });
    } catch (...) {
        if (const auto message = varianza::errorBoxText(std::current_exception()))
            send(Operation::Error, 0, *message);
    }
}

// Whether a character may be the decimal separator: the desktop's rule.
EMSCRIPTEN_KEEPALIVE int varianza_separator_is_usable(int candidate)
{
    return varianza::separatorIsUsable(static_cast<char>(candidate)) ? 1 : 0;
}

} // extern "C"
