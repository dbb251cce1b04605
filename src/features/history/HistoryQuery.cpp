#include "features/history/HistoryQuery.h"

#include "features/history/IncidentText.h"
#include "models/Calendar.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimeZone>

qreal HistoryRowHeights::of(const VorpEvent &event) const
{
    return IncidentText::hasNoteLine(event.note) ? withNote : plain;
}

namespace HistoryQuery {

std::optional<HistoryContent> run(const HistoryRequest &request, const std::atomic_bool *cancelled)
{
    const EventSnapshot &events = request.events;
    const auto given = [cancelled] { return cancelled && cancelled->load(std::memory_order_relaxed); };
    HistoryContent content;
    content.filtered = HistoryFilter::filter(events, request.triggers, request.filter, request.search,
                                             request.within ? &*request.within : nullptr, cancelled);
    if (given())
        return std::nullopt;
    const Calendar calendar(request.zone.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(request.zone));
    content.groups = HistoryDays::group(events, content.filtered, calendar, cancelled);
    if (given())
        return std::nullopt;
    // The layout visits the rows in the order of the groups, newest first: short steps back.
    auto at = events.end();
    content.layout =
        HistoryListLayout(content.groups, events.size(), request.heights.header, [&](qsizetype event) {
            at -= (at - events.begin()) - event;
            return request.heights.of(*at);
        });
    return content;
}

} // namespace HistoryQuery

struct HistoryQueryRunner::Job
{
    std::atomic_bool cancelled{false};
    QPointer<HistoryQueryRunner> runner; // read on the main thread only
};

HistoryQueryRunner::HistoryQueryRunner(QObject *parent) : QObject(parent)
{
}

HistoryQueryRunner::~HistoryQueryRunner()
{
    cancel();
}

void HistoryQueryRunner::start(HistoryRequest request)
{
    cancel();
    auto job = std::make_shared<Job>();
    job->runner = this;
    m_job = job;
    QThreadPool::globalInstance()->start([job, request = std::move(request)]() mutable {
        std::optional<HistoryContent> content = HistoryQuery::run(request, &job->cancelled);
        if (!content)
            return;
        auto shared = std::make_shared<HistoryContent>(std::move(*content));
        // Handed over through the application, which outlives any page: the page may be gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [job, request = std::move(request), shared] {
                HistoryQueryRunner *runner = job->runner;
                if (!runner || runner->m_job != job || job->cancelled)
                    return;
                runner->m_job.reset();
                Q_EMIT runner->finished(request, shared);
            },
            Qt::QueuedConnection);
    });
}

void HistoryQueryRunner::cancel()
{
    if (m_job)
        m_job->cancelled = true;
    m_job.reset();
}
