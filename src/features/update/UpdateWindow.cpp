/*
 * Shows the state of an update service in its own window and turns the user's clicks into service
 * calls. Whenever the service changes, refresh() asks describeUpdateState() for the texts, which
 * parts to show and the actions of both buttons, and lays the window out again. run() then carries
 * out whichever of the two stored actions its button names. Download progress goes straight to the
 * bar. attach() builds the window only on the service's first request to present itself; after
 * that the window answers those requests itself.
 */
#include "features/update/UpdateWindow.h"

#include "features/update/UpdateWindowText.h"
#include "services/UpdateService.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

namespace {

// Tries a named theme icon first, then the application's window icon, then a generic update icon,
// and last the style's information icon, taking the first one that is not null.
QIcon programIcon()
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("grumblix"));
    if (icon.isNull())
        icon = qApp->windowIcon();
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("system-software-update"));
    if (icon.isNull())
        icon = qApp->style()->standardIcon(QStyle::SP_MessageBoxInformation);
    return icon;
}

} // namespace

UpdateWindow::UpdateWindow(UpdateService &service, QWidget *parent)
    : QWidget(parent, Qt::Window), m_service(service)
{
    setWindowTitle(QStringLiteral("Software Update"));
    // Closing only hides the window, so it and its connections to the service live on and
    // present() can show it again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_icon = new QLabel(this);
    m_icon->setPixmap(programIcon().pixmap(64, 64));
    m_icon->setFixedSize(72, 72);
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_heading = new QLabel(this);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    m_heading->setFont(headingFont);
    m_heading->setWordWrap(true);

    m_detail = new QLabel(this);
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_notesLabel = new QLabel(QStringLiteral("Release notes:"), this);
    QFont notesFont = m_notesLabel->font();
    notesFont.setBold(true);
    m_notesLabel->setFont(notesFont);

    // Notes come from the feed: nothing is fetched for display, and only web links open, in the
    // browser.
    m_notes = new QTextBrowser(this);
    m_notes->setOpenLinks(false);
    connect(m_notes, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
            QDesktopServices::openUrl(url);
    });
    m_notes->setMinimumHeight(180);

    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);

    m_automatic = new QCheckBox(QStringLiteral("Automatically check for updates"), this);
    // The box writes straight to the service; refresh() blocks its signals while copying the
    // service's value back, so that copy does not call the setter again.
    connect(m_automatic, &QCheckBox::toggled, &m_service, &UpdateService::setAutomaticallyChecks);

    m_primary = new QPushButton(this);
    m_primary->setDefault(true);
    m_secondary = new QPushButton(this);
    // As in a dialog: Return clicks the focused button, else the primary one (keyPressEvent).
    m_primary->setAutoDefault(true);
    m_secondary->setAutoDefault(true);
    connect(m_primary, &QPushButton::clicked, this, [this] { run(m_primaryAction); });
    connect(m_secondary, &QPushButton::clicked, this, [this] { run(m_secondaryAction); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_automatic);
    buttons->addStretch(1);
    buttons->addWidget(m_secondary);
    buttons->addWidget(m_primary);
    // Tab goes the way the row reads, left to right.
    setTabOrder(m_automatic, m_secondary);
    setTabOrder(m_secondary, m_primary);

    auto *text = new QVBoxLayout;
    text->setSpacing(8);
    text->addWidget(m_heading);
    text->addWidget(m_detail);
    text->addSpacing(4);
    text->addWidget(m_notesLabel);
    text->addWidget(m_notes, 1);
    text->addWidget(m_progress);
    text->addStretch(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(m_icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 16);
    root->setSpacing(16);
    root->addLayout(top, 1);
    root->addLayout(buttons);

    setMinimumWidth(520);

    connect(&m_service, &UpdateService::stateChanged, this, &UpdateWindow::refresh);
    connect(&m_service, &UpdateService::automaticallyChecksChanged, this, &UpdateWindow::refresh);
    connect(&m_service, &UpdateService::presentationRequested, this, &UpdateWindow::present);
    connect(&m_service, &UpdateService::downloadProgress, this, [this](qint64 received, qint64 total) {
        // An unknown total (zero or less) leaves the bar as it was. The +1 keeps the maximum above
        // zero, because a range of 0 to 0 would show the busy indicator. For example, 1500 bytes
        // of 1500 gives a range of 0 to 2 and a value of 1.
        if (total > 0) {
            // Scaled to kibibytes so large files fit the bar's int range.
            m_progress->setRange(0, int(total / 1024) + 1);
            m_progress->setValue(int(received / 1024));
        }
    });
    refresh();
}

void UpdateWindow::attach(UpdateService &service)
{
    // The connection is kept in a shared pointer, which the lambda captures, so the lambda can
    // disconnect itself. Disconnecting makes it one-shot: the window's own connection to
    // presentationRequested takes over from then on.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&service, &UpdateService::presentationRequested, &service, [&service, connection] {
        QObject::disconnect(*connection);
        // From now on the window itself answers the service's requests.
        auto *window = new UpdateWindow(service);
        // The window has no parent, so it is deleted when the service is destroyed.
        connect(&service, &QObject::destroyed, window, &QObject::deleteLater);
        // Called directly so that the request which created the window also shows it.
        window->present();
    });
}

