/*
 * Records per page whether it is still preparing, in a child object created on first need and
 * found again by its object name, and runs deferred callbacks when that object signals ready; a
 * process-wide threshold says from how many incidents work moves to another thread.
 */
#include "ui/PageReadiness.h"

#include <QWidget>

namespace {
const char kName[] = "gx-page-readiness";
qsizetype g_workElsewhereFrom = 50'000;
} // namespace

qsizetype PageReadiness::workElsewhereFrom()
{
    return g_workElsewhereFrom;
}

void PageReadiness::setWorkElsewhereFrom(qsizetype incidents)
{
    g_workElsewhereFrom = incidents;
}

PageReadiness *PageReadiness::of(const QWidget *page)
{
    return page->findChild<PageReadiness *>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
}

void PageReadiness::setPreparing(QWidget *page, bool preparing)
{
    PageReadiness *readiness = of(page);
    if (!readiness) {
        // No marker and not preparing means the page is already ready, so no object is made just
        // to record that.
        if (!preparing)
            return;
        readiness = new PageReadiness(page);
        readiness->setObjectName(QLatin1String(kName));
    }
    if (readiness->m_preparing == preparing)
        return;
    readiness->m_preparing = preparing;
    if (!preparing)
        Q_EMIT readiness->ready();
}

bool PageReadiness::isPreparing(const QWidget *page)
{
    const PageReadiness *readiness = of(page);
    return readiness && readiness->m_preparing;
}

void PageReadiness::whenReady(QWidget *page, QObject *context, std::function<void()> then)
{
    if (!isPreparing(page)) {
        then();
        return;
    }
    // Single-shot: the callback runs on the first ready signal only, and Qt drops the connection
    // if `context` is destroyed before then.
    connect(of(page), &PageReadiness::ready, context, std::move(then), Qt::SingleShotConnection);
}
