#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <optional>

// Work a view hands to a thread of the pool, whose result comes back on the main thread for the
// latest start only: a new start gives up the one before (its work sees `cancelled` and may stop;
// its result is never delivered), and nothing is delivered once the view is gone.
//
// `work(cancelled)` runs elsewhere on values it owns and returns std::optional<T> (none: it
// stopped); `done(T)` runs on the main thread.
template<typename T> class LatestTask
{
public:
    LatestTask() = default;
    LatestTask(const LatestTask &) = delete;
    LatestTask &operator=(const LatestTask &) = delete;
    ~LatestTask() { cancel(); }

    template<typename Work, typename Done> void start(QObject *view, Work work, Done done)
    {
        cancel();
        auto job = std::make_shared<Job>();
        job->view = view;
        m_job = job;
        QThreadPool::globalInstance()->start([job, work = std::move(work), done = std::move(done)]() mutable {
            std::optional<T> result = work(job->cancelled);
            if (!result || job->cancelled)
                return;
            auto shared = std::make_shared<T>(std::move(*result));
            // Handed over through the application, which outlives any view.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [job, done = std::move(done), shared]() mutable {
                    if (!job->view || job->cancelled)
                        return;
                    job->cancelled = true; // delivered: no longer running
                    done(std::move(*shared));
                },
                Qt::QueuedConnection);
        });
    }

    void cancel()
    {
        if (m_job)
            m_job->cancelled = true;
        m_job.reset();
    }

    bool isRunning() const { return m_job && !m_job->cancelled; }

private:
    struct Job
    {
        std::atomic_bool cancelled{false};
        QPointer<QObject> view; // read on the main thread only
    };
    std::shared_ptr<Job> m_job;
};
