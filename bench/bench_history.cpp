// The history page over 100,000 incidents: one keystroke in the search (filter and group, then the
// page's whole update), a megabyte pasted into the search and the keys typed after it, a key typed
// into a note while the rows in view hold long emoji notes, opening the page up to its first
// painted frame, and painting one scrolled frame of the list. Each prints the raw SQLite floor
// beside its figure: a bare insert + commit (what a log costs at least) and a bare read of every
// row (what opening costs at least).
#include "BenchMain.h"
#include "BenchSupport.h"
#include "LargeModel.h"
#include "ProgramWindow.h"
#include "app/AppModel.h"
#include "features/history/EventDetailView.h"
#include "features/history/HistoryDays.h"
#include "features/history/HistoryFilter.h"
#include "features/history/HistoryList.h"
#include "features/history/HistoryView.h"
#include "features/history/NoteEditor.h"
#include "models/Prefs.h"
#include "models/Store.h"
#include "ui/EmptyHint.h"
#include "ui/GXTextField.h"
#include "ui/LineEditor.h"
#include "ui/PageHeader.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const QTimeZone &zone = LargeModel::zone;

// The large model, with notes to search, and the page in a window.
struct Fixture : LargeModel
{
    std::unique_ptr<QWidget> window;
    HistoryView *page = nullptr;
    double readAllMs = 0;

    Fixture() : LargeModel(true)
    {
        readAllMs = BenchFloor::measureReadAllMs(storePath());
        window = std::make_unique<QWidget>();
        window->resize(1066, 700);
        page = open(window.get());
        window->show();
        settle();
    }

    HistoryView *open(QWidget *parent)
    {
        auto *view = new HistoryView(*model, parent);
        view->setGeometry(parent->rect());
        return view;
    }

    // Sends one key press and its release to whatever widget has the keyboard (else to the window),
    // then lets the page refresh and paint as a turn of the event loop would, its list worked out.
    void key(int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
        settle();
    }

