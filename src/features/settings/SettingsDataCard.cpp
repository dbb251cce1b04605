#include "features/settings/SettingsDataCard.h"

#include "app/AppModel.h"
#include "features/settings/SettingsText.h"
#include "models/Csv.h"
#include "models/CsvExport.h"
#include "ui/ChunkyButton.h"
#include "ui/Fonts.h"
#include "ui/ItemRowLayout.h"
#include "ui/OverlayCenter.h"
#include "ui/SaveDialog.h"
#include "ui/ThemedLabel.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLayout>
#include <QStandardPaths>
#include <memory>
#include <numeric>

namespace {

// The buttons on one line, as tall as its tallest. Where the line is short of their full widths
// the widest give way first, down to a common width, their labels wrapping onto a second line; only
// where even their narrowest widths do not fit does a button go onto a further line.
class ShareRow : public ItemRowLayout
{
public:
    using ItemRowLayout::ItemRowLayout;

    Qt::Orientations expandingDirections() const override { return {}; }
    QSize minimumSize() const override
    {
        QSize least;
        for (const QLayoutItem *item : m_items)
            least = least.expandedTo(QSize(narrowest(item), height(item, narrowest(item))));
        return least.grownBy(contentsMargins());
    }

protected:
    int place(const QRect &rect, bool apply) const override
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        int y = area.top();
        for (qsizetype first = 0; first < m_items.size();) {
            // As many as fit at their narrowest, at least one.
            qsizetype end = first + 1;
            int least = narrowest(m_items[first]);
            while (end < m_items.size() && least + m_spacing + narrowest(m_items[end]) <= area.width())
                least += m_spacing + narrowest(m_items[end++]);
            const QList<int> widths = share(first, end, area.width() - m_spacing * int(end - first - 1));
            int lineHeight = 0;
            for (qsizetype i = first; i < end; ++i)
                lineHeight = qMax(lineHeight, height(m_items[i], widths[i - first]));
            int x = area.left();
            for (qsizetype i = first; i < end; ++i) {
                const int width = widths[i - first];
                if (apply) {
                    // One height for the line: a button whose label wraps does not stand out of it.
                    const QRect box(x, y, width, lineHeight);
                    // Straight to the widget: its item would hold a fixed-size button to its size hint.
                    if (QWidget *widget = m_items[i]->widget())
                        widget->setGeometry(box);
                    else
                        m_items[i]->setGeometry(box);
                }
                x += width + m_spacing;
            }
            y += lineHeight + (end < m_items.size() ? m_spacing : 0);
            first = end;
        }
        return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
    }

private:
    static ChunkyButton *button(const QLayoutItem *item)
    {
        return qobject_cast<ChunkyButton *>(item->widget());
    }
    static int narrowest(const QLayoutItem *item)
    {
        const ChunkyButton *b = button(item);
        return b ? qMin(b->narrowestWidth(), item->sizeHint().width()) : item->sizeHint().width();
    }
    static int height(const QLayoutItem *item, int width)
    {
        const ChunkyButton *b = button(item);
        return b ? b->heightForWidth(width) : item->sizeHint().height();
    }

    // The widths of items [first, end) in `room`: their full widths where they fit, else each at
    // most one common width (the widest give way first), never below its narrowest.
    QList<int> share(qsizetype first, qsizetype end, int room) const
    {
        const auto widthsAt = [&](int cap) {
            QList<int> widths;
            for (qsizetype i = first; i < end; ++i)
                widths << qMax(narrowest(m_items[i]), qMin(m_items[i]->sizeHint().width(), cap));
            return widths;
        };
        const auto total = [](const QList<int> &widths) {
            return std::accumulate(widths.begin(), widths.end(), 0);
        };
        int low = 0;
        int high = 0;
        for (qsizetype i = first; i < end; ++i)
            high = qMax(high, m_items[i]->sizeHint().width());
        // The widest common cap whose widths fit.
        while (low < high) {
            const int cap = (low + high + 1) / 2;
            if (total(widthsAt(cap)) <= room)
                low = cap;
            else
                high = cap - 1;
        }
        return widthsAt(low);
    }
};

