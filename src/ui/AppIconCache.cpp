/*
 * Looks up application icons by identifier through a resolver that can be swapped, and keeps the
 * icons it finds in a process-wide hash. Identifiers with no icon fall back to a shared
 * placeholder and are not stored, so they are asked again next time. paintAppIcon and AppIconView
 * draw the result, and they treat the placeholder differently from a real icon.
 */
#include "ui/AppIconCache.h"

#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QtMath>

namespace {

struct State
{
    AppIconCache::Resolver resolver;
    QHash<QString, QIcon> cache;
};

State &state()
{
    static State s;
    return s;
}

QIcon themeResolver(const QString &bundleID)
{
    return QIcon::hasThemeIcon(bundleID) ? QIcon::fromTheme(bundleID) : QIcon();
}

} // namespace

void AppIconCache::setResolver(Resolver resolver)
{
    // Icons found by another resolver are not this one's answers.
    state().resolver = std::move(resolver);
    state().cache.clear();
}

QIcon AppIconCache::placeholder()
{
    static const QIcon icon(Icons::path(QStringLiteral("app.dashed")));
    return icon;
}

bool AppIconCache::isPlaceholder(const QIcon &icon)
{
    // Works because placeholder() always returns copies of one static icon, and they share its
    // cache key.
    return icon.cacheKey() == placeholder().cacheKey();
}

QIcon AppIconCache::icon(const std::optional<QString> &bundleID)
{
    // A missing identifier gets the placeholder at once, without asking any resolver.
    if (!bundleID)
        return placeholder();
    State &s = state();
    const auto it = s.cache.constFind(*bundleID);
    if (it != s.cache.constEnd())
        return it.value();
    const QIcon found = s.resolver ? s.resolver(*bundleID) : themeResolver(*bundleID);
    // Null results are not cached, so an application installed later is found on the next lookup.
    if (found.isNull())
        return placeholder();
    s.cache.insert(*bundleID, found);
    return found;
}

void AppIconCache::clear()
{
    state().cache.clear();
}

int AppIconCache::cachedCount()
{
    return int(state().cache.size());
}

AppIconView::AppIconView(const std::optional<QString> &bundleID, qreal size, QWidget *parent)
    : QWidget(parent), m_bundleID(bundleID), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppIconView::setBundleID(const std::optional<QString> &bundleID)
{
    m_bundleID = bundleID;
    update();
}

QSize AppIconView::sizeHint() const
{
    return QSize(qCeil(m_size), qCeil(m_size));
}

void paintAppIcon(QPainter &p, const QRectF &box, const std::optional<QString> &bundleID, qreal dpr)
{
    const QIcon icon = AppIconCache::icon(bundleID);
    if (AppIconCache::isPlaceholder(icon)) {
        // A template symbol: drawn in the secondary text colour.
        Icons::paint(p, box, QStringLiteral("app.dashed"), Theme::dim);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Asks for a pixmap at the box size rounded up and at the device pixel ratio. It is then
    // scaled smoothly into the exact box.
    const QPixmap pm = icon.pixmap(QSize(qCeil(box.width()), qCeil(box.height())), dpr);
    p.drawPixmap(box, pm, QRectF(pm.rect()));
    p.restore();
}

void AppIconView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Centres the square icon in the widget. A 20×20 widget with a size of 16 gets a box at (2,2).
    const QRectF box(QRectF(rect()).center().x() - m_size / 2, QRectF(rect()).center().y() - m_size / 2,
                     m_size, m_size);
    paintAppIcon(p, box, m_bundleID, devicePixelRatioF());
}