    // The page's list worked out (elsewhere, over this many incidents) and drawn.
    void settle() const
    {
        settleEvents();
        runUntil([this] { return !page->isWorking(); }, 30'000);
        settleEvents();
    }

    // A bare insert + commit (what a log costs at least) and a bare read of every row (what opening
    // costs at least).
    void addFloor(benchmark::State &state) const
    {
        BenchFloor::reportInsertCommit(state);
        state.counters["read_all_floor_ms"] = readAllMs;
    }
};

// Made on first use and destroyed before the application object, which its widgets need. One of
// the two at a time: the bare page over 100,000 incidents, or the program of one size below.
std::unique_ptr<Fixture> g_fixture;

Fixture &fixture()
{
    if (!g_fixture) {
        KeptProgram::release();
        g_fixture = std::make_unique<Fixture>();
    }
    return *g_fixture;
}

// The rules alone: filter and group every incident for a search text.
void BM_HistoryFilterAndGroup(benchmark::State &state)
{
    Fixture &f = fixture();
    const HistoryEvents events = f.model->allEvents().toList();
    const QList<Trigger> triggers = f.model->allTriggers();
    const Calendar calendar(zone);
    const QString searches[] = {QStringLiteral("s"), QStringLiteral("sl"), QStringLiteral("sla")};
    int i = 0;
    for (auto _ : state) {
        const QList<qsizetype> passed =
            HistoryFilter::filter(spanOf(events), triggers, HistoryFilter::all, searches[i++ % 3]);
        benchmark::DoNotOptimize(HistoryDays::group(spanOf(events), passed, calendar));
    }
    f.addFloor(state);
}
BENCHMARK(BM_HistoryFilterAndGroup)->Unit(benchmark::kMillisecond);

// A search across two fields (a blank in the text) builds every haystack.
void BM_HistoryFilterAndGroupAcrossFields(benchmark::State &state)
{
    Fixture &f = fixture();
    const HistoryEvents events = f.model->allEvents().toList();
    const QList<Trigger> triggers = f.model->allTriggers();
    const Calendar calendar(zone);
    for (auto _ : state) {
        const QList<qsizetype> passed =
            HistoryFilter::filter(spanOf(events), triggers, HistoryFilter::all, QStringLiteral("slack b"));
        benchmark::DoNotOptimize(HistoryDays::group(spanOf(events), passed, calendar));
    }
    f.addFloor(state);
}
BENCHMARK(BM_HistoryFilterAndGroupAcrossFields)->Unit(benchmark::kMillisecond);

// One keystroke on the page: filter, group, lay the list out and update the editor.
void BM_HistorySearchKeystroke(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString searches[] = {QStringLiteral("s"), QStringLiteral("sl"), QStringLiteral("sla")};
    int i = 0;
    for (auto _ : state) {
        f.page->setSearch(searches[i++ % 3]);
        f.settle();
    }
    f.page->setSearch(QString());
    f.settle();
    f.addFloor(state);
}
BENCHMARK(BM_HistorySearchKeystroke)->Unit(benchmark::kMillisecond);

// A megabyte of words, as a pasted log would be.
QString megabyteOfWords()
{
    const QString words = QStringLiteral("the vorping simulator crashed again and took the build with it ");
    QString text;
    text.reserve(1'000'000 + words.size());
    while (text.size() < 1'000'000)
        text += words;
    return text;
}

// The search field with the keyboard and the megabyte on the clipboard.
void focusSearchWithMegabyteOnClipboard(Fixture &f)
{
    QApplication::clipboard()->setText(megabyteOfWords());
    f.page->searchField()->setFocus(Qt::MouseFocusReason);
    settleEvents();
}

void clearSearch(Fixture &f)
{
    f.page->searchField()->setText(QString());
    f.page->searchField()->clearFocus();
    f.settle();
}

// Ctrl+V of a megabyte into the empty search field: the field takes it, the page filters by it
// and paints.
void BM_HistorySearchPasteMegabyte(benchmark::State &state)
{
    Fixture &f = fixture();
    focusSearchWithMegabyteOnClipboard(f);
    for (auto _ : state) {
        state.PauseTiming();
        f.page->searchField()->setText(QString());
        f.settle();
        state.ResumeTiming();
        f.key(Qt::Key_V, {}, Qt::ControlModifier);
    }
    if (f.page->search().size() < 1'000'000)
        state.SkipWithError("the paste did not reach the search");
    clearSearch(f);
    f.addFloor(state);
}
BENCHMARK(BM_HistorySearchPasteMegabyte)->Unit(benchmark::kMillisecond);

enum class SearchKey
{
    homeEnd, // Home and End in turn: the cursor crosses the whole megabyte every time
    left,
    letter, // a letter and Backspace in turn: the search changes every time
};

// One key in the search field while it holds the pasted megabyte, up to the painted frame.
void BM_HistorySearchKeyAfterMegabytePaste(benchmark::State &state, SearchKey which)
{
    Fixture &f = fixture();
    focusSearchWithMegabyteOnClipboard(f);
    f.key(Qt::Key_V, {}, Qt::ControlModifier);
    bool flip = false;
    for (auto _ : state) {
        switch (which) {
        case SearchKey::homeEnd:
            f.key(flip ? Qt::Key_End : Qt::Key_Home);
            break;
        case SearchKey::left:
            f.key(Qt::Key_Left);
            break;
        case SearchKey::letter:
            if (flip)
                f.key(Qt::Key_Backspace);
            else
                f.key(Qt::Key_Q, QStringLiteral("q"));
            break;
        }
        flip = !flip;
    }
    if (f.page->search().size() < 1'000'000)
        state.SkipWithError("the paste did not reach the search");
    clearSearch(f);
    f.addFloor(state);
}
BENCHMARK_CAPTURE(BM_HistorySearchKeyAfterMegabytePaste, home_end, SearchKey::homeEnd)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HistorySearchKeyAfterMegabytePaste, left, SearchKey::left)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HistorySearchKeyAfterMegabytePaste, letter, SearchKey::letter)
    ->Unit(benchmark::kMillisecond);

