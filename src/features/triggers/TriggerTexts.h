#pragma once

#include <QString>

// The texts of the triggers page that depend on a trigger.
namespace TriggerTexts {

// "Built-in" or "Custom".
QString kind(bool isBuiltIn);

// A name as one line for drawing in a row: line breaks, tabs and other control characters show
// as blanks. The stored name is never changed.
QString singleLine(const QString &name);

// The delete confirmation: "Delete “name”?". A name longer than `maxCharacters` user-perceived
// characters is cut with an ellipsis so the dialog keeps its size; right-to-left or bidi-control
// text is isolated so the quotes and the question mark stay in place.
QString deleteTitle(const QString &name, int maxCharacters = 60);
QString deleteMessage();

// What a screen reader hears of a row after its name: its kind, its count with its noun, and
// whether it is left out of the quick chips ("Built-in, 1 incident, hidden from chips").
QString spokenRow(bool isBuiltIn, int incidents, bool isHidden);

// What a screen reader hears of a row's four buttons: what each does, to which trigger ("Move Jira
// up", "Move Jira down", "Hide Jira from chips" or "Show Jira as chip", "Delete Jira"), so a button
// reached by the arrows from another row says whose it is.
struct SpokenButtons
{
    QString up;
    QString down;
    QString hide;
    QString remove;
};
SpokenButtons spokenButtons(const QString &name, bool isHidden);

// Read out when a trigger has been added: "Jira added."
QString spokenAdded(const QString &name);

} // namespace TriggerTexts
