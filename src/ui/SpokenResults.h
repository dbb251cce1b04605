#pragma once

#include <QString>

// What a screen reader reads out after a press of the big button and the choice of a trigger, on
// the tray panel and the overview alike: the facts the screen shows, in words.
namespace SpokenResults {

// "Logged. 5 today."
QString logged(int todayCount);
// "Filed under Meeting."
QString filedUnder(const QString &triggerName);

} // namespace SpokenResults