// `count` colour emoji, a few dozen different ones in turn.
QString emojiNote(int count)
{
    static const char32_t pool[] = {0x1F921, 0x1F4A2, 0x1F9E8, 0x1F643, 0x1FAE0, 0x1F412, 0x1F3AB, 0x1F4DE,
                                    0x1F4CA, 0x1F9FE, 0x1F4B8, 0x1F6A8, 0x1F9EF, 0x1FAB3, 0x1F40C, 0x1F300,
                                    0x1F92F, 0x1F624, 0x1F972, 0x1F480, 0x1F644, 0x1FAE1, 0x1F9E0, 0x1F50C};
    QString note;
    note.reserve(count * 2);
    for (int i = 0; i < count; ++i)
        note += QString::fromUcs4(&pool[i % std::size(pool)], 1);
    return note;
}

// Gives the `rows` incidents after the two newest `emoji` colour emoji each as their notes (none:
// their plain short notes stay) and puts the list at its top, the two newest and the rows with
// the long notes in view; puts the notes back when done.
class LongNotesInView
{
public:
    LongNotesInView(Fixture &f, int emoji, int rows = 8) : m_f(f)
    {
        Store &store = f.model->store();
        const EventSnapshot events = store.events();
        for (qsizetype i = events.size() - 2 - rows; i < events.size() - 2; ++i) {
            VorpEvent row = events.at(i);
            m_restore.append(row);
            if (emoji > 0) {
                row.note = emojiNote(emoji);
                store.update(row);
            }
        }
        store.save();
        newest = events.at(events.size() - 1).id;
        second = events.at(events.size() - 2).id;
        f.settle();
        f.page->list()->verticalScrollBar()->setValue(0);
        settleEvents();
    }
    ~LongNotesInView()
    {
        m_f.page->clearSelection();
        for (const VorpEvent &row : m_restore)
            m_f.model->store().update(row);
        m_f.model->store().save();
        m_f.settle();
    }

    qint64 newest = 0;
    qint64 second = 0;

private:
    Fixture &m_f;
    QList<VorpEvent> m_restore;
};

// A key typed into the note of the newest incident while eight rows in view hold `emoji` colour
// emoji each (none: their plain short notes): the record follows the key, the page refreshes over
// every incident, and the list and the editor paint.
void BM_HistoryNoteKeyBesideLongNotes(benchmark::State &state, int emoji)
{
    Fixture &f = fixture();
    const LongNotesInView rows(f, emoji);
    f.page->clickRow(rows.newest);
    settleEvents();
    QPlainTextEdit *note = f.page->detail()->noteEditor()->field();
    note->setFocus(Qt::MouseFocusReason);
    note->moveCursor(QTextCursor::End);
    settleEvents();

    PaintCounter paints;
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            f.key(Qt::Key_Backspace);
        else
            f.key(Qt::Key_Q, QStringLiteral("q"));
        typed = !typed;
    }
    paints.report(state);
    if (typed)
        f.key(Qt::Key_Backspace);
    note->clearFocus();
    settleEvents();
    f.addFloor(state);
}
BENCHMARK_CAPTURE(BM_HistoryNoteKeyBesideLongNotes, plain_rows, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HistoryNoteKeyBesideLongNotes, emoji_40, 40)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HistoryNoteKeyBesideLongNotes, emoji_32756, 32756)->Unit(benchmark::kMillisecond);

// Down and Up in turn between the two newest rows while eight rows in view hold `emoji` colour
// emoji each: the selection moves, the editor of the newly selected incident is built, and the
// page paints.
void BM_HistoryStepBesideLongNotes(benchmark::State &state, int emoji)
{
    Fixture &f = fixture();
    const LongNotesInView rows(f, emoji);
    f.page->clickRow(rows.newest);
    settleEvents();
    PaintCounter paints;
    bool down = true;
    for (auto _ : state) {
        f.key(down ? Qt::Key_Down : Qt::Key_Up);
        down = !down;
    }
    paints.report(state);
    if (f.page->selection() != rows.newest && f.page->selection() != rows.second)
        state.SkipWithError("the keys did not move the selection");
    f.addFloor(state);
}
BENCHMARK_CAPTURE(BM_HistoryStepBesideLongNotes, plain_rows, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HistoryStepBesideLongNotes, emoji_32756, 32756)->Unit(benchmark::kMillisecond);

