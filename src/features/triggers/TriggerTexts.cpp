/*
 * Builds the triggers page's displayed and spoken texts from a trigger's name, kind, count and
 * hidden flag. `singleLine` is applied to every name before it is shown or spoken, turning control
 * characters and line or paragraph separators into spaces. `deleteTitle` also cuts the name by
 * grapheme clusters and wraps it in isolate marks when it contains right-to-left or bidi-control
 * characters.
 */
#include "features/triggers/TriggerTexts.h"

#include <QTextBoundaryFinder>

namespace TriggerTexts {

namespace {

bool needsIsolation(const QString &text)
{
    for (const QChar c : text) {
        // Strong right-to-left letters and the explicit embedding, override and isolate controls
        // return true; left-to-right and neutral characters do not.
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirPDF:
        case QChar::DirRLI:
        case QChar::DirLRI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The first `max` grapheme clusters of `text` and an ellipsis, or `text` when it is no longer.
QString cutToCharacters(const QString &text, int max)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int characters = 0;
    qsizetype boundary = 0;
    // Each boundary passes one grapheme. For example, with `max` 3, "abcd" reaches boundary 3
    // before its end and becomes "abc…", while "abc" hits its end and is returned whole.
    while (characters < max) {
        boundary = finder.toNextBoundary();
        if (boundary < 0 || boundary >= text.size())
            return text;
        ++characters;
    }
    return text.left(boundary) + QChar(0x2026);
}

} // namespace

QString kind(bool isBuiltIn)
{
    return isBuiltIn ? QStringLiteral("Built-in") : QStringLiteral("Custom");
}

QString singleLine(const QString &name)
{
    QString line = name;
    for (QChar &c : line) {
        // Tabs and newlines are `Other_Control`. Each character is replaced one for one, so the
        // length stays the same.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line;
}

QString deleteTitle(const QString &name, int maxCharacters)
{
    QString shown = cutToCharacters(singleLine(name), maxCharacters);
    // U+2068 and U+2069 are the first-strong isolate and pop directional isolate marks, so the
    // name's direction cannot move the quotes.
    if (needsIsolation(shown))
        shown = QChar(0x2068) + shown + QChar(0x2069);
    return QStringLiteral("Delete \u201C") + shown + QStringLiteral("\u201D?");
}

QString deleteMessage()
{
    return QStringLiteral("Its incidents become uncategorized. The suffering remains on record.");
}

QString spokenRow(bool isBuiltIn, int incidents, bool isHidden)
{
    QString text =
        kind(isBuiltIn) + QStringLiteral(", ") +
        (incidents == 1 ? QStringLiteral("1 incident") : QStringLiteral("%1 incidents").arg(incidents));
    if (isHidden)
        text += QStringLiteral(", hidden from chips");
    return text;
}

SpokenButtons spokenButtons(const QString &name, bool isHidden)
{
    const QString trigger = singleLine(name);
    return {
        QStringLiteral("Move %1 up").arg(trigger), QStringLiteral("Move %1 down").arg(trigger),
        (isHidden ? QStringLiteral("Show %1 as chip") : QStringLiteral("Hide %1 from chips")).arg(trigger),
        QStringLiteral("Delete %1").arg(trigger)};
}

QString spokenAdded(const QString &name)
{
    return singleLine(name) + QStringLiteral(" added.");
}

} // namespace TriggerTexts
