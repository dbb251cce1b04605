/*
 * Builds the sentences a screen reader speaks after logging an incident or filing it, filling in
 * today's count or the trigger's name.
 */
#include "ui/SpokenResults.h"

namespace SpokenResults {

QString logged(int todayCount)
{
    return QStringLiteral("Logged. %1 today.").arg(todayCount);
}

QString logged()
{
    return QStringLiteral("Logged.");
}

QString filedUnder(const QString &triggerName)
{
    return QStringLiteral("Filed under %1.").arg(triggerName);
}

} // namespace SpokenResults