// One wheel step of the list painted on screen (a frame of a keyboard step's scroll too), while
// every row in view holds `emoji` colour emoji.
void BM_HistoryPaintScrolledFrameOfLongNotes(benchmark::State &state, int emoji)
{
    Fixture &f = fixture();
    const LongNotesInView rows(f, emoji, 40);
    HistoryList *list = f.page->list();
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(200);
    int step = 60;
    PaintCounter paints;
    for (auto _ : state) {
        bar->setValue(bar->value() + step);
        step = -step;
        list->viewport()->repaint();
    }
    paints.report(state);
    f.addFloor(state);
}
BENCHMARK_CAPTURE(BM_HistoryPaintScrolledFrameOfLongNotes, emoji_32756, 32756)->Unit(benchmark::kMillisecond);

// Opening the page: build it over every incident, lay it out and paint the first frame.
void BM_HistoryOpenFirstFrame(benchmark::State &state)
{
    Fixture &f = fixture();
    QWidget host;
    host.resize(1066, 700);
    QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        HistoryView *view = f.open(&host);
        runUntil([view] { return !view->isWorking(); }, 30'000);
        QPainter p(&image);
        view->render(&p);
        p.end();
        state.PauseTiming();
        delete view;
        state.ResumeTiming();
    }
    f.addFloor(state);
}
BENCHMARK(BM_HistoryOpenFirstFrame)->Unit(benchmark::kMillisecond);

// Scrolling: move the list by a wheel step and paint the list's new frame.
void BM_HistoryPaintScrolledFrame(benchmark::State &state)
{
    Fixture &f = fixture();
    HistoryList *list = f.page->list();
    QWidget *viewport = list->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    for (auto _ : state) {
        bar->setValue(bar->value() + 60);
        QPainter p(&image);
        viewport->render(&p);
    }
    f.addFloor(state);
}
BENCHMARK(BM_HistoryPaintScrolledFrame)->Unit(benchmark::kMillisecond);

// The program as the user runs it (offscreen, on a 1920 x 1080 screen, with the tray item and
// the toast), the dashboard open on the history page over `count` incidents with notes to search;
// kept while the benchmarks of one size run, so that a store is loaded once.
ProgramWindow &program(int count)
{
    g_fixture.reset();
    return KeptProgram::of(count, {QStringLiteral("--tab=history")});
}

HistoryView *historyPage(const ProgramWindow &p)
{
    return p.window() ? p.window()->findChild<HistoryView *>() : nullptr;
}

void settlePage(HistoryView *page)
{
    settleEvents();
    runUntil([page] { return !page->isWorking(); }, 30'000);
    settleEvents();
}

// The moment the list, or the hint that stands for it, is first drawn with the page's result for
// `search` in hand.
class ResultWatch : public QObject
{
public:
    ResultWatch(HistoryView *page, QString search) : m_page(page), m_search(std::move(search))
    {
        qApp->installEventFilter(this);
    }
    ~ResultWatch() override { qApp->removeEventFilter(this); }
    bool isDrawn() const { return m_drawn.has_value(); }
    std::chrono::steady_clock::time_point drawn() const { return *m_drawn; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // With no incidents the hint stays as it is: the field showing the last key is the result.
        QObject *shows = m_page->showsEmptyHint() ? static_cast<QObject *>(m_page->emptyHint())
                                                  : m_page->list()->viewport();
        const bool unchanged = m_page->header()->eyebrow().startsWith(QLatin1String("0 "));
        if (!m_drawn && event->type() == QEvent::Paint &&
            (watched == shows || (unchanged && watched == m_page->searchField()->lineEdit())) &&
            m_page->search() == m_search && !m_page->isWorking())
            m_drawn = std::chrono::steady_clock::now();
        return QObject::eventFilter(watched, event);
    }

private:
    HistoryView *m_page;
    QString m_search;
    std::optional<std::chrono::steady_clock::time_point> m_drawn;
};

// A word typed into the search as a person types it, a key every 100 ms, on the page of the real
// window: the time column is the wait from the last key until the whole word's result is drawn;
// `longest_ms` the longest a call posted to the main thread waited while the keys went in and the
// result came (the median over the iterations, `longest_max_ms` the worst), `key_cpu_ms` the main
// thread's CPU time per key (the result's drawing included). The floor is the same at no
// incidents.
void BM_HistorySearchWord(benchmark::State &state)
{
    ProgramWindow &p = program(int(state.range(0)));
    HistoryView *page = historyPage(p);
    if (!page) {
        state.SkipWithError("the history page did not open");
        return;
    }
    LineEditor *field = page->searchField()->lineEdit();
    const QString word = QStringLiteral("standup");
    std::vector<double> longest;
    double cpuMs = 0;
    for (auto _ : state) {
        page->setSearch(QString());
        field->setFocus(Qt::MouseFocusReason);
        settlePage(page);

        const ResultWatch result(page, word);
        AnswerProbe answers;
        const double cpuBefore = threadCpuMs();
        auto lastKey = std::chrono::steady_clock::now();
        for (const QChar c : word) {
            runUntil([] { return false; }, c == word.front() ? 0 : 100);
            lastKey = std::chrono::steady_clock::now();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.toUpper().unicode() - 'A'), Qt::NoModifier, c);
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, c);
            QApplication::sendEvent(field, &release);
        }
        const bool drawn = runUntil([&] { return result.isDrawn(); }, 30'000);
        settleEvents();
        cpuMs += threadCpuMs() - cpuBefore;
        longest.push_back(answers.stop());
        if (!drawn || page->search() != word) {
            state.SkipWithError("the word's result was not drawn");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(result.drawn() - lastKey).count());
    }
    page->setSearch(QString());
    settlePage(page);
    state.counters["longest_ms"] = BenchFloor::median(longest);
    state.counters["longest_max_ms"] =
        longest.empty() ? 0 : *std::max_element(longest.begin(), longest.end());
    state.counters["key_cpu_ms"] =
        cpuMs / double(std::max<qint64>(1, state.iterations())) / double(word.size());
}
BENCHMARK(BM_HistorySearchWord)->Apply(BenchFloor::overStoreSizes)->Iterations(5);

