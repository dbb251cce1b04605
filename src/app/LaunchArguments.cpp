/*
 * Reads each option by exact match anywhere in the list, so "--demo" counts wherever it stands and
 * "--demo=1" counts as nothing.
 */
#include "LaunchArguments.h"

LaunchArguments LaunchArguments::parse(const QStringList &arguments)
{
    static const QString tabPrefix = QStringLiteral("--tab=");
    LaunchArguments result;
    result.demo = arguments.contains(QStringLiteral("--demo"));
    result.dashboard = arguments.contains(QStringLiteral("--dashboard"));
    result.panel = arguments.contains(QStringLiteral("--panel"));
    result.autostart = arguments.contains(QStringLiteral("--autostart"));
    for (const QString &argument : arguments) {
        if (argument.startsWith(tabPrefix)) {
            result.tab = dashboardTabFromRaw(argument.mid(tabPrefix.size()));
            // Only the first "--tab=" counts: "--tab=x --tab=history" leaves tab to whatever
            // dashboardTabFromRaw makes of "x".
            break;
        }
    }
    return result;
}
