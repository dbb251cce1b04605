/*
 * Turns an incident's note, source, time format and trigger choices into what the history list and
 * its editor show. A note is trimmed of surrounding blanks and straight or curly quote marks, then
 * wrapped in curly quotes. The shown form is cut at a limit with an ellipsis, and its line breaks
 * become spaces. hasNoteLine agrees with quotedSpan on whether any text is left, so a row's height
 * matches whether it draws a note line.
 */
#include "features/history/IncidentText.h"

#include "models/EventSource.h"
#include "models/StoredText.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace IncidentText {

namespace {

bool isTrimmed(QChar c)
{
    // Blanks, straight double and single quotes, and both curly double quotes.
    return c.isSpace() || c == u'"' || c == u'\u201C' || c == u'\u201D' || c == u'\'';
}

// Where the note's text lies once surrounding blanks and quote marks are left out; none when
// nothing is left.
std::optional<std::pair<qsizetype, qsizetype>> quotedSpan(const std::optional<QString> &note)
{
    if (!note)
        return std::nullopt;
    qsizetype from = 0, to = note->size();
    // Only the ends are trimmed, so inner quotes stay: in `  "hi"  ` the span is 3 to 5.
    while (from < to && isTrimmed(note->at(from)))
        ++from;
    while (to > from && isTrimmed(note->at(to - 1)))
        --to;
    if (from == to)
        return std::nullopt;
    return std::pair{from, to};
}

} // namespace

std::optional<QString> noteLine(const std::optional<QString> &note)
{
    const auto span = quotedSpan(note);
    if (!span)
        return std::nullopt;
    return QStringLiteral("\u201C") + note->sliced(span->first, span->second - span->first) +
           QStringLiteral("\u201D");
}

std::optional<QString> shownNoteLine(const std::optional<QString> &note, qsizetype limit)
{
    const auto span = quotedSpan(note);
    if (!span)
        return std::nullopt;
    const auto [from, to] = *span;
    QString line = QStringLiteral("\u201C");
    // Over the limit, the ellipsis stands in for the closing quote. With limit 3, "abcdef" becomes
    // “abc… with no closing mark.
    if (to - from > limit) {
        qsizetype end = from + limit;
        // Steps back one where the cut would land between the halves of a surrogate pair, so no
        // half character is shown.
        if (note->at(end).isLowSurrogate())
            --end;
        line += QStringView(*note).sliced(from, end - from);
        line += QChar(0x2026);
    } else {
        line += QStringView(*note).sliced(from, to - from);
        line += QChar(0x201D);
    }
    // Line breaks are replaced after the line is built, so the row stays on one line.
    for (QChar &c : line)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return line;
}

bool hasNoteLine(const std::optional<QString> &note)
{
    // True exactly where quotedSpan finds a span: the note holds at least one character that is
    // not a blank or quote mark.
    return note && !std::all_of(note->begin(), note->end(), isTrimmed);
}

QString spokenRow(const QString &time, const std::optional<QString> &app, const QString &trigger,
                  const std::optional<QString> &noteLine)
{
    QStringList parts{time};
    // A missing or blank app name is left out of the spoken row.
    if (app && !app->trimmed().isEmpty())
        parts << *app;
    parts << trigger;
    if (noteLine)
        parts << *noteLine;
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> storedNote(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // As the store will hold it (a NUL pasted in stands as U+FFFD), so the history shows what the
    // file says.
    return StoredText::clean(text);
}

QString shortTimeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The seconds field and the separator before it ("HH:mm:ss" → "HH:mm").
    static const QRegularExpression seconds(QStringLiteral("[^A-Za-z\\s']?s+"));
    format.remove(seconds);
    return format.trimmed();
}

SourceDisplay source(const QString &sourceRaw)
{
    // An unknown or unreadable raw source falls back to menuBar, which is shown as the tray below.
    switch (eventSourceFromRaw(sourceRaw).value_or(EventSource::menuBar)) {
    case EventSource::menuBar:
        break;
    case EventSource::shortcut:
        return {QStringLiteral("keyboard"), QStringLiteral("Keyboard shortcut")};
    case EventSource::dashboard:
        return {QStringLiteral("macwindow"), QStringLiteral("Dashboard")};
    case EventSource::url:
        return {QStringLiteral("link"), QStringLiteral("URL / automation")};
    case EventSource::physical:
        return {QStringLiteral("button.programmable"), QStringLiteral("Physical button")};
    case EventSource::demo:
        return {QStringLiteral("wand.and.stars"), QStringLiteral("Demo data")};
    }
    return {QStringLiteral("menubar.rectangle"), QStringLiteral("Tray")};
}

QList<Trigger> offeredTriggers(const QList<Trigger> &triggers, const std::optional<QString> &key)
{
    QList<Trigger> offered;
    for (const Trigger &t : triggers)
        if (!t.isHidden || (key && t.key == *key))
            offered.append(t);
    return offered;
}

std::optional<QString> pickedKey(const QString &picked, const std::optional<QString> &current)
{
    // Picking the current key again yields no key. Any other pick, including one made when no key
    // is set, yields the picked key.
    if (current && *current == picked)
        return std::nullopt;
    return picked;
}

} // namespace IncidentText
