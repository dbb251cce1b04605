/*
 * Builds the words of the desktop notice shown after the store mended its files: a fixed title,
 * and a text chosen by the kind of mend, with the time, the store's path, the name of the file set
 * aside and the counts filled in. The time and the counts are written in the user's locale, and
 * the time is left out when the mend came at start-up.
 */
#include "StoreNotice.h"

#include <QLocale>

namespace StoreNotice {

QString title()
{
    return QStringLiteral("Grumblix mended its store");
}

QString text(const Store::Mend &mend, const QString &storePath, const std::optional<QTime> &when)
{
    const QLocale locale;
    // A time of day in the locale's short form, such as "At 14:05"; with no time the mend happened
    // as the program started.
    const QString at = when ? QStringLiteral("At %1").arg(locale.toString(*when, QLocale::ShortFormat))
                            : QStringLiteral("When Grumblix started");
    // One reads "the 1 incident" and three read "the 3 incidents"; only the writtenAnew texts use
    // this phrase.
    const QString incidents = mend.carried == 1
                                  ? QStringLiteral("the 1 incident")
                                  : QStringLiteral("the %1 incidents").arg(locale.toString(mend.carried));
    switch (mend.kind) {
    case Store::Mend::Kind::journalSetAside:
        return QStringLiteral(
                   "%1, the journal that a crash had left beside %2 did not belong to it: the store "
                   "was opened without it. The journal is kept as %3.")
            .arg(at, storePath, mend.keptAs);
    case Store::Mend::Kind::journalRemade:
        // Without a kept file the text says the journal was removed; with one, it says a file took
        // the journal's place and names where it is kept.
        if (mend.keptAs.isEmpty())
            return QStringLiteral(
                       "%1 another program removed the journal beside %2. Grumblix moved all it held "
                       "into the store and began a new journal: nothing was lost.")
                .arg(at, storePath);
        return QStringLiteral(
                   "%1 another program put a file of its own in place of the journal beside %2; it "
                   "is kept as %3. Grumblix moved all the journal held into the store and began a new "
                   "one: nothing was lost.")
            .arg(at, storePath, mend.keptAs);
    case Store::Mend::Kind::readIn: {
        QString text =
            QStringLiteral("%1 another file took the place of %2, a restored copy perhaps. Grumblix "
                           "read it in and keeps what you log in it from now on")
                .arg(at, storePath);
        // With carried at 0 no clause is added and the sentence ends at "from now on.".
        if (mend.carried > 0)
            text += mend.carried == 1 ? QStringLiteral(", with the 1 change made since added to it")
                                      : QStringLiteral(", with the %1 changes made since added to it")
                                            .arg(locale.toString(mend.carried));
        text += QLatin1Char('.');
        if (!mend.keptAs.isEmpty())
            text += QStringLiteral(" The journal beside it did not belong to it and is kept as %1.")
                        .arg(mend.keptAs);
        return text;
    }
    case Store::Mend::Kind::writtenAnew:
        if (mend.keptAs.isEmpty())
            return QStringLiteral(
                       "%1 %2 had been removed or emptied. Grumblix wrote it anew with %3 it holds.")
                .arg(at, storePath, incidents);
        return QStringLiteral(
                   "%1 another file took the place of %2 that %3; it is kept as %4. Grumblix wrote the "
                   "store anew with %5 it holds.")
            .arg(at, storePath, mend.unusable, mend.keptAs, incidents);
    }
    // Reached only for a kind the switch does not name; the caller then gets an empty text.
    return {};
}

} // namespace StoreNotice