// One incident logged (from the shortcut, so the toast shows too) while the history page is open
// on the real window: the time column is the main thread's CPU time from the log up to the frame
// that lists the new incident, its follow-ups included; `longest_ms` the longest a call posted to
// the main thread waited meanwhile, `first_frame_ms` the wall time to that frame. Beside them the
// floor, `floor_ms` (a bare insert + commit, which the log's save does with its sync).
void BM_HistoryLogWithPageOpen(benchmark::State &state)
{
    ProgramWindow &p = program(int(state.range(0)));
    HistoryView *page = historyPage(p);
    if (!page) {
        state.SkipWithError("the history page did not open");
        return;
    }
    page->setSearch(QString());
    settlePage(page);
    std::vector<double> longest;
    double cpuMs = 0, firstMs = 0;
    for (auto _ : state) {
        AnswerProbe answers;
        const double cpuBefore = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        p.model->logFromShortcut();
        const qint64 logged = p.model->allEvents().last().id;
        PaintCounter painted;
        const bool listed = runUntil(
            [&] { return !page->isWorking() && page->list()->idAtRow(0) == logged && painted.paints > 0; });
        firstMs += BenchFloor::elapsedMs(start);
        // The follow-ups queued behind the log (the achievements, the record) run as well.
        settleEvents();
        const double cpu = threadCpuMs() - cpuBefore;
        cpuMs += cpu;
        longest.push_back(answers.stop());
        state.SetIterationTime(cpu / 1000.0);
        if (!listed) {
            state.SkipWithError("the new incident was not listed");
            break;
        }
        // The toast goes before the next log, as it would between two presses.
        runUntil([] { return false; }, 50);
    }
    state.counters["longest_ms"] = BenchFloor::median(longest);
    state.counters["longest_max_ms"] =
        longest.empty() ? 0 : *std::max_element(longest.begin(), longest.end());
    state.counters["first_frame_ms"] = firstMs / double(std::max<qint64>(1, state.iterations()));
    BenchFloor::reportInsertCommit(state, cpuMs);
}
BENCHMARK(BM_HistoryLogWithPageOpen)->Apply(BenchFloor::overStoreSizes)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    useOffscreenScreen(QSize(1920, 1080));
    return runBenches(argc, argv, BenchApp::widgets, {.after = [] {
                          g_fixture.reset();
                          KeptProgram::release();
                      }});
}
