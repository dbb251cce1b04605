#pragma once

#include <QString>

// What a screen reader reads out after a press of the big button and the choice of a trigger, on
// the tray panel and the overview alike: the facts the screen shows, in words.
namespace SpokenResults {

// "Logged. 5 today."
QString logged(int todayCount);
// The same before today's count is known.
QString logged();
// "Filed under Meeting."
QString filedUnder(const QString &triggerName);

} // namespace SpokenResults
