#include "features/history/HistoryFilter.h"

#include <QHash>

namespace HistoryFilter {

QList<GXOption> options(const QList<Trigger> &triggers)
{
    QList<GXOption> list{
        {all, QStringLiteral("All triggers"), QStringLiteral("\u2731"), false},
        {none, QStringLiteral("Uncategorized"), QStringLiteral("\U0001FAE5"), false},
    };
    for (const Trigger &trigger : triggers)
        list.append({trigger.key, trigger.name, trigger.emoji, list.size() == 2});
    return list;
}

bool passesTrigger(const QString &filter, const std::optional<QString> &triggerKey)
{
    if (filter == all)
        return true;
    if (filter == none)
        return !triggerKey.has_value();
    return triggerKey && *triggerKey == filter;
}

QString haystack(const VorpEvent &event, const QList<Trigger> &triggers)
{
    QStringList parts;
    if (event.appName)
        parts << *event.appName;
    if (event.note)
        parts << *event.note;
    parts << info(triggers, event.triggerKey).name;
    return parts.join(QLatin1Char(' '));
}

bool matchesSearch(const QString &haystack, const QString &search)
{
    return search.isEmpty() || haystack.contains(search, Qt::CaseInsensitive);
}

bool narrows(const QString &previous, const QString &search)
{
    if (previous.isEmpty() || search.size() <= previous.size())
        return false;
    return search.startsWith(previous) || search.endsWith(previous) || search.contains(previous);
}

Matcher::Matcher(const QList<Trigger> &triggers, const QString &filterValue, const QString &search)
    : m_triggers(triggers), m_filter(filterValue), m_search(search), m_anyTrigger(filterValue == all),
      m_noTrigger(filterValue == none),
      // The fields are joined by a blank, so only a search holding one can match across two of
      // them; any other search matches the haystack exactly when it matches one field.
      m_whole(search.contains(QLatin1Char(' '))),
      m_uncategorizedLength(info(triggers, std::nullopt).name.size())
{
}

bool Matcher::appHit(const QString &app)
{
    // The store hands out one string per distinct application, so its storage is a key that costs
    // no hashing of the text; the text is the key where two strings hold the same name.
    const void *storage = app.constData();
    if (const auto it = m_appsByStorage.constFind(storage); it != m_appsByStorage.constEnd())
        return *it;
    auto it = m_apps.constFind(app);
    if (it == m_apps.constEnd()) {
        if (m_apps.size() >= 4096)
            return app.contains(m_search, Qt::CaseInsensitive);
        it = m_apps.insert(app, app.contains(m_search, Qt::CaseInsensitive));
    }
    if (m_appsByStorage.size() < 4096) {
        m_appsByStorage.insert(storage, *it);
        m_keep.append(app); // the storage stays the same string's while it is a key
    }
    return *it;
}

qsizetype Matcher::nameLength(const std::optional<QString> &key)
{
    if (!key)
        return m_uncategorizedLength;
    auto it = m_nameLengths.constFind(*key);
    if (it == m_nameLengths.constEnd())
        it = m_nameLengths.insert(*key, info(m_triggers, key).name.size());
    return *it;
}

bool Matcher::triggerHit(const std::optional<QString> &key)
{
    if (!key) {
        if (!m_uncategorizedHit)
            m_uncategorizedHit = info(m_triggers, key).name.contains(m_search, Qt::CaseInsensitive);
        return *m_uncategorizedHit;
    }
    auto it = m_keyHits.constFind(*key);
    if (it == m_keyHits.constEnd())
        it = m_keyHits.insert(*key, info(m_triggers, key).name.contains(m_search, Qt::CaseInsensitive));
    return *it;
}

bool Matcher::operator()(const VorpEvent &event)
{
    if (!m_anyTrigger) {
        if (m_noTrigger ? event.triggerKey.has_value() : !(event.triggerKey && *event.triggerKey == m_filter))
            return false;
    }
    if (m_search.isEmpty())
        return true;
    if (!m_whole) {
        return (event.appName && appHit(*event.appName)) ||
               (event.note && event.note->contains(m_search, Qt::CaseInsensitive)) ||
               triggerHit(event.triggerKey);
    }
    if (!event.note) {
        // Without a note the haystack is made of the application and the trigger alone, and a
        // year of incidents repeats a few dozen such pairs.
        AppHits &byApp = event.triggerKey ? m_pairHits[*event.triggerKey] : m_uncategorizedPairs;
        if (!event.appName) {
            if (!byApp.noApp)
                byApp.noApp = matchesSearch(haystack(event, m_triggers), m_search);
            return *byApp.noApp;
        }
        auto it = byApp.apps.constFind(*event.appName);
        if (it == byApp.apps.constEnd())
            it = byApp.apps.insert(*event.appName, matchesSearch(haystack(event, m_triggers), m_search));
        return *it;
    }
    // A haystack too short to hold the search is never built (no note of a few words holds a
    // pasted megabyte).
    const qsizetype reach = (event.appName ? event.appName->size() + 1 : 0) + event.note->size() + 1 +
                            nameLength(event.triggerKey);
    return reach >= m_search.size() && matchesSearch(haystack(event, m_triggers), m_search);
}

namespace {

template<typename Events>
QList<qsizetype> filterEvents(const Events &events, const QList<Trigger> &triggers,
                              const QString &filterValue, const QString &search,
                              const QList<qsizetype> *within, const std::atomic_bool *cancelled)
{
    QList<qsizetype> passed;
    passed.reserve(within ? within->size() : qsizetype(events.size()));
    Matcher matches(triggers, filterValue, search);
    // Asked now and then, so that a pass nobody waits for any more ends soon.
    constexpr qsizetype kCheckEvery = 4096;
    const auto stop = [cancelled](qsizetype n) {
        return cancelled && n % kCheckEvery == 0 && cancelled->load(std::memory_order_relaxed);
    };
    if (within) {
        // Newest first, so the walk goes back through the incidents and each step is a short one.
        auto it = events.end();
        for (qsizetype n = 0; n < within->size(); ++n) {
            if (stop(n))
                return {};
            const qsizetype i = within->at(n);
            it -= (it - events.begin()) - i;
            if (matches(*it))
                passed.append(i);
        }
    } else {
        qsizetype i = qsizetype(events.size());
        for (auto it = events.end(); it != events.begin();) {
            --it;
            --i;
            if (stop(i))
                return {};
            if (matches(*it))
                passed.append(i);
        }
    }
    return passed;
}

} // namespace

QList<qsizetype> filter(EventSpan events, const QList<Trigger> &triggers, const QString &filterValue,
                        const QString &search, const QList<qsizetype> *within)
{
    return filterEvents(events, triggers, filterValue, search, within, nullptr);
}

QList<qsizetype> filter(const EventSnapshot &events, const QList<Trigger> &triggers,
                        const QString &filterValue, const QString &search, const QList<qsizetype> *within,
                        const std::atomic_bool *cancelled)
{
    return filterEvents(events, triggers, filterValue, search, within, cancelled);
}

} // namespace HistoryFilter