// Room for the line that tells of a failed export, kept whether the line shows or not, so that
// its coming and going moves nothing: as tall as the message of a typical failure (a full disk,
// under the suggested file name) at the card's width, or as the shown message where that is longer.
class ProblemSlot : public QWidget
{
public:
    ProblemSlot(ThemedLabel *line, const QString &typical)
        : m_line(line), m_typical(SettingsPanel::problemNote())
    {
        m_typical->setText(typical);
        m_line->setParent(this);
        m_line->installEventFilter(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int typical = m_typical->heightForWidth(width);
        return m_line->isHidden() ? typical : qMax(typical, m_line->heightForWidth(width));
    }
    QSize sizeHint() const override { return {0, heightForWidth(width() > 0 ? width() : 300)}; }
    QSize minimumSizeHint() const override { return {m_typical->minimumSizeHint().width(), 0}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A new message or its showing may want more room than the typical one.
        if (watched == m_line && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            relayout();
        return QWidget::eventFilter(watched, event);
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            relayout();
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *) override { placeLine(); }

private:
    void relayout()
    {
        updateGeometry();
        placeLine();
    }
    void placeLine() { m_line->setGeometry(0, 0, width(), m_line->heightForWidth(width())); }

    ThemedLabel *m_line;
    std::unique_ptr<ThemedLabel> m_typical; // measures, never shown
};

QString progressText(int percent)
{
    return QStringLiteral("Exporting\u2026 %1%").arg(percent);
}

// The export button: one width before, during and after an export, so the buttons beside it and
// the card below never move; as wide as the widest of every text it shows.
class ExportButton : public ChunkyButton
{
public:
    ExportButton() : ChunkyButton(QStringLiteral("Export CSV\u2026"), Theme::card, Theme::ink, true)
    {
        // Measured by the button itself, with the texts it will show.
        m_resting = text();
        m_widest = m_resting;
        int widest = ChunkyButton::sizeHint().width();
        for (int percent = 0; percent <= 100; ++percent) {
            setText(progressText(percent));
            if (ChunkyButton::sizeHint().width() > widest) {
                widest = ChunkyButton::sizeHint().width();
                m_widest = text();
            }
        }
        setText(m_resting);
        m_width = widest;
    }

    QSize sizeHint() const override { return {m_width, ChunkyButton::sizeHint().height()}; }
    // In a tight row: as tall and as wide as the widest of its texts needs, so that the progress
    // wraps no further than the rest did.
    int heightForWidth(int width) const override
    {
        return qMax(ChunkyButton::heightForWidth(width, m_resting),
                    ChunkyButton::heightForWidth(width, m_widest));
    }
    int narrowestWidth() const override
    {
        return qMax(ChunkyButton::narrowestWidth(m_resting), ChunkyButton::narrowestWidth(m_widest));
    }

private:
    QString m_resting;
    QString m_widest;
    int m_width = 0;
};

} // namespace

SettingsDataCard::SettingsDataCard(AppModel &model, ChooseFile chooseFile, QWidget *parent)
    : SettingsPanel(QStringLiteral("Data"), parent), m_model(model), m_chooseFile(std::move(chooseFile)),
      m_export(new ExportButton),
      m_addDemo(new ChunkyButton(QStringLiteral("Add demo data"), Theme::card, Theme::ink, true)),
      m_removeDemo(new ChunkyButton(QStringLiteral("Remove demo data"), Theme::card, Theme::ink, true)),
      m_erase(new ChunkyButton(QStringLiteral("Erase everything\u2026"), Theme::card, Theme::red, true)),
      m_problem(problemNote()),
      m_storeNotices(new ThemedLabel(QString(), Fonts::rounded(11, QFont::Bold), Theme::ink, true))
{
    auto *row = new ShareRow(10);
    row->addWidget(m_export);
    row->addWidget(m_addDemo);
    row->addWidget(m_removeDemo);
    add(row);
    add(m_erase);
    layout()->setAlignment(m_erase, Qt::AlignLeft);
    add(note(
        QStringLiteral("Automation: open grumblix://log?trigger=build&note=hi from a launcher, a script, "
                       "a Stream Deck or a suspicious ESP32 button.")));
    m_storeNotices->setObjectName(QStringLiteral("storeNotices"));
    add(m_storeNotices);
    add(new ProblemSlot(m_problem, SettingsText::exportFailed(Csv::suggestedFileName(m_model.now()),
                                                              QStringLiteral("No space left on device"))));
    showStoreNotices();
    connect(&m_model, &AppModel::storeNoticesChanged, this, &SettingsDataCard::showStoreNotices);

    connect(m_export, &QAbstractButton::clicked, this, &SettingsDataCard::exportCsv);
    connect(m_addDemo, &QAbstractButton::clicked, this, [this] { m_model.addDemoData(); });
    connect(m_removeDemo, &QAbstractButton::clicked, this, [this] { m_model.removeDemoData(); });
    connect(m_erase, &QAbstractButton::clicked, this, &SettingsDataCard::confirmErase);

    // An export started on an earlier visit of the page: its progress, or how it ended.
    if (CsvExport *job = m_model.csvExport()) {
        if (job->isRunning())
            follow(job);
        else if (job->isFinished())
            exportEnded(job);
    }
}

void SettingsDataCard::showStoreNotices()
{
    const QStringList notices = m_model.storeNotices();
    m_storeNotices->setText(notices.join(QLatin1Char('\n')));
    m_storeNotices->setVisible(!notices.isEmpty());
}

QString SettingsDataCard::suggestedPath(const QDateTime &now)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(Csv::suggestedFileName(now));
}

