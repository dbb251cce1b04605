#include "features/triggers/TriggersView.h"

#include "app/AppModel.h"
#include "features/triggers/AddTriggerCard.h"
#include "features/triggers/EmojiPicker.h"
#include "features/triggers/EmojiPool.h"
#include "features/triggers/TriggerCounts.h"
#include "features/triggers/TriggerDraft.h"
#include "features/triggers/TriggerOrder.h"
#include "features/triggers/TriggerRow.h"
#include "features/triggers/TriggerTexts.h"
#include "models/Store.h"
#include "ui/BrutalCard.h"
#include "ui/ChunkyButton.h"
#include "ui/DialogCard.h"
#include "ui/GXTextField.h"
#include "ui/IconButton.h"
#include "ui/KitAccessible.h"
#include "ui/OverlayCenter.h"
#include "ui/PageHeader.h"
#include "ui/PageReadiness.h"
#include "ui/PageRefresh.h"
#include "ui/PageScroll.h"
#include "ui/RovingFocus.h"
#include "ui/TabOrder.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qreal kPickerWidth = 262;
constexpr int kRowButtons = 4;

// The hairline between two rows.
class RowDivider : public QWidget
{
public:
    RowDivider()
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Theme::ink.opacity(0.08).resolve());
    }
};

} // namespace

TriggersView::TriggersView(AppModel &model, std::function<void()> openSystemPicker, QWidget *parent)
    : QWidget(parent), m_model(model), m_openSystemPicker(std::move(openSystemPicker)),
      m_listCard(new BrutalCard(8, Theme::card, 16, 4)), m_list(new QVBoxLayout(m_listCard)),
      m_addCard(new AddTriggerCard), m_newEmoji(EmojiPool::first()),
      m_rowKeys(new RovingFocus(this, kRowButtons))
{
    QVBoxLayout *column = nullptr;
    makePageScroll(this, &column, 26);
    m_header = new PageHeader(QStringLiteral("Personalize the humor"), QStringLiteral("Name your demons."));
    column->addWidget(m_header);

    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    KitAccessible::setRole(m_listCard, QAccessible::List);
    m_listCard->setAccessibleName(QStringLiteral("Triggers"));
    m_listCard->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The list and the add card stand 22 apart from edge to edge, their slabs in the gap and the
    // padding, so the list's names get all the width the add card leaves them.
    auto *columns = new CardRow(QBoxLayout::LeftToRight, 22, m_listCard->slabRoom());
    columns->addWidget(m_listCard, 1, Qt::AlignTop);
    columns->addWidget(m_addCard, 0, Qt::AlignTop);
    column->addLayout(columns);
    column->addStretch(1);

    m_addCard->emojiButton()->setEmoji(m_newEmoji);
    connect(m_addCard, &AddTriggerCard::submitted, this, &TriggersView::add);
    connect(m_addCard->emojiButton(), &QAbstractButton::clicked, this, &TriggersView::openEmojiPicker);

    m_refreshTimer = watchForRefresh(m_model, this, [this] { refresh(); });
    refresh();
}

void TriggersView::refresh()
{
    m_refreshTimer->stop();
    const QList<Trigger> triggers = m_model.allTriggers();
    const EventSnapshot events = m_model.store().events();
    QHash<QString, int> counts;
    if (m_tally.follows(events) || events.size() < PageReadiness::workElsewhereFrom()) {
        m_counting.cancel();
        counts = m_tally.counts(events);
    } else {
        // Counting every one of a million incidents takes longer than a frame: it is done elsewhere,
        // the rows showing the last counts until then; the page comes on screen with its counts.
        counts = m_tally.last();
        PageReadiness::setPreparing(this, m_rows.isEmpty());
        m_counting.start(
            this,
            [events](const std::atomic_bool &) { return std::optional(incidentCountsByTrigger(events)); },
            [this, events](QHash<QString, int> counted) {
                m_tally.take(events, std::move(counted));
                refresh();
            });
    }

    // Rows are kept by key, so a row under the pointer survives a refresh.
    QHash<QString, TriggerRow *> previous;
    for (TriggerRow *row : std::as_const(m_rows))
        previous.insert(row->trigger().key, row);
    while (m_list->count() > 0)
        delete m_list->takeAt(0);
    while (m_dividers.size() >= std::max<qsizetype>(triggers.size(), 1))
        delete m_dividers.takeLast();

    m_rows.clear();
    for (int i = 0; i < triggers.size(); ++i) {
        const Trigger &trigger = triggers.at(i);
        TriggerRow *row = previous.take(trigger.key);
        if (!row) {
            row = new TriggerRow(m_listCard);
            connect(row, &TriggerRow::moveRequested, this, &TriggersView::move);
            connect(row, &TriggerRow::hideToggled, this, &TriggersView::toggleHidden);
            connect(row, &TriggerRow::deleteRequested, this, &TriggersView::requestDelete);
        }
        row->setTrigger(trigger, i, int(triggers.size()), counts.value(trigger.key, 0));
        m_list->addWidget(row);
        m_rows << row;
        // Rows come before the add card in the Tab order, in the order they stand.
        TabOrder::follow(i == 0 ? static_cast<QWidget *>(m_listCard) : m_rows.at(i - 1)->deleteButton(), row);
        if (i + 1 < triggers.size()) {
            if (m_dividers.size() <= i)
                m_dividers << new RowDivider;
            m_list->addWidget(m_dividers.at(i));
        }
    }
    // The rows' buttons are one Tab stop; the arrows move among them as they stand, four to a row.
    QList<QWidget *> buttons;
    for (TriggerRow *row : std::as_const(m_rows))
        buttons << row->upButton() << row->downButton() << row->hideButton() << row->deleteButton();
    m_rowKeys->setItems(buttons);
    // A deleted row with the keyboard on it hands it to the row now in its place.
    for (TriggerRow *gone : std::as_const(previous)) {
        if (!gone->isAncestorOf(QApplication::focusWidget()) || m_rows.isEmpty())
            continue;
        focusRow(m_rows.at(qMin<qsizetype>(gone->position(), m_rows.size() - 1)));
    }
    qDeleteAll(previous);
    if (!m_counting.isRunning())
        PageReadiness::setPreparing(this, false);
}

