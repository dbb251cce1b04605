/*
 * Puts into words the changes that wait after a failed save, and retries that save. tell() maps
 * the store's pending counts and failure to a Told without touching any state, and sync() builds a
 * new Told from the store after every change, failure and success, emitting toldChanged only when
 * it differs. A single-shot timer retries after each failure that is not permanent, and the wait
 * doubles up to the longest. A permanent failure stops the timer and emits unwritable once; the
 * next successful save emits writable.
 */
#include "UnsavedChanges.h"

#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// Why changes wait, as the notice says it.
QString reasonText(Store::SaveCause cause, const QString &error)
{
    switch (cause) {
    case Store::SaveCause::diskFull:
        return QStringLiteral("the disk is full");
    case Store::SaveCause::locked:
        return QStringLiteral("another program is holding the store");
    case Store::SaveCause::readOnly:
        return QStringLiteral("the store is write-protected");
    case Store::SaveCause::none:
    // none and other share the fallback: SQLite's error where there is one, or else a bare "saving
    // failed".
    case Store::SaveCause::other:
        break;
    }
    return error.isEmpty() ? QStringLiteral("saving failed")
                           : QStringLiteral("saving failed with “%1”").arg(error);
}

// When they will be saved: once the cause passes; none when trying again cannot mend it.
QString untilText(Store::SaveCause cause, bool permanent)
{
    // A permanent failure has no until, so the outlook only says the changes are kept.
    if (permanent)
        return {};
    switch (cause) {
    case Store::SaveCause::diskFull:
        return QStringLiteral("once there is room");
    case Store::SaveCause::locked:
        return QStringLiteral("once the store is free");
    case Store::SaveCause::readOnly:
        return QStringLiteral("once it may write there again");
    case Store::SaveCause::none:
    case Store::SaveCause::other:
        break;
    }
    return QStringLiteral("once a later try succeeds");
}

// What becomes of them: kept while the program runs, saved once the cause passes.
QString outlookText(Store::SaveCause cause, bool permanent, int count)
{
    const QString them = count == 1 ? QStringLiteral("it") : QStringLiteral("them");
    if (permanent)
        return QStringLiteral("Grumblix keeps %1 while it runs.").arg(them);
    // With no known cause there is nothing to wait for, so it promises only more tries; both %1
    // markers take the same pronoun.
    if (cause == Store::SaveCause::none || cause == Store::SaveCause::other)
        return QStringLiteral("Grumblix keeps %1 while it runs and keeps trying to save %1.").arg(them);
    return QStringLiteral("Grumblix keeps %1 while it runs and saves %1 %2.")
        .arg(them, untilText(cause, false));
}

} // namespace

QString UnsavedChanges::Told::notice() const
{
    if (count == 0)
        return {};
    return summary + QLatin1Char(' ') + outlook;
}

UnsavedChanges::Told UnsavedChanges::tell(const Store::PendingChanges &pending, Store::SaveFailure failure,
                                          Store::SaveCause cause, const QString &error)
{
    Told told;
    // Without a failure nothing is told, even while changes are pending, so a Told stays all empty
    // between saves.
    const int count = failure == Store::SaveFailure::none ? 0 : pending.total();
    if (count == 0)
        return told;
    const bool permanent = failure == Store::SaveFailure::permanent;
    // Counted as incidents only while every one of them is a new incident.
    const bool incidents = pending.otherChanges == 0;
    const QString noun = incidents ? (count == 1 ? QStringLiteral("incident") : QStringLiteral("incidents"))
                                   : (count == 1 ? QStringLiteral("change") : QStringLiteral("changes"));
    told.count = count;
    told.amount = QString::number(count) + QLatin1Char(' ') + noun;
    told.reason = reasonText(cause, error);
    told.summary =
        QStringLiteral("%1 %2 saved yet: %3.")
            .arg(told.amount, count == 1 ? QStringLiteral("isn't") : QStringLiteral("aren't"), told.reason);
    told.outlook = outlookText(cause, permanent, count);
    told.until = untilText(cause, permanent);
    return told;
}

UnsavedChanges::UnsavedChanges(Store &store, QObject *parent)
    : QObject(parent), m_store(store), m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, [this] {
        // A failure arms the next try (see below), further off; a success ends the tries.
        m_delay = std::min(m_delay * 2, m_longestDelay);
        m_store.save();
    });
    connect(&m_store, &Store::saveFailed, this, [this](const QString &failure) {
        // The store's lastSaveFailure, not the signal's text, tells a permanent failure from one a
        // retry may mend.
        if (m_store.lastSaveFailure() == Store::SaveFailure::permanent) {
            // Trying again cannot mend it; a later change still tries with its own save.
            m_retry->stop();
            if (!m_toldUnwritable) {
                m_toldUnwritable = true;
                Q_EMIT unwritable(m_store.path(), failure);
            }
        } else if (!m_retry->isActive()) {
            m_retry->start(m_delay);
        }
        sync();
    });
    connect(&m_store, &Store::saved, this, [this] {
        m_retry->stop();
        m_delay = m_firstDelay;
        sync();
        // exchange clears the flag and returns its old value, so writable is emitted only after
        // unwritable was.
        if (std::exchange(m_toldUnwritable, false))
            Q_EMIT writable();
    });
    connect(&m_store, &Store::changed, this, &UnsavedChanges::sync);
}

void UnsavedChanges::sync()
{
    const Store::SaveFailure failure = m_store.lastSaveFailure();
    const Told told =
        tell(failure == Store::SaveFailure::none ? Store::PendingChanges{} : m_store.pendingChanges(),
             failure, m_store.lastSaveCause(), m_store.lastSaveError());
    // Told compares every field; equal wording emits nothing.
    if (told == m_told)
        return;
    m_told = told;
    Q_EMIT toldChanged();
}

void UnsavedChanges::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest)
{
    m_firstDelay = first;
    // The longest is never below the first: (5 s, 1 s) gives 5 s for both. The current delay is
    // reset too, so the next failure waits the new first delay.
    m_longestDelay = std::max(first, longest);
    m_delay = first;
}

std::optional<std::chrono::milliseconds> UnsavedChanges::retryDelay() const
{
    if (!m_retry->isActive())
        return std::nullopt;
    return std::chrono::milliseconds(m_retry->interval());
}

void UnsavedChanges::stopRetrying()
{
    // Only the pending timer stops; a later non-permanent failure arms it again through the
    // saveFailed handler.
    m_retry->stop();
}
