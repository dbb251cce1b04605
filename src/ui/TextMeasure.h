#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

// Measurements of text, kept per font, text, width and flags. A layout asks a wrapping label or
// row for its height at many widths, and a page built again asks the same texts again: shaping
// them anew each time was most of what building the settings page cost. Answers are exactly
// QFontMetricsF's.
namespace TextMeasure {

// QFontMetricsF::boundingRect of `text` in a box `width` wide (and unbounded height) at the origin.
QRectF boundingRect(const QFont &font, qreal width, int flags, const QString &text);
// QFontMetricsF::horizontalAdvance.
qreal advance(const QFont &font, const QString &text);

} // namespace TextMeasure
