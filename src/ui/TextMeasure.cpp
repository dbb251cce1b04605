#include "ui/TextMeasure.h"

#include <QFontMetricsF>
#include <QHash>

namespace TextMeasure {

namespace {

// What of a font changes how a text measures (QFont::key() spells much the same out as text, at
// a cost above a lookup's).
struct FontKey
{
    QStringList families;
    qreal pointSize;
    int pixelSize;
    int weight;
    int style;
    int stretch;
    int capitalization;
    qreal letterSpacing;
    int letterSpacingType;
    qreal wordSpacing;
    int strategy;
    int hinting;
    bool kerning;
    bool operator==(const FontKey &) const = default;

    explicit FontKey(const QFont &font)
        : families(font.families()), pointSize(font.pointSizeF()), pixelSize(font.pixelSize()),
          weight(font.weight()), style(font.style()), stretch(font.stretch()),
          capitalization(font.capitalization()), letterSpacing(font.letterSpacing()),
          letterSpacingType(font.letterSpacingType()), wordSpacing(font.wordSpacing()),
          strategy(font.styleStrategy()), hinting(font.hintingPreference()), kerning(font.kerning())
    {
    }
};

struct Key
{
    FontKey font;
    QString text;
    qreal width;
    int flags;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    const FontKey &f = key.font;
    return qHashMulti(seed, f.families, f.pixelSize, f.pointSize, f.weight, f.letterSpacing, key.text,
                      key.width, key.flags);
}

// Enough for every text of a few pages; dropped whole when full rather than kept in order of use.
constexpr qsizetype kLimit = 8192;

template<typename Measure> QRectF kept(const Key &key, Measure measure)
{
    // Per thread: fonts are measured on the main thread, but nothing here needs to assume it.
    thread_local QHash<Key, QRectF> answers;
    const auto it = answers.constFind(key);
    if (it != answers.constEnd())
        return *it;
    if (answers.size() >= kLimit)
        answers.clear();
    return *answers.insert(key, measure());
}

} // namespace

QRectF boundingRect(const QFont &font, qreal width, int flags, const QString &text)
{
    return kept(Key{FontKey(font), text, width, flags},
                [&] { return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), flags, text); });
}

qreal advance(const QFont &font, const QString &text)
{
    // A negative width marks an advance, which no box has.
    return kept(Key{FontKey(font), text, -1, 0},
                [&] { return QRectF(0, 0, QFontMetricsF(font).horizontalAdvance(text), 0); })
        .width();
}

} // namespace TextMeasure
