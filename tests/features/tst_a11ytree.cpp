/*
 * For every scene that a11yScenes lists, builds the scene and checks Qt's accessibility tree
 * against two rules. everyControlIsNamed walks the tree from the window's interface. It flags each
 * control role that needsName lists and that has a blank name, and each Client that carries a name
 * or description. It also fails if the walk met no control at all. everyDrawnTextIsTold renders
 * each visible widget alone into TextProbe to collect the text it paints. It flags each such
 * widget whose interface, or its scroll area's interface for a viewport, is a Client or has a
 * blank name. Faults are gathered and reported together, one per line.
 */
#include "support/A11yScenes.h"
#include "support/TestSupport.h"
#include "ui/SpringAnimator.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QtTest>

using namespace TestSupport;

namespace {

// What a widget draws as text when painted alone (no children, no background): a paint device whose
// engine only writes down the text items it is handed.
class TextProbe : public QPaintDevice
{
public:
    explicit TextProbe(const QSize &size) : m_size(size) {}
    // A const accessor returning the mutable engine lets QPainter record text through it.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QString text() const { return m_engine.text; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres from pixels at 96 dpi (254/960 is 25.4/96), so 960 px gives 254 mm.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            // INT_MAX colours, as for a true-colour device.
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        // Any metric not listed above reads as 0.
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming every feature lets QPainter call these overrides directly instead of emulating
        // missing ones.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        // Items are appended with no separator, so "OK" and "Cancel" read "OKCancel". Only
        // emptiness and the quoted text in faults depend on this.
        void drawTextItem(const QPointF &, const QTextItem &item) override { text += item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QString text;
    };
    QSize m_size;
    mutable Engine m_engine;
};

QString drawnText(QWidget *widget)
{
    // A size of at least 1x1 keeps the probe valid even for a widget with no area.
    TextProbe probe(widget->size().expandedTo(QSize(1, 1)));
    // Empty render flags leave out both the background and the children, so only this widget's own
    // painting is recorded.
    widget->render(&probe, QPoint(), QRegion(), QWidget::RenderFlags());
    // Trimming makes whitespace-only drawing count as no text.
    return probe.text().trimmed();
}

// Roles that say nothing without a name: the controls, and the dialogs, notices, charts and headings.
bool needsName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Link:
    case QAccessible::Dialog:
    case QAccessible::AlertMessage:
    case QAccessible::Notification:
    case QAccessible::Chart:
    case QAccessible::Heading:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    // An interface without its own QObject, such as a list item, shows as "(part)".
    QString what = object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("(part)");
    if (object && !object->objectName().isEmpty())
        what += QLatin1Char('#') + object->objectName();
    return what + QStringLiteral(" role ") + QString::number(iface->role(), 16) + QStringLiteral(" '") +
           iface->text(QAccessible::Name) + QLatin1Char('\'');
}

// Every shown object under `iface`: a control without a name, or a filler that says something.
void walk(QAccessibleInterface *iface, QStringList &faults, int &controls, int depth = 0)
{
    // Invisible interfaces are skipped together with all their children. The depth cap of 60 ends
    // the recursion in a tree that loops or runs very deep, and a null child from child(i) ends
    // there too.
    if (!iface || depth > 60 || iface->state().invisible)
        return;
    const QAccessible::Role role = iface->role();
    const QString name = iface->text(QAccessible::Name).trimmed();
    if (needsName(role)) {
        ++controls;
        if (name.isEmpty())
            faults << QStringLiteral("unnamed: ") + describe(iface);
    }
    // A Client is a plain container here, so any name or description on it is reported.
    if (role == QAccessible::Client && (!name.isEmpty() || !iface->text(QAccessible::Description).isEmpty()))
        faults << QStringLiteral("filler with text: ") + describe(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), faults, controls, depth + 1);
}

} // namespace

// The accessibility tree of every scene a user meets, as Qt hands it to AT-SPI: every control has a
// role and a name, and every widget that draws text tells it.
class TestA11yTree : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Both tests share one data table, so each runs over the same scene rows.
    void everyControlIsNamed_data() { scenes(); }
    void everyControlIsNamed();
    void everyDrawnTextIsTold_data() { scenes(); }
    void everyDrawnTextIsTold();

private:
    static void scenes();
};

void TestA11yTree::initTestCase()
{
    TestSupport::isolateFolders();
    // A fixed locale keeps the drawn texts the same from run to run. With animations off each
    // scene is checked in its final state.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SpringAnimator::setAnimationsEnabled(false);
}

void TestA11yTree::scenes()
{
    QTest::addColumn<QString>("scene");
    for (const A11ySceneRow &row : a11yScenes())
        QTest::newRow(qPrintable(row.name)) << row.name;
}

void TestA11yTree::everyControlIsNamed()
{
    QFETCH(QString, scene);
    const auto s = buildA11yScene(scene);
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(s->window.get());
    QVERIFY(root);
    QStringList faults;
    int controls = 0;
    walk(root, faults, controls);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // A walk that met no control would pass vacuously, so this is an error too.
    QVERIFY2(controls > 0, "the walk found no control at all");
}

void TestA11yTree::everyDrawnTextIsTold()
{
    QFETCH(QString, scene);
    const auto s = buildA11yScene(scene);
    QStringList faults;
    QList<QWidget *> widgets = s->window->findChildren<QWidget *>();
    // findChildren leaves out the window itself, so it is added in front.
    widgets.prepend(s->window.get());
    for (QWidget *widget : std::as_const(widgets)) {
        if (!widget->isVisible() || widget->size().isEmpty())
            continue;
        const QString text = drawnText(widget);
        if (text.isEmpty())
            continue;
        // A scroll area's viewport draws what the scroll area (a list, a text editor) tells.
        QWidget *teller = widget;
        // The viewport paints the list or editor's text, but the scroll area is what carries its
        // role and name.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget->parentWidget());
            area && area->viewport() == widget)
            teller = area;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(teller);
        QVERIFY(iface);
        // Either a Client role or a blank name means the drawn text is told to no one.
        if (iface->role() == QAccessible::Client || iface->text(QAccessible::Name).trimmed().isEmpty())
            faults << QStringLiteral("draws '%1' but tells nothing: %2").arg(text, describe(iface));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestA11yTree)
#include "tst_a11ytree.moc"
