#include "features/history/HistoryKeys.h"

#include <algorithm>

namespace HistoryKeys {

// Maps one key press to an action from a snapshot of page state; `stepTarget` turns a step into a
// row index, and its id-based overload reduces to the count-based one.
Action decide(int key, Qt::KeyboardModifiers modifiers, const State &state)
{
    // Text fields and overlays take precedence over every key, before modifiers are even checked.
    if (state.textFocused || state.popupOpen || state.dialogOpen)
        return Action::PassOn;
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return Action::PassOn;
    switch (key) {
    case Qt::Key_Down:
        return state.arrowsTaken ? Action::PassOn : Action::StepDown;
    case Qt::Key_Up:
        return state.arrowsTaken ? Action::PassOn : Action::StepUp;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return state.selectedExists ? Action::AskDelete : Action::PassOn;
    case Qt::Key_Escape:
        return state.hasSelection ? Action::ClearSelection : Action::PassOn;
    default:
        return Action::PassOn;
    }
}

std::optional<qsizetype> stepTarget(const QList<qint64> &visibleIds, std::optional<qint64> selection,
                                    int offset)
{
    const qsizetype at = selection ? visibleIds.indexOf(*selection) : -1;
    // An id missing from the visible list gives -1 from `indexOf`, which is passed on as "no
    // selected row".
    return stepTarget(visibleIds.size(), at < 0 ? std::nullopt : std::optional(at), offset);
}

std::optional<qsizetype> stepTarget(qsizetype count, std::optional<qsizetype> selectedRow, int offset)
{
    if (count <= 0)
        return std::nullopt;
    // A selection outside the list starts at the top row.
    if (!selectedRow || *selectedRow < 0 || *selectedRow >= count)
        return 0;
    // Clamps rather than wraps, so with 5 rows, row 4 plus 1 stays at 4, and row 0 minus 1 stays
    // at 0.
    return std::clamp<qsizetype>(*selectedRow + offset, 0, count - 1);
}

} // namespace HistoryKeys