void TriggersView::focusRow(TriggerRow *row)
{
    for (IconButton *button : {row->upButton(), row->downButton(), row->hideButton()}) {
        if (button->isEnabled()) {
            m_rowKeys->focus(button);
            return;
        }
    }
}

void TriggersView::move(int position, int offset)
{
    if (const auto moved = movedTriggers(m_model.allTriggers(), position, offset))
        m_model.reorderTriggers(*moved);
}

void TriggersView::toggleHidden(const Trigger &trigger)
{
    // The stored record decides, in case the row has not caught up with a change yet.
    if (const auto stored = m_model.store().trigger(trigger.id))
        m_model.setTriggerHidden(*stored, !stored->isHidden);
}

void TriggersView::requestDelete(const Trigger &trigger)
{
    OverlayCenter *overlay = OverlayCenter::of(this);
    if (!overlay || trigger.isBuiltIn)
        return;
    overlay->setPopup(std::nullopt);
    AppModel *model = &m_model;
    overlay->setDialog(OverlayCenter::Dialog{TriggerTexts::deleteTitle(trigger.name),
                                             TriggerTexts::deleteMessage(), QStringLiteral("Delete"), true,
                                             [model, trigger] { model->deleteTrigger(trigger); }});
    overlay->watchEscape();
}

void TriggersView::add()
{
    const auto draft = TriggerDraft::make(m_addCard->nameField()->text(), m_newEmoji);
    if (!draft)
        return;
    QSet<QString> known;
    for (const TriggerRow *row : std::as_const(m_rows))
        known.insert(row->trigger().key);
    // "Save trigger" goes out of reach once the name is emptied: the keyboard on it goes to the new
    // trigger's row, where the result is. In the name field it stays, ready for the next name.
    const bool keyboardOnSave = m_addCard->saveButton()->hasFocus();
    m_model.addTrigger(draft->name, draft->emoji);
    refresh(); // the new row now, not on the next turn
    KitAccessible::announce(this, TriggerTexts::spokenAdded(draft->name));
    if (keyboardOnSave) {
        for (TriggerRow *row : std::as_const(m_rows)) {
            if (!known.contains(row->trigger().key)) {
                focusRow(row);
                break;
            }
        }
    }
    m_addCard->nameField()->setText(QString());
    setNewEmoji(EmojiPool::randomRefill(*QRandomGenerator::global()));
}

void TriggersView::setNewEmoji(const QString &emoji)
{
    m_newEmoji = emoji;
    m_addCard->emojiButton()->setEmoji(emoji);
}

void TriggersView::openEmojiPicker()
{
    OverlayCenter *overlay = OverlayCenter::of(this);
    if (!overlay)
        return;
    QRectF anchor = overlay->frameOf(m_addCard->emojiButton());
    anchor.setSize(QSizeF(EmojiButton::kTile, EmojiButton::kTile));
    QPointer<TriggersView> self(this);
    QPointer<OverlayCenter> center(overlay);
    auto *picker = new EmojiPicker(
        [self, center](const QString &emoji) {
            if (self)
                self->setNewEmoji(emoji);
            if (center)
                center->dismiss();
        },
        EmojiPool::picker(), m_openSystemPicker);
    picker->setChosen(m_newEmoji);
    m_picker = picker;
    overlay->setPopup(OverlayCenter::Popup{anchor, kPickerWidth, false, new PopoverSurface(picker)});
    overlay->watchEscape();
}
