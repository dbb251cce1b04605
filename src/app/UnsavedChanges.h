#pragma once

#include "models/Store.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

class QTimer;

// The changes that wait for a save after one failed. While a later try may pass, it saves them
// again, `first` after the failure, then twice as long after each further failure, up to `longest`
// (2 s and 60 s); and it says how many wait, why, and when they will be saved. It hears of every
// save of a store it does not own; the model publishes what it tells.
class UnsavedChanges : public QObject
{
    Q_OBJECT
public:
    // What is told of the changes that wait; all empty while none wait.
    struct Told
    {
        int count = 0;
        // The count as the summary words it ("3 incidents", "1 change").
        QString amount;
        // Why they wait ("the disk is full").
        QString reason;
        // When they will be saved, as the outlook words it ("once there is room"); empty where
        // trying again cannot mend the cause.
        QString until;
        // "3 incidents aren't saved yet: the disk is full."
        QString summary;
        // What becomes of them: "Grumblix keeps them while it runs and saves them once there is room."
        QString outlook;
        // Summary and outlook; empty while none wait.
        QString notice() const;
        bool operator==(const Told &) const = default;
    };
    // What is told of `pending` after a save that failed as `failure` for `cause` with SQLite's
    // `error`.
    static Told tell(const Store::PendingChanges &pending, Store::SaveFailure failure, Store::SaveCause cause,
                     const QString &error);

    explicit UnsavedChanges(Store &store, QObject *parent = nullptr);

    const Told &told() const { return m_told; }

    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);
    // The wait the next of its saves was set for; none while none is due.
    std::optional<std::chrono::milliseconds> retryDelay() const;
    // No more tries of its own (at quit).
    void stopRetrying();

Q_SIGNALS:
    // What told() answers changed.
    void toldChanged();
    // Saving fails for a reason that trying again cannot mend (the file's tables no longer fit);
    // told once until a save succeeds again, with the store's path and the error. The changes stay
    // pending.
    void unwritable(const QString &path, const QString &error);
    // A save succeeded after unwritable() was told: it no longer holds.
    void writable();

private:
    void sync();

    Store &m_store;
    Told m_told;
    QTimer *m_retry;
    bool m_toldUnwritable = false;
    std::chrono::milliseconds m_firstDelay{2000};
    std::chrono::milliseconds m_longestDelay{60000};
    std::chrono::milliseconds m_delay{2000};
};
