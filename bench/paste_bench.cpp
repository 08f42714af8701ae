// What a long text in the entry costs the window's thread: taking a paste,
// drawing the entry, and typing one more character at its end, for texts
// from a thousand characters to ten times QLineEdit's old limit of 32767.
// Each is work the window does between two events, so each must stay well
// under the quarter second in which a window manager expects a ping answered.
//
// The window is the real one, on Qt's offscreen platform unless
// QT_QPA_PLATFORM says otherwise; the clipboard is the program's own.

#include "core/fpenv.h"
#include "ui/app.h"
#include "ui/controls.h"
#include "ui/varianza.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

TForm1 *window = nullptr;

// An entry that parses, p = 0,5, however long.
QString entryOfLength(qsizetype length)
{
    return QString(length - 2, QLatin1Char('0')) + QStringLiteral(",5");
}

void enterPasted(const QString &text)
{
    window->Edit1->clear();
    window->Edit1->setFocus(Qt::OtherFocusReason);
    QGuiApplication::clipboard()->setText(text);
    QCoreApplication::processEvents();
}

// The paste alone: the text goes in, the entry's change hides the results,
// and QLineEdit lays the whole line out.
void BM_PasteIntoEntry(benchmark::State &state)
{
    const QString text = entryOfLength(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        enterPasted(text);
        state.ResumeTiming();
        window->Edit1->paste();
    }
    if (window->Edit1->text().size() != text.size())
        state.SkipWithError("the entry did not take the whole paste");
}

// Drawing the entry with the text in it, as after every change.
void BM_DrawEntry(benchmark::State &state)
{
    enterPasted(entryOfLength(state.range(0)));
    window->Edit1->paste();
    for (auto _ : state)
        window->Edit1->repaint();
}

// One key typed at the end of the text, and the entry drawn again.
void BM_TypeAtTheEnd(benchmark::State &state)
{
    enterPasted(entryOfLength(state.range(0)));
    window->Edit1->paste();
    for (auto _ : state) {
        QTest::keyClick(window->Edit1, Qt::Key_0);
        window->Edit1->repaint();
        state.PauseTiming();
        QTest::keyClick(window->Edit1, Qt::Key_Backspace);
        state.ResumeTiming();
    }
}

void lengths(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Arg(1000)->Arg(32767)->Arg(100000)->Arg(327670)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_PasteIntoEntry)->Apply(lengths);
BENCHMARK(BM_DrawEntry)->Apply(lengths);
BENCHMARK(BM_TypeAtTheEnd)->Apply(lengths);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    varianza::initFloatingPointMode();
    QApplication app(argc, argv);
    varianza::ui::configureApplication();
    TForm1 form(96);
    window = &form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
