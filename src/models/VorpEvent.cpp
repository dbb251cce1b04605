#include "VorpEvent.h"

#include "StoredText.h"

#include <algorithm>

bool StoredBytes::isEmpty() const
{
    return std::none_of(columns.cbegin(), columns.cend(), [](const auto &c) { return c.has_value(); });
}

VorpEvent VorpEvent::make(const QDateTime &timestamp, std::optional<QString> appName,
                          std::optional<QString> bundleIdentifier, std::optional<QString> triggerKey,
                          std::optional<QString> note, EventSource source)
{
    VorpEvent event;
    event.uuid = QUuid::createUuid();
    event.timestamp = timestamp;
    // As the store will hold them, so what the program shows and exports is what the file says.
    event.appName = StoredText::clean(std::move(appName));
    event.bundleIdentifier = StoredText::clean(std::move(bundleIdentifier));
    event.triggerKey = StoredText::clean(std::move(triggerKey));
    event.note = StoredText::clean(std::move(note));
    event.sourceRaw = rawValue(source);
    return event;
}