void SettingsDataCard::exportCsv()
{
    if (isExporting())
        return;
    const QString suggested = suggestedPath(m_model.now().toTimeZone(m_model.timeZone()));
    const QString path =
        m_chooseFile
            ? m_chooseFile(window(), suggested)
            : SaveDialog::ask(window(), QStringLiteral("Export CSV"), suggested,
                              {QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
    if (path.isEmpty() || isExporting())
        return;
    CsvExport *job = m_model.startCsvExport(path);
    m_problem->hide();
    follow(job);
}

bool SettingsDataCard::isExporting() const
{
    const CsvExport *job = m_model.csvExport();
    return job && job->isRunning();
}

void SettingsDataCard::follow(CsvExport *job)
{
    connect(job, &CsvExport::percentChanged, this, &SettingsDataCard::showProgress);
    connect(job, &CsvExport::finished, this, [this, job] { exportEnded(job); });
    m_export->setEnabled(false);
    showProgress(job->percent());
}

void SettingsDataCard::showProgress(int percent)
{
    m_export->setText(progressText(percent));
}

void SettingsDataCard::exportEnded(CsvExport *job)
{
    m_export->setText(QStringLiteral("Export CSV\u2026"));
    m_export->setEnabled(true);
    if (job->succeeded() || job->wasCancelled()) {
        m_problem->hide();
    } else {
        m_problem->setText(SettingsText::exportFailed(QFileInfo(job->path()).fileName(), job->errorString()));
        m_problem->show();
    }
    m_model.forgetCsvExport();
}

void SettingsDataCard::confirmErase()
{
    OverlayCenter *overlay = OverlayCenter::of(this);
    if (!overlay)
        return;
    overlay->setPopup(std::nullopt);
    AppModel *model = &m_model;
    overlay->setDialog(OverlayCenter::Dialog{SettingsText::eraseTitle(m_model.allEvents().size()),
                                             QStringLiteral("A clean slate. This can't be undone."),
                                             QStringLiteral("Erase everything"), true,
                                             [model] { model->eraseEverything(); }});
    overlay->watchEscape();
}