void UpdateWindow::present()
{
    show();
    raise();
    activateWindow();
}

void UpdateWindow::keyPressEvent(QKeyEvent *event)
{
    // What no control took: Return is the primary button, Escape closes, as in a dialog.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A hidden or disabled primary button still swallows Return, so the key does nothing.
        if (m_primary->isVisible() && m_primary->isEnabled())
            m_primary->click();
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UpdateWindow::refresh()
{
    const UpdateWindowText text = describeUpdateState(m_service);
    m_heading->setText(text.heading);
    m_detail->setText(text.detail);
    // An empty detail text hides its label, so the layout leaves no gap for it.
    m_detail->setVisible(!text.detail.isEmpty());

    m_notesLabel->setVisible(text.showNotes);
    m_notes->setVisible(text.showNotes);
    if (text.showNotes) {
        const QString &notes = m_service.latest().notes;
        // Notes that look like HTML are rendered as HTML; anything else is shown as plain text.
        if (Qt::mightBeRichText(notes))
            m_notes->setHtml(notes);
        else
            m_notes->setPlainText(notes);
    }

    m_progress->setVisible(text.showProgress);
    // While busy the bar is indeterminate. Once work stops, a bar still left in that state is
    // reset to an empty 0 of 1, until downloadProgress sets a real range.
    if (text.busy) {
        m_progress->setRange(0, 0);
    } else if (text.showProgress && m_progress->maximum() == 0) {
        m_progress->setRange(0, 1);
        m_progress->setValue(0);
    }

    // The checkbox is shown only when the service is configured.
    m_automatic->setVisible(m_service.isConfigured());
    {
        const QSignalBlocker block(m_automatic);
        m_automatic->setChecked(m_service.automaticallyChecks());
    }

    m_primaryAction = text.primaryAction;
    m_secondaryAction = text.secondaryAction;
    m_primary->setText(text.primary);
    m_primary->setVisible(!text.primary.isEmpty());
    m_secondary->setText(text.secondary);
    m_secondary->setVisible(!text.secondary.isEmpty());
    // Widgets are shown or hidden above, so the window is resized to fit them.
    adjustSize();
}

void UpdateWindow::run(UpdateWindowText::Action action)
{
    using Action = UpdateWindowText::Action;
    switch (action) {
    case Action::None:
        break;
    case Action::Close:
        close();
        break;
    case Action::Check:
        m_service.checkForUpdates();
        break;
    case Action::Download:
        m_service.downloadUpdate();
        break;
    case Action::Cancel:
        m_service.cancel();
        break;
    case Action::ShowInFolder:
        // Opens the folder that holds the downloaded file, not the file itself.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_service.downloadedFile()).absolutePath()));
        break;
    case Action::Retry:
        // With no latest version known, a new check runs; with one, its download is tried again.
        if (m_service.latest().version.isEmpty())
            m_service.checkForUpdates();
        else
            m_service.downloadUpdate();
        break;
    }
}
