/*
 * Drives the kit's custom widgets through QtTest and checks their geometry, painting, signals,
 * keyboard and mouse handling, input methods and accessibility against fixed numbers.
 * TestKitControls is one QObject whose private slots QtTest runs in the order declared, and each
 * _data slot feeds rows to its namesake through QFETCH. initTestCase runs first and turns spring
 * animations off globally, so animated values such as lift, knob, mark and sink are read at their
 * end points straight after an event; only the switch test turns them on for a while. Popups need
 * an overlay host, which the Host helper installs on an 800×600 window. The application clipboard
 * and forced colour schemes are the other shared state.
 */
#include "support/TestSupport.h"
#include "support/TriggerFixtures.h"
#include "ui/AchievementBanner.h"
#include "ui/ChunkyButton.h"
#include "ui/ChunkySegmented.h"
#include "ui/DialogCard.h"
#include "ui/Fonts.h"
#include "ui/GXDropdown.h"
#include "ui/GXTextField.h"
#include "ui/GXToggles.h"
#include "ui/IconButton.h"
#include "ui/LineEditorKeyTable.h"
#include "ui/OverlayCenter.h"
#include "ui/OverlayHost.h"
#include "ui/SpringAnimator.h"
#include "ui/TextBounds.h"
#include "ui/Theme.h"
#include "ui/TriggerGrid.h"

#include <QAccessible>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Builds n plain options with values v0, v1, … and labels Option 0, Option 1, …. Tests that need
// an emoji or a divider set it on the returned copy. An n of 0 gives an empty list.
QList<GXOption> options(int n)
{
    QList<GXOption> list;
    for (int i = 0; i < n; ++i)
        list << GXOption{QStringLiteral("v%1").arg(i), QStringLiteral("Option %1").arg(i), std::nullopt,
                         false};
    return list;
}

// A window with an overlay host, for controls that open popups.
struct Host
{
    // The 800-px width matters: the placement test expects menus to be kept 12 px inside it.
    QWidget content;
    // Where tests read back the open popup and dismiss it.
    OverlayCenter *center;
    Host()
    {
        content.resize(800, 600);
        // Installed in the constructor, so dropdowns created on content afterwards have somewhere
        // to open their menus.
        center = OverlayHost::install(&content)->center();
    }
    // Popup, focus and key tests need a shown, exposed and active window, so each test calls this
    // after placing its widgets.
    void show()
    {
        content.show();
        QVERIFY(QTest::qWaitForWindowExposed(&content));
        content.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&content));
    }
};

} // namespace

class TestKitControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before any test slot.
    void initTestCase()
    {
        TestSupport::isolateFolders();
        // With animations off every spring jumps to its target at once, which the exact QCOMPAREs
        // of lift, knob, mark and sink depend on.
        SpringAnimator::setAnimationsEnabled(false);
    }

    void gridShowsFirstTen();
    void gridSelection_data();
    void gridSelection();
    void gridTooltips();
    void gridClicksAndDigits();
    void gridDigitsLeaveTextFieldsAlone();
    void gridTileLiftsAndSinks();
    void tileNameShrinksBeforeItIsCut_data();
    void tileNameShrinksBeforeItIsCut();
    void segmented();
    void switchRowToggles();
    void switchLabelWrapsWhereNarrow();
    void checkboxToggles();
    void textFieldClearAndSubmit();
    void textFieldTakesAPastePastQtsDefaultLimit();
    void textFieldFocusFromBox();
    void textBoundsReadLocallyAsTheWholeTextSegments_data();
    void textBoundsReadLocallyAsTheWholeTextSegments();
    // The editing rows and their checks come from LineEditorKeyTable; these slots only hand them
    // to QtTest.
    void editorEditsAsQtsLineEdit_data() { LineEditorKeyTable::addRows(); }
    void editorEditsAsQtsLineEdit() { LineEditorKeyTable::checkRow(); }
    void editorClaimsKeysAsQtsLineEdit_data() { LineEditorKeyTable::addClaimRows(); }
    void editorClaimsKeysAsQtsLineEdit() { LineEditorKeyTable::checkClaim(); }
    void editorLaysOutOnlyWhatItShows_data();
    void editorLaysOutOnlyWhatItShows();
    void editorMouseSelects();
    void editorContextMenuEdits();
    void editorKeepsItsKeysFromWindowShortcuts();
    void editorShowsInputMethodsTheCursorsNeighbourhood();
    void editorIsAnEditableTextToAssistiveTechnology();
    void dropdownShowsCurrent();
    void dropdownSymbolTakesInk_data();
    void dropdownSymbolTakesInk();
    void dropdownPicksByMouse();
    void dropdownKeyboard_data();
    void dropdownKeyboard();
    void dropdownMenuKeys();
    void dropdownTellsItsValueAndOptions();
    void dropdownRingFollowsHowItWasReached();
    void dropdownScrollsFromFifteen();
    void dropdownMenuPlacement();
    void iconButton();
    void chunkyButtonSinks();
    void ghostButton();
    void banner();
};

void TestKitControls::gridShowsFirstTen()
{
    // Twelve triggers in five columns: only the first ten become tiles, t0 to t9, in order.
    TriggerGrid grid(Fixtures::numberedTriggers(12), std::nullopt, 5, false);
    QCOMPARE(grid.tiles().size(), 10);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(grid.tiles().at(i)->trigger().key, QStringLiteral("t%1").arg(i));
    // Ten tiles in five columns make two rows, so the height is 2 × 44 + 6 + 2 = 96 px. An empty
    // grid takes no height at all.
    QCOMPARE(grid.heightForWidth(400), 2 * 44 + 6 + 2);
    TriggerGrid empty({}, std::nullopt, 5, false);
    QVERIFY(empty.tiles().isEmpty());
    QCOMPARE(empty.heightForWidth(400), 0);
    // Tiles share the width in equal columns, 6 apart.
    grid.resize(5 * 60 + 4 * 6 + 2, grid.heightForWidth(0));
    // A width of 5 × 60 + 4 × 6 + 2 = 326 gives 60-px columns. Tile 1 therefore starts at 60 + 6 =
    // 66, tile 5 opens the second row at 44 + 6 = 50, and each tile is 46 high.
    grid.show();
    QCOMPARE(grid.tiles().at(1)->x(), 66);
    QCOMPARE(grid.tiles().at(5)->y(), 50);
    QCOMPARE(grid.tiles().at(0)->height(), 46);
}

void TestKitControls::gridSelection_data()
{
    // The selected key, if any, and the index of the tile expected to be marked, or −1 for none.
    QTest::addColumn<std::optional<QString>>("selected");
    QTest::addColumn<int>("red");
    QTest::newRow("none") << std::optional<QString>() << -1;
    QTest::newRow("unknown key") << std::optional<QString>(QStringLiteral("nope")) << -1;
    // Eleven triggers make only ten tiles, so selecting the eleventh marks nothing.
    QTest::newRow("hidden eleventh") << std::optional<QString>(QStringLiteral("t10")) << -1;
    QTest::newRow("third") << std::optional<QString>(QStringLiteral("t2")) << 2;
}

void TestKitControls::gridSelection()
{
    QFETCH(std::optional<QString>, selected);
    QFETCH(int, red);
    TriggerGrid grid(Fixtures::numberedTriggers(11), selected, 5, false);
    // At most one tile is marked: every tile other than the expected index must be unselected.
    for (int i = 0; i < grid.tiles().size(); ++i)
        QCOMPARE(grid.tiles().at(i)->isSelected(), i == red);
    // Selection can also be set after construction.
    grid.setSelected(QStringLiteral("t0"));
    QVERIFY(grid.tiles().at(0)->isSelected());
}

void TestKitControls::gridTooltips()
{
    // With digit keys on (fourth argument true), tiles 0 to 8 name keys 1 to 9 and tile 9 names 0,
    // in the order of the digit row.
    TriggerGrid numbered(Fixtures::numberedTriggers(10), std::nullopt, 5, true);
    QCOMPARE(numbered.tiles().at(0)->toolTip(), QStringLiteral("Trigger 0 — press 1"));
    QCOMPARE(numbered.tiles().at(9)->toolTip(), QStringLiteral("Trigger 9 — press 0"));
    // Without digit keys the tooltip is the name alone.
    TriggerGrid plain(Fixtures::numberedTriggers(3), std::nullopt, 5, false);
    QCOMPARE(plain.tiles().at(1)->toolTip(), QStringLiteral("Trigger 1"));
}

void TestKitControls::gridClicksAndDigits()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QStringList picked;
    // Both grids report into the same list, so its order shows which grid produced each pick and
    // by which path.
    auto *grid = new TriggerGrid(Fixtures::numberedTriggers(10), std::nullopt, 5, true,
                                 [&](const Trigger &t) { picked << t.key; });
    auto *plain = new TriggerGrid(Fixtures::numberedTriggers(3), std::nullopt, 3, false,
                                  [&](const Trigger &t) { picked << t.key; });
    layout->addWidget(grid);
    layout->addWidget(plain);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(grid->tiles().at(3), Qt::LeftButton);
    // Key 1 picks t0 and key 0 picks t9. The plain grid, built with digits off, adds nothing, and
    // Ctrl+1 is ignored because only bare digits count.
    QTest::keyClick(&window, Qt::Key_1);
    QTest::keyClick(&window, Qt::Key_0);
    QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier); // not the bare digit
    QTest::mouseClick(plain->tiles().at(2), Qt::LeftButton);
    QCOMPARE(picked, (QStringList{QStringLiteral("t3"), QStringLiteral("t0"), QStringLiteral("t9"),
                                  QStringLiteral("t2")}));
    // Clicking the selected tile reports it again; clearing is the caller's business.
    grid->setSelected(QStringLiteral("t3"));
    QTest::mouseClick(grid->tiles().at(3), Qt::LeftButton);
    QCOMPARE(picked.last(), QStringLiteral("t3"));
}

void TestKitControls::gridDigitsLeaveTextFieldsAlone()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    int picks = 0;
    auto *field = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(new TriggerGrid(Fixtures::numberedTriggers(5), std::nullopt, 5, true,
                                      [&](const Trigger &) { ++picks; }));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The line edit holds focus, so the digit types into it and the grid must not count it as a
    // pick.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_2);
    QCOMPARE(field->text(), QStringLiteral("2"));
    QCOMPARE(picks, 0);
}

void TestKitControls::gridTileLiftsAndSinks()
{
    TriggerTile tile(Fixtures::numberedTriggers(1).first());
    tile.resize(60, 46);
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
    // A leave event first forces the unhovered state, whatever the pointer's position when the
    // tile appeared.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&tile, &leave);
    QCOMPARE(tile.lift(), 0.0);
    // Entering raises the tile to its full lift of 2.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&tile, &enter);
    QCOMPARE(tile.lift(), 2.0);
    QTest::mousePress(&tile, Qt::LeftButton, {}, QPoint(10, 10));
    // Pressed, the tile keeps its hover look.
    QCOMPARE(tile.lift(), 2.0);
    QCOMPARE(tile.press(), 1.0);
    // Releasing lets the press fall back to 0, while the pointer is still inside and keeps the
    // lift.
    QTest::mouseRelease(&tile, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(tile.press(), 0.0);
    QCOMPARE(tile.lift(), 2.0);
}

void TestKitControls::tileNameShrinksBeforeItIsCut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("cell");
    // The name's size in pixels, and whether it shows whole.
    QTest::addColumn<qreal>("size");
    QTest::addColumn<bool>("whole");
    // "Production" is 73 wide at 14 px: 49.6 at 9.5, 34.7 at 70 % of that; "Management" 42.3 at 70 %.
    QTest::newRow("room to spare") << QStringLiteral("Production") << 60 << 9.5 << true;
    // Worked: at cell 40 the size is 9.5 × 40 / 49.63 ≈ 7.66. At cell 35 it is ≈ 6.70, still above
    // the floor of 6.65, which is 70 % of 9.5.
    QTest::newRow("shrunk to its cell") << QStringLiteral("Production") << 40 << 9.5 * 40 / 49.63 << true;
    QTest::newRow("fits only at 70 %") << QStringLiteral("Production") << 35 << 9.5 * 35 / 49.63 << true;
    // At cell 34, scaling would give ≈ 6.51, which is below 6.65. The size stops at the floor and
    // the name is cut instead.
    QTest::newRow("too wide at 70 %") << QStringLiteral("Production") << 34 << 6.65 << false;
    // Management is 60.43 wide at 9.5. Cell 43 gives ≈ 6.76, so it stays whole; cell 36 would fall
    // to ≈ 5.66, below the floor, so it is cut.
    QTest::newRow("a wider name at 70 %") << QStringLiteral("Management") << 43 << 9.5 * 43 / 60.43 << true;
    QTest::newRow("a wider name, cut") << QStringLiteral("Management") << 36 << 6.65 << false;
}

void TestKitControls::tileNameShrinksBeforeItIsCut()
{
    QFETCH(QString, name);
    QFETCH(int, cell);
    QFETCH(qreal, size);
    QFETCH(bool, whole);
    TriggerTile tile(Trigger::make(QStringLiteral("k"), name, QStringLiteral("🔥"), 0, true));
    // The tile is sized from the cell plus kSlabRoom on both axes, so the rows need to state only
    // the cell.
    tile.resize(cell + TriggerTile::kSlabRoom, TriggerTile::kHeight + TriggerTile::kSlabRoom);
    // The size is compared within 0.02 px, and the actual value is printed on failure.
    QVERIFY2(qAbs(tile.nameSize() - size) < 0.02, qPrintable(QString::number(tile.nameSize())));
    if (whole) {
        QCOMPARE(tile.shownName(), name);
    } else {
        // A cut name ends in U+2026, and everything before that mark is a prefix of the full name.
        QVERIFY(tile.shownName().endsWith(QChar(0x2026)));
        QVERIFY(name.startsWith(tile.shownName().chopped(1)));
    }
}

void TestKitControls::segmented()
{
    // Three segments with the first one chosen, sized to the hint so that segmentRects match what
    // the mouse hits.
    ChunkySegmented control({QStringLiteral("System"), QStringLiteral("Paper"), QStringLiteral("Night")}, 0);
    control.resize(control.sizeHint());
    QSignalSpy changed(&control, &ChunkySegmented::selectionChanged);
    QSignalSpy activated(&control, &ChunkySegmented::activated);
    const QList<QRectF> rects = control.segmentRects();
    QCOMPARE(rects.size(), 3);
    // Segments abut with no gap: each one starts where the previous one ends.
    QCOMPARE(rects.at(1).left(), rects.at(0).right());
    // A click in the third segment chooses it, and selectionChanged fires once with index 2.
    QTest::mouseClick(&control, Qt::LeftButton, {}, rects.at(2).center().toPoint());
    QCOMPARE(control.selection(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().first().toInt(), 2);
    // The chosen segment again: written again, nothing changes.
    QTest::mouseClick(&control, Qt::LeftButton, {}, rects.at(2).center().toPoint());
    QCOMPARE(changed.count(), 1);
    // activated fires for both clicks, selectionChanged only for the one that changed the choice.
    QCOMPARE(activated.count(), 2);
    // Left moves the choice from 2 to 1.
    QTest::keyClick(&control, Qt::Key_Left);
    QCOMPARE(control.selection(), 1);
    // −1 is accepted and leaves no segment chosen.
    control.setSelection(-1);
    QCOMPARE(control.selection(), -1);
}

void TestKitControls::switchRowToggles()
{
    GXSwitch row(QStringLiteral("Show the toast"));
    // At 400 px wide, x = 250 falls in the empty space between the label and the switch.
    row.resize(400, row.sizeHint().height());
    QSignalSpy toggled(&row, &QAbstractButton::toggled);
    // The empty space between the label and the switch toggles too.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(250, row.height() / 2));
    QVERIFY(row.isChecked());
    // The knob is already at 1.0 because animations are off.
    QCOMPARE(row.knob(), 1.0);
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(5, row.height() / 2));
    QVERIFY(!row.isChecked());
    QCOMPARE(toggled.count(), 2);
    // Setting the state in code moves the knob too, not only clicks.
    row.setChecked(true);
    QCOMPARE(row.knob(), 1.0);
    // A richer label takes no clicks of its own.
    auto *label = new QWidget;
    row.setLabelWidget(label);
    // The row makes the label widget transparent to the mouse, so clicks on it fall through to the
    // row.
    QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The knob slides with the spring when animated.
    SpringAnimator::setAnimationsEnabled(true);
    // Right after the click the state is already unchecked while the knob is still near 1.
    // QTRY_COMPARE then polls until the spring settles at 0.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(250, row.height() / 2));
    QVERIFY(!row.isChecked());
    QVERIFY(row.knob() > 0.5);
    QTRY_COMPARE(row.knob(), 0.0);
    // Animations are turned off again, so later tests keep reading end values.
    SpringAnimator::setAnimationsEnabled(false);
}

void TestKitControls::switchLabelWrapsWhereNarrow()
{
    const QString text = QStringLiteral("Friday report, every Friday at 16:00");
    GXSwitch row(text);
    const QFontMetricsF font(Fonts::rounded(13, QFont::DemiBold));
    // At its natural width the row fits on one line, and heightForWidth must agree with sizeHint
    // there.
    const int oneLine = row.sizeHint().height();
    QVERIFY(row.hasHeightForWidth());
    QCOMPARE(row.heightForWidth(row.sizeHint().width()), oneLine);
    // Narrower than its text, the label takes a second line and the row grows to hold it.
    const int narrow = 42 + 24 + 130;
    // The minimum width below is the widest word plus 24 + 42, so this width leaves 130 px for the
    // label. That is too little for the whole text, so the row must be at least two font lines
    // tall.
    QVERIFY(row.heightForWidth(narrow) >= qFloor(2 * font.height()));
    // No narrower than its widest word.
    QCOMPARE(row.minimumSizeHint().width(),
             qCeil(font.horizontalAdvance(QStringLiteral("report,"))) + 24 + 42);
    // Drawn so: ink in the upper and the lower part of the label.
    row.resize(narrow, row.heightForWidth(narrow));
    // The row is rendered onto white, so any pixel with grey below 128 counts as ink.
    QImage image(row.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    row.render(&image);
    // Scans the leftmost 130 columns, the label's share of the narrow width, between the given
    // rows.
    const auto inkIn = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 130; ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    // Ink in both the top third and the bottom third means two lines were drawn, not one clipped
    // line.
    QVERIFY(inkIn(0, image.height() / 3));
    QVERIFY(inkIn(2 * image.height() / 3, image.height()));
}

void TestKitControls::checkboxToggles()
{
    GXCheckbox box(QStringLiteral("Weekly report"));
    box.resize(box.sizeHint());
    // A click near the right edge checks the box, and mark() reaches 1.0 at once.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 3, box.height() / 2));
    QVERIFY(box.isChecked());
    QCOMPARE(box.mark(), 1.0);
    // Space toggles the box back from the keyboard.
    QTest::keyClick(&box, Qt::Key_Space);
    QVERIFY(!box.isChecked());
}

void TestKitControls::textFieldClearAndSubmit()
{
    int submits = 0;
    // This field is built with a placeholder, an icon name, a true flag and a submit callback, and
    // it shows a clear button while it holds text.
    GXTextField field(QStringLiteral("Search"), QStringLiteral("magnifyingglass"), true, [&] { ++submits; });
    field.resize(240, 32);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    // While the field is empty the clear button stays hidden; typing shows it.
    QVERIFY(field.clearButton()->isHidden());
    QCOMPARE(field.lineEdit()->placeholderText(), QStringLiteral("Search"));
    QTest::keyClicks(field.lineEdit(), QStringLiteral("printer"));
    QVERIFY(field.clearButton()->isVisible());
    // Return runs the callback once and leaves the text in place.
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    QCOMPARE(submits, 1);
    QCOMPARE(field.text(), QStringLiteral("printer"));
    QSignalSpy changed(&field, &GXTextField::textChanged);
    // The clear button empties the text with exactly one textChanged and hides itself again.
    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    QCOMPARE(field.text(), QString());
    QCOMPARE(changed.count(), 1);
    QVERIFY(field.clearButton()->isHidden());

    // A field built from a placeholder alone never shows the clear button, even when it holds
    // text.
    GXTextField plain(QStringLiteral("Name"));
    plain.setText(QStringLiteral("x"));
    QVERIFY(plain.clearButton()->isHidden());
    QTest::keyClick(plain.lineEdit(), Qt::Key_Return); // no callback: nothing happens
    QCOMPARE(plain.text(), QStringLiteral("x"));
}

void TestKitControls::textFieldTakesAPastePastQtsDefaultLimit()
{
    // Qt's own line edit cuts at 32,767 characters without a word.
    const QString pasted = QString(40'000, u'k') + QStringLiteral("end");
    GXTextField field(QStringLiteral("Search"), QStringLiteral("magnifyingglass"), true);
    field.resize(240, 32);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    // Pastes with Ctrl+V into the focused inner line edit. The trailing "end" shows the text was
    // not cut short.
    QGuiApplication::clipboard()->setText(pasted);
    field.lineEdit()->setFocus();
    QTest::keyClick(field.lineEdit(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field.text(), pasted);
    // setText accepts 80,006 characters as well.
    field.setText(pasted + pasted);
    QCOMPARE(field.text().size(), 2 * pasted.size());
}

void TestKitControls::textFieldFocusFromBox()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit;
    auto *field = new GXTextField(QStringLiteral("Note"), QStringLiteral("pencil.circle.fill"));
    layout->addWidget(other);
    layout->addWidget(field);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus starts elsewhere, so the click has to move it.
    other->setFocus();
    QVERIFY(!field->isFieldFocused());
    QSignalSpy focus(field, &GXTextField::focusChanged);
    // The icon area, left of the text.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(14, field->height() / 2));
    QVERIFY(field->isFieldFocused());
    // focusChanged fires exactly once, carrying true.
    QCOMPARE(focus.count(), 1);
    QCOMPARE(focus.first().first().toBool(), true);
}

namespace {

// Texts for the segmentation cases, each repeated past the steps' look-back and a chunk of the count.
QString repeatedTo(const QString &piece, qsizetype size)
{
    // Appends whole pieces until the size is reached, so the result can overrun by up to one piece
    // less one character. An empty piece never grows the text.
    QString text;
    while (text.size() < size)
        text += piece;
    return text;
}

// Collects every grapheme boundary from Qt's own finder run over the whole text, with 0 and
// text.size() included. The test compares TextBounds against this list.
QList<qsizetype> wholeTextBoundaries(const QString &text)
{
    QList<qsizetype> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary returns −1 after the last boundary, which ends the loop once text.size() has
    // been added.
    for (qsizetype b = 0; b >= 0; b = finder.toNextBoundary())
        bounds.append(b);
    return bounds;
}

} // namespace

void TestKitControls::textBoundsReadLocallyAsTheWholeTextSegments_data()
{
    QTest::addColumn<QString>("text");
    // Each row is at least 9000 UTF-16 units, built from a repeated piece.
    QTest::newRow("words and CR LF") << repeatedTo(QStringLiteral("build broke\r\nagain, twice. "), 9000);
    QTest::newRow("combining runs") << repeatedTo(QStringLiteral("e\u0301\u0323 a\u0300\u0300\u0300\u0300 "),
                                                  9000);
    QTest::newRow("emoji without a blank")
        << repeatedTo(QStringLiteral("\U0001F921\U0001F44D\U0001F3FD\u2615\uFE0F\U0001F4A2"), 9000);
    QTest::newRow("ZWJ families") << repeatedTo(
        QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D"
                       "\U0001F466\U0001F469\u200D\U0001F4BB"),
        9000);
    QTest::newRow("a long run of flags")
        << QStringLiteral("x") + repeatedTo(QStringLiteral("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), 9000);
    QTest::newRow("right to left with marks")
        << repeatedTo(QStringLiteral("\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD \u0627\u064E\u0644 "), 9000);
    QTest::newRow("Hangul jamo and Devanagari")
        << repeatedTo(QStringLiteral("\u1100\u1161\u11A8\u0915\u094D\u0937\u093F "), 9000);
}

void TestKitControls::textBoundsReadLocallyAsTheWholeTextSegments()
{
    QFETCH(QString, text);
    const QList<qsizetype> bounds = wholeTextBoundaries(text);
    // The whole-text count is one less than the number of boundaries. With a cap of 100, every row
    // (each having far more graphemes) counts to 101, one past the cap.
    QCOMPARE(TextBounds::countGraphemes(text), bounds.size() - 1);
    QCOMPARE(TextBounds::countGraphemes(text, 100), 101);
    // b indexes the last boundary at or before pos, and it only moves forward as pos grows.
    qsizetype b = 0;
    for (qsizetype pos = 0; pos <= text.size(); ++pos) {
        while (b + 1 < bounds.size() && bounds[b + 1] <= pos)
            ++b;
        // at is true exactly when pos is one of Qt's boundaries.
        const bool at = bounds[b] == pos;
        // QFAIL with the position stops at the first mismatch instead of reporting one per
        // position over some 9000 positions.
        if (TextBounds::isGraphemeBoundary(text, pos) != at)
            QFAIL(qPrintable(QStringLiteral("boundary at %1").arg(pos)));
        // Worked with boundaries {0, 2, 5}: pos 3 is inside a cluster, so next is 5 and previous
        // is 2. pos 2 is a boundary, so next is 5 and previous is 0.
        const qsizetype next = at ? (b + 1 < bounds.size() ? bounds[b + 1] : pos) : bounds[b + 1];
        if (TextBounds::nextGrapheme(text, pos) != next)
            QFAIL(qPrintable(QStringLiteral("next from %1").arg(pos)));
        // At the text's end no later boundary exists, so next is pos itself; at 0, previous stays
        // 0.
        const qsizetype previous = at ? (b > 0 ? bounds[b - 1] : 0) : bounds[b];
        if (TextBounds::previousGrapheme(text, pos) != previous)
            QFAIL(qPrintable(QStringLiteral("previous from %1").arg(pos)));
    }
}

void TestKitControls::editorLaysOutOnlyWhatItShows_data()
{
    // Each piece is repeated to a million characters.
    QTest::addColumn<QString>("piece");
    QTest::newRow("words") << QStringLiteral("the vorping simulator crashed again ");
    QTest::newRow("one long word") << QStringLiteral("x");
    QTest::newRow("colour emoji") << QStringLiteral("\U0001F921\U0001F4A2\U0001F9E8");
    QTest::newRow("right to left") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ");
}

void TestKitControls::editorLaysOutOnlyWhatItShows()
{
    QFETCH(QString, piece);
    const QString megabyte = repeatedTo(piece, 1'000'000);
    // Builds a fresh 190 × 28 editor in the kit's font for each call and returns its rendering
    // together with the character span it laid out.
    const auto shown = [](const QString &text, qsizetype cursor) {
        LineEditor editor;
        editor.setFont(Fonts::rounded(13, QFont::DemiBold));
        editor.resize(190, 28);
        editor.setText(text);
        editor.setCursorPosition(cursor);
        return std::pair{editor.grab().toImage(), editor.laidOutSpan()};
    };
    // At either end the field shows what a field holding only that end of the text shows.
    const qsizetype tailStart = TextBounds::snapToGrapheme(megabyte, megabyte.size() - 2000);
    const QString head = megabyte.left(TextBounds::snapToGrapheme(megabyte, 2000));
    const QString tail = megabyte.mid(tailStart);
    const auto [atEnd, endSpan] = shown(megabyte, megabyte.size());
    // Pixel equality with the tail-only editor shows that the rest of the megabyte has no effect
    // on what is drawn at the end.
    QCOMPARE(atEnd, shown(tail, tail.size()).first);
    // The laid-out span ends at the text's end and covers fewer than 4096 characters.
    QVERIFY(endSpan.second == megabyte.size() && endSpan.second - endSpan.first < 4096);
    const auto [atHome, homeSpan] = shown(megabyte, 0);
    // The same check at the start: it renders as the first 2000 characters do, and its layout
    // begins at 0.
    QCOMPARE(atHome, shown(head, 0).first);
    QVERIFY(homeSpan.first == 0 && homeSpan.second < 4096);

    // Walking and typing keep the cursor in the box and the layout near it.
    LineEditor editor;
    editor.setFont(Fonts::rounded(13, QFont::DemiBold));
    editor.resize(190, 28);
    editor.setText(megabyte);
    QSignalSpy changed(&editor, &LineEditor::textChanged);
    // Nine steps, each played 40 times. After every single key the cursor must lie inside the
    // laid-out span, the span must stay under 4096, and the cursor's centre must stay inside the
    // box.
    for (const char *step : {"Left", "Ctrl+Left", "Left", "=q", "Home", "Right", "=w", "Backspace", "End"}) {
        for (int i = 0; i < 40; ++i) {
            LineEditorKeyTable::play(&editor, QString::fromLatin1(step));
            const auto [from, to] = editor.laidOutSpan();
            QVERIFY(from <= editor.cursorPosition() && editor.cursorPosition() <= to);
            QVERIFY(to - from < 4096);
            QVERIFY(editor.rect().contains(editor.cursorRect().center()));
        }
    }
    // Only the two typing steps and Backspace edit: 40 q and 40 w are added and 40 characters
    // removed. The text ends 40 longer after 120 textChanged signals.
    QCOMPARE(editor.text().size(), megabyte.size() + 40);
    QCOMPARE(changed.count(), 120);
}

void TestKitControls::editorMouseSelects()
{
    LineEditor editor;
    editor.resize(300, 28);
    editor.setText(QStringLiteral("printer on fire"));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const int y = editor.height() / 2;
    // Moving the cursor to a position and reading its rectangle gives that position's x; each
    // click that follows sets the cursor again.
    const auto xOf = [&](qsizetype pos) {
        editor.setCursorPosition(pos);
        return editor.cursorRect().center().x();
    };
    // In "printer on fire", position 9 sits before the n of on, 13 before the r of fire, and 0
    // before the p.
    const int onX = xOf(9), fireX = xOf(13), startX = xOf(0);
    QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(onX, y));
    QCOMPARE(editor.cursorPosition(), qsizetype(9));
    QTest::mouseClick(&editor, Qt::LeftButton, Qt::ShiftModifier, QPoint(fireX, y));
    // Shift-click extends the selection from 9 to 13, covering characters 9 to 12.
    QCOMPARE(editor.selectedText(), QStringLiteral("n fi"));
    QTest::mousePress(&editor, Qt::LeftButton, {}, QPoint(startX, y));
    QTest::mouseMove(&editor, QPoint(onX, y));
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, QPoint(onX, y));
    // A drag from 0 to 9 selects the first nine characters.
    QCOMPARE(editor.selectedText(), QStringLiteral("printer o"));
    // A double-click at 13 selects the word fire.
    QTest::mouseDClick(&editor, Qt::LeftButton, {}, QPoint(fireX, y));
    QCOMPARE(editor.selectedText(), QStringLiteral("fire"));
    QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(fireX, y)); // the third click
    QCOMPARE(editor.selectedText(), editor.text());
}

void TestKitControls::editorContextMenuEdits()
{
    LineEditor editor;
    editor.setText(QStringLiteral("abc"));
    // Selects the b at index 1, so Cut, Copy and Delete have something to act on. The clipboard
    // holds text, so Paste is enabled too.
    editor.setSelection(1, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    // Creates the standard menu and lists its enabled actions by plain title, with the shortcut
    // part after a tab and the & marks stripped. The unique_ptr owns the menu and is moved out
    // together with the list.
    const auto menuOf = [&] {
        std::unique_ptr<QMenu> menu(editor.createStandardContextMenu());
        QStringList enabled;
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->isEnabled())
                enabled << action->text().section(u'\t', 0, 0).remove(u'&');
        return std::pair{std::move(menu), enabled};
    };
    // Triggers every action whose plain title matches.
    const auto trigger = [](QMenu *menu, const QString &title) {
        for (QAction *action : menu->actions())
            if (action->text().section(u'\t', 0, 0).remove(u'&') == title)
                action->trigger();
    };
    auto [menu, enabled] = menuOf();
    // Undo is absent because nothing has been edited yet.
    QCOMPARE(enabled, (QStringList{"Cut", "Copy", "Paste", "Delete", "Select All"}));
    trigger(menu.get(), QStringLiteral("Delete"));
    QCOMPARE(editor.text(), QStringLiteral("ac"));
    auto [again, nowEnabled] = menuOf();
    // After Delete there is no selection, so Cut, Copy and Delete are off, and Undo is now on.
    QCOMPARE(nowEnabled, (QStringList{"Undo", "Paste", "Select All"}));
    // Paste inserts at the cursor, where the deleted b was.
    trigger(again.get(), QStringLiteral("Paste"));
    QCOMPARE(editor.text(), QStringLiteral("aXYc"));
    // The menu built before the paste still works, and its Undo reverts the paste.
    trigger(again.get(), QStringLiteral("Undo"));
    QCOMPARE(editor.text(), QStringLiteral("ac"));
}

void TestKitControls::editorKeepsItsKeysFromWindowShortcuts()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new GXTextField(QStringLiteral("Search"));
    layout->addWidget(field);
    int digit = 0, undo = 0;
    // Window shortcuts for the bare 2 and for the platform's Undo sequence; each one counts its
    // activations.
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_2), &window), &QShortcut::activated,
                     [&] { ++digit; });
    QObject::connect(new QShortcut(QKeySequence::Undo, &window), &QShortcut::activated, [&] { ++undo; });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->lineEdit()->setFocus();
    // Through the window, as a real key press goes, so that the shortcut map sees it.
    QTest::keyClick(window.windowHandle(), Qt::Key_2);
    QTest::keyClick(window.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    // Both keys went to the focused field: 2 was typed and Ctrl+Z then undid it inside the field,
    // so neither shortcut fired.
    QCOMPARE(digit, 0);
    QCOMPARE(undo, 0);
    QCOMPARE(field->text(), QString()); // typed, then undone by the field itself
    // With no field focused, the same 2 reaches the window shortcut.
    field->lineEdit()->clearFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_2);
    QCOMPARE(digit, 1);
}

void TestKitControls::editorShowsInputMethodsTheCursorsNeighbourhood()
{
    // A 21-character piece repeated to a million, with the cursor near the middle.
    const QString megabyte = repeatedTo(QStringLiteral("words and more words "), 1'000'000);
    LineEditor editor;
    editor.resize(190, 28);
    editor.setText(megabyte);
    editor.setCursorPosition(500'000);
    // Input methods get a window of text around the cursor and the cursor's offset inside it, not
    // the whole megabyte.
    const QString around = editor.inputMethodQuery(Qt::ImSurroundingText).toString();
    const int at = editor.inputMethodQuery(Qt::ImCursorPosition).toInt();
    QVERIFY(around.size() < 4096);
    // The window starts at 500,000 − at in the full text, so slicing from there must give back
    // exactly the window.
    QCOMPARE(megabyte.mid(500'000 - at, around.size()), around);
    // The cursor rectangle reported to the input method lies on the widget.
    QVERIFY(editor.rect().intersects(editor.inputMethodQuery(Qt::ImCursorRectangle).toRect()));

    // A composition shows but is not text until committed; the commit replaces the word before.
    QSignalSpy changed(&editor, &LineEditor::textChanged);
    // A pre-edit string with no commit is shown, but the text keeps its size and no textChanged
    // fires.
    QInputMethodEvent compose(QStringLiteral("\u3042"), {});
    QApplication::sendEvent(&editor, &compose);
    QCOMPARE(editor.text().size(), megabyte.size());
    QCOMPARE(changed.count(), 0);
    QInputMethodEvent commit;
    // Commits one character that replaces the six characters before the cursor. The text at
    // 499,994 becomes the committed character followed by the one that was at 500,000, and the
    // cursor lands after it at 499,995.
    commit.setCommitString(QStringLiteral("\u611B"), -6, 6);
    QApplication::sendEvent(&editor, &commit);
    QCOMPARE(editor.text().mid(500'000 - 6, 2), QStringLiteral("\u611B") + megabyte.at(500'000));
    QCOMPARE(editor.cursorPosition(), qsizetype(500'000 - 5));
    // Removing the pre-edit and applying the commit together count as one change.
    QCOMPARE(changed.count(), 1);
}

void TestKitControls::editorIsAnEditableTextToAssistiveTechnology()
{
    LineEditor editor;
    editor.setPlaceholderText(QStringLiteral("Search"));
    editor.setText(QStringLiteral("printer"));
    // Asks Qt's accessibility layer for the editor's interface, as an assistive tool would.
    QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(&editor);
    QVERIFY(a11y);
    QCOMPARE(a11y->role(), QAccessible::EditableText);
    // The placeholder serves as the accessible name, and the text serves as the value.
    QCOMPARE(a11y->text(QAccessible::Name), QStringLiteral("Search"));
    QCOMPARE(a11y->text(QAccessible::Value), QStringLiteral("printer"));
    QVERIFY(a11y->state().editable);
    QAccessibleTextInterface *text = a11y->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 7);
    // setText leaves the cursor at the end, at 7.
    QCOMPARE(text->cursorPosition(), 7);
    // Selection 0 from offset 1 to 4 covers characters 1 to 3.
    text->setSelection(0, 1, 4);
    QCOMPARE(editor.selectedText(), QStringLiteral("rin"));
    // Inserting at 0 through the editable-text interface edits the widget itself.
    a11y->editableTextInterface()->insertText(0, QStringLiteral("my "));
    QCOMPARE(editor.text(), QStringLiteral("my printer"));
}

void TestKitControls::dropdownShowsCurrent()
{
    QList<GXOption> opts = options(3);
    opts[1].emoji = QStringLiteral("🐛");
    // The third argument is the width, so the size hint is 180 by 32.
    GXDropdown dropdown(opts, QStringLiteral("v1"), 180);
    QCOMPARE(dropdown.currentOption()->label, QStringLiteral("Option 1"));
    QCOMPARE(dropdown.sizeHint(), QSize(180, 32));
    // A value that names no option leaves no current option.
    dropdown.setSelection(QStringLiteral("nothing"));
    QVERIFY(!dropdown.currentOption());
    // Without an overlay host there is nothing to open.
    QVERIFY(!dropdown.openMenu());
}

void TestKitControls::dropdownSymbolTakesInk_data()
{
    // Both schemes are run, so the symbol must follow the ink of each.
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << ColorScheme::Light;
    QTest::newRow("dark") << ColorScheme::Dark;
}

// A text symbol (not a colour emoji) before the closed field's label is drawn in the ink of the
// look, like the label, not in the painter's default black.
void TestKitControls::dropdownSymbolTakesInk()
{
    QFETCH(ColorScheme, scheme);
    // Forces the colour scheme for this scope, and Theme colours resolve under it.
    const Theme::ScopedScheme forced(scheme);
    QList<GXOption> opts = options(2);
    opts[0].emoji = QString(QChar(0x2731));
    GXDropdown dropdown(opts, QStringLiteral("v0"), 180);
    dropdown.resize(dropdown.sizeHint());
    // Renders onto transparency in premultiplied ARGB.
    QImage image(dropdown.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    dropdown.render(&image);
    const QColor field = Theme::well.resolve();
    const QColor ink = Theme::ink.resolve();
    // Sums the channel differences: 0 for equal colours, up to 765 for black against white.
    auto distance = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    // The symbol's box: from the field's left padding, inside the border.
    QColor strongest = field;
    // Keeps the pixel farthest from the field colour within the 14 × 16 box that starts at (10,
    // 8).
    for (int y = 8; y < 24; ++y)
        for (int x = 10; x < 24; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (distance(c, field) > distance(strongest, field))
                strongest = c;
        }
    // More than 200 from the field colour means the symbol left ink; within 60 of Theme::ink means
    // that ink is the look's ink colour.
    QVERIFY2(distance(strongest, field) > 200, qPrintable(strongest.name()));
    QVERIFY2(distance(strongest, ink) < 60,
             qPrintable(strongest.name() + QStringLiteral(" vs ") + ink.name()));
}

void TestKitControls::dropdownPicksByMouse()
{
    Host host;
    auto *dropdown =
        new GXDropdown(options(4), QStringLiteral("v1"), 180, std::nullopt, false, &host.content);
    dropdown->move(20, 20);
    host.show();
    QSignalSpy changed(dropdown, &GXDropdown::selectionChanged);
    QSignalSpy activated(dropdown, &GXDropdown::activated);
    // Clicking the field opens the menu with the current option's row marked, and four rows do not
    // scroll.
    QTest::mouseClick(dropdown, Qt::LeftButton);
    QVERIFY(dropdown->isMenuOpen());
    DropdownMenu *menu = dropdown->menu();
    QCOMPARE(menu->rows().size(), 4);
    QVERIFY(menu->rows().at(1)->isSelected());
    QVERIFY(!menu->isScrolling());
    // A click on the field while open lands on the backdrop: the menu closes and stays closed.
    const QPoint onField = dropdown->mapTo(&host.content, QPoint(10, 10));
    QWidget *under = host.content.childAt(onField);
    QVERIFY(under != dropdown);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&host.content, onField));
    // The backdrop click closed the popup without choosing anything.
    QVERIFY(!host.center->popup());
    QCOMPARE(activated.count(), 0);

    QTest::mouseClick(dropdown, Qt::LeftButton);
    // Picking row 3 selects v3, emits selectionChanged once and closes the menu.
    QTest::mouseClick(dropdown->menu()->rows().at(3), Qt::LeftButton);
    QCOMPARE(dropdown->selection().toString(), QStringLiteral("v3"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!host.center->popup());
    // Picking the selected option again closes the menu and changes nothing.
    QTest::mouseClick(dropdown, Qt::LeftButton);
    QVERIFY(dropdown->menu()->rows().at(3)->isSelected());
    QTest::mouseClick(dropdown->menu()->rows().at(3), Qt::LeftButton);
    // activated counts every pick, two so far, while selectionChanged stays at one.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(activated.count(), 2);
    QVERIFY(!host.center->popup());
}

void TestKitControls::dropdownKeyboard_data()
{
    // The start index (−1 for a value that names no option), the key with any modifier folded into
    // one int, the expected index afterwards, and whether the menu should open.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("selection");
    QTest::addColumn<bool>("opens");
    // Modifiers are OR-ed into the key so that Alt combinations fit the int column; the test
    // splits them back with QKeyCombination.
    const int alt = Qt::AltModifier;
    QTest::newRow("down chooses the next") << 0 << int(Qt::Key_Down) << 1 << false;
    QTest::newRow("up chooses the previous") << 2 << int(Qt::Key_Up) << 1 << false;
    QTest::newRow("page down as down") << 0 << int(Qt::Key_PageDown) << 1 << false;
    QTest::newRow("page up as up") << 1 << int(Qt::Key_PageUp) << 0 << false;
    QTest::newRow("down on the last stays") << 2 << int(Qt::Key_Down) << 2 << false;
    QTest::newRow("up on the first stays") << 0 << int(Qt::Key_Up) << 0 << false;
    QTest::newRow("end") << 0 << int(Qt::Key_End) << 2 << false;
    QTest::newRow("home") << 2 << int(Qt::Key_Home) << 0 << false;
    // From no current option, Down chooses the first.
    QTest::newRow("down from no option shown") << -1 << int(Qt::Key_Down) << 0 << false;
    QTest::newRow("left and right leave it alone") << 1 << int(Qt::Key_Right) << 1 << false;
    QTest::newRow("space opens") << 1 << int(Qt::Key_Space) << 1 << true;
    QTest::newRow("return opens") << 1 << int(Qt::Key_Return) << 1 << true;
    QTest::newRow("F4 opens") << 1 << int(Qt::Key_F4) << 1 << true;
    QTest::newRow("alt+down opens") << 1 << (alt | int(Qt::Key_Down)) << 1 << true;
    QTest::newRow("alt+up opens") << 1 << (alt | int(Qt::Key_Up)) << 1 << true;
}

// On the closed field the keys act as on a combo box: Up and Down choose without opening (and stop at
// the ends), the opening keys open the menu with the keyboard on the option shown.
void TestKitControls::dropdownKeyboard()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, selection);
    QFETCH(bool, opens);
    Host host;
    // A start of −1 uses a value that no option carries.
    const QVariant initial =
        start < 0 ? QVariant(QStringLiteral("gone")) : QVariant(QStringLiteral("v%1").arg(start));
    auto *dropdown = new GXDropdown(options(3), initial, 180, std::nullopt, false, &host.content);
    host.show();
    // Uses the Tab focus reason, as when a keyboard user arrives.
    dropdown->setFocus(Qt::TabFocusReason);
    QSignalSpy changed(dropdown, &GXDropdown::selectionChanged);
    QSignalSpy activated(dropdown, &GXDropdown::activated);
    const auto combination = QKeyCombination::fromCombined(key);
    QTest::keyClick(dropdown, combination.key(), combination.keyboardModifiers());
    QCOMPARE(dropdown->currentIndex(), selection);
    // The signals fire, once each, only when the choice moved without opening. Opening keys leave
    // both the choice and the counts alone.
    const bool moved = selection != start && !opens;
    QCOMPARE(changed.count(), moved ? 1 : 0);
    QCOMPARE(activated.count(), moved ? 1 : 0);
    QCOMPARE(dropdown->isMenuOpen(), opens);
    if (opens) {
        // Opened by a key, the menu's keyboard row starts on the option shown and is highlighted.
        QCOMPARE(dropdown->menu()->current(), selection);
        QVERIFY(dropdown->menu()->rows().at(selection)->isHighlighted());
    } else {
        QVERIFY(dropdown->hasFocus());
    }
}

// In the open menu Up and Down walk the rows round the ends, Return picks, Escape closes without
// picking; a click opens it with no row lit.
void TestKitControls::dropdownMenuKeys()
{
    Host host;
    auto *dropdown =
        new GXDropdown(options(3), QStringLiteral("v0"), 180, std::nullopt, false, &host.content);
    host.show();
    QTest::mouseClick(dropdown, Qt::LeftButton);
    QVERIFY(dropdown->isMenuOpen());
    DropdownMenu *menu = dropdown->menu();
    // Opened by a click, no row is lit, so current is −1.
    QCOMPARE(menu->current(), -1);
    QTest::keyClick(menu, Qt::Key_Down);
    // Down goes from −1 to 0, then to 1.
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->current(), 1);
    QVERIFY(menu->rows().at(1)->isHighlighted());
    QTest::keyClick(menu, Qt::Key_Up);
    QTest::keyClick(menu, Qt::Key_Up); // wraps to the last row
    QCOMPARE(menu->current(), 2);
    // Return picks the lit row and closes the menu.
    QTest::keyClick(menu, Qt::Key_Return);
    QCOMPARE(dropdown->selection().toString(), QStringLiteral("v2"));
    QVERIFY(!host.center->popup());
    // Escape closes without picking.
    dropdown->setFocus();
    // Space on the refocused field opens it; Down then Escape closes it with v2 still chosen.
    QTest::keyClick(dropdown, Qt::Key_Space);
    QVERIFY(dropdown->isMenuOpen());
    QTest::keyClick(dropdown->menu(), Qt::Key_Down);
    QTest::keyClick(dropdown->menu(), Qt::Key_Escape);
    QVERIFY(!host.center->popup());
    QCOMPARE(dropdown->selection().toString(), QStringLiteral("v2"));
}

// To a screen reader the closed drop-down is a combo box named by its owner whose value is the option
// shown, which it also gives as its text (where a reader reads a closed combo box's value); its items
// are the options, the one shown selected and, while the drop-down has the keyboard, focused.
void TestKitControls::dropdownTellsItsValueAndOptions()
{
    Host host;
    auto *dropdown =
        new GXDropdown(options(3), QStringLiteral("v1"), 180, std::nullopt, false, &host.content);
    dropdown->setAccessibleName(QStringLiteral("Sound"));
    host.show();
    // Focus is cleared, so at first the items report selected without focused.
    dropdown->clearFocus();
    QAccessibleInterface *combo = QAccessible::queryAccessibleInterface(dropdown);
    QCOMPARE(combo->role(), QAccessible::ComboBox);
    QCOMPARE(combo->text(QAccessible::Name), QStringLiteral("Sound"));
    QCOMPARE(combo->text(QAccessible::Value), QStringLiteral("Option 1"));
    QAccessibleTextInterface *text = combo->textInterface();
    QVERIFY(text);
    // Option 1 is 8 characters long, and text(7, 8) is its last character.
    QCOMPARE(text->characterCount(), 8);
    QCOMPARE(text->text(0, -1), QStringLiteral("Option 1"));
    QCOMPARE(text->text(7, 8), QStringLiteral("1"));
    // While closed, the combo box can expand but is not expanded.
    QVERIFY(combo->state().expandable && !combo->state().expanded);
    QCOMPARE(combo->childCount(), 3);
    const auto selectedItems = [combo] {
        QStringList names;
        for (int i = 0; i < combo->childCount(); ++i) {
            QAccessibleInterface *item = combo->child(i);
            if (item->state().selected)
                names << item->text(QAccessible::Name) +
                             (item->state().focused ? QStringLiteral(" focused") : QString());
        }
        return names;
    };
    // Each item is a list item under the combo box, found at its own index and returned as the
    // same object on every call. Every item is offscreen unless it is the one shown.
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface *item = combo->child(i);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->parent(), combo);
        QCOMPARE(combo->indexOfChild(item), i);
        QCOMPARE(combo->child(i), item); // made once
        QCOMPARE(bool(item->state().offscreen), i != 1);
    }
    QCOMPARE(selectedItems(), QStringList{QStringLiteral("Option 1")});
    const QAccessibleInterface *shown = combo->child(1);
    // The shown item reports the field's own rectangle in global coordinates.
    QCOMPARE(shown->rect(), QRect(dropdown->mapToGlobal(QPoint(0, 0)), dropdown->size()));
    dropdown->setFocus(Qt::TabFocusReason);
    // With keyboard focus, the selected item is also focused.
    QCOMPARE(selectedItems(), QStringList{QStringLiteral("Option 1 focused")});
    // The keys change all three: value, text and the selected item.
    QTest::keyClick(dropdown, Qt::Key_Down);
    QCOMPARE(combo->text(QAccessible::Value), QStringLiteral("Option 2"));
    QCOMPARE(text->text(0, -1), QStringLiteral("Option 2"));
    QCOMPARE(selectedItems(), QStringList{QStringLiteral("Option 2 focused")});
    // An item's press chooses it; open, the combo box is expanded.
    combo->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(dropdown->selection().toString(), QStringLiteral("v0"));
    // Space opens the menu, and the combo box then reports expanded.
    QTest::keyClick(dropdown, Qt::Key_Space);
    QVERIFY(combo->state().expanded);
    // A selection that names no option: no value, no text, nothing selected.
    QTest::keyClick(dropdown->menu(), Qt::Key_Escape);
    dropdown->setSelection(QStringLiteral("gone"));
    QCOMPARE(combo->text(QAccessible::Value), QString());
    QCOMPARE(text->characterCount(), 0);
    QCOMPARE(selectedItems(), QStringList());
}

void TestKitControls::dropdownRingFollowsHowItWasReached()
{
    Host host;
    // A plain button placed before the dropdown, so that Tab from it reaches the dropdown.
    auto *before = new QPushButton(QStringLiteral("before"), &host.content);
    auto *dropdown =
        new GXDropdown(options(3), QStringLiteral("v0"), 180, std::nullopt, false, &host.content);
    dropdown->move(20, 60);
    host.show();

    // Opened by a click and closed with Escape: no ring is left behind.
    QTest::mouseClick(dropdown, Qt::LeftButton);
    QVERIFY(dropdown->isMenuOpen());
    QTest::keyClick(dropdown->menu(), Qt::Key_Escape);
    QVERIFY(!host.center->popup());
    // A click followed by Escape leaves no ring.
    QVERIFY(!dropdown->showsFocusRing());

    // Reached with Tab it shows where the keyboard is, and loses the ring with the focus.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    // QTRY_VERIFY polls until the focus has moved.
    QTRY_VERIFY(dropdown->hasFocus());
    QVERIFY(dropdown->showsFocusRing());
    // Its menu opened and closed from the keyboard hands the keyboard, and the ring, back.
    QTest::keyClick(dropdown, Qt::Key_Space);
    QVERIFY(dropdown->isMenuOpen());
    QTest::keyClick(dropdown->menu(), Qt::Key_Escape);
    QVERIFY(!host.center->popup());
    QVERIFY(dropdown->hasFocus());
    QVERIFY(dropdown->showsFocusRing());
    before->setFocus();
    // Losing focus drops the ring.
    QVERIFY(!dropdown->showsFocusRing());
}

void TestKitControls::dropdownScrollsFromFifteen()
{
    Host host;
    auto *fourteen =
        new GXDropdown(options(14), QStringLiteral("v0"), 180, std::nullopt, false, &host.content);
    auto *fifteen =
        new GXDropdown(options(15), QStringLiteral("v0"), 180, std::nullopt, false, &host.content);
    host.show();
    // openMenu opens the menu directly, without a click.
    fourteen->openMenu();
    QVERIFY(!fourteen->menu()->isScrolling());
    // Fourteen rows are shown in full: 14 × 30 + 13 + 10 = 443 px.
    QCOMPARE(fourteen->menu()->height(), 14 * 30 + 13 + 10);
    // Dismisses the fourteen-row menu, so the next popup read back belongs to the fifteen-option
    // dropdown.
    host.center->dismiss();
    fifteen->openMenu();
    QVERIFY(fifteen->menu()->isScrolling());
    // From fifteen options on, the menu scrolls at the fixed kScrollHeight.
    QCOMPARE(fifteen->menu()->height(), DropdownMenu::kScrollHeight);
    // A divider before the first option still draws above it.
    QList<GXOption> opts = options(2);
    opts[0].dividerBefore = true;
    // A standalone menu, with no host needed, to measure where the rows are placed.
    DropdownMenu menu(opts, QStringLiteral("v0"));
    // Either the first row sits below 5 px or the hint exceeds 2 × 30 + 1 + 10 = 71; either way
    // room was made for the divider.
    QVERIFY(menu.rows().first()->y() > 5 || menu.sizeHint().height() > 2 * 30 + 1 + 10);
}

void TestKitControls::dropdownMenuPlacement()
{
    Host host;
    // Two dropdowns: the narrow one is 120 wide at (200, 40) and passes no menu width, while the
    // trailing one passes 240.0 and true.
    auto *narrow = new GXDropdown(options(3), QStringLiteral("v0"), 120, std::nullopt, false, &host.content);
    narrow->move(200, 40);
    auto *trailing = new GXDropdown(options(3), QStringLiteral("v0"), 120, 240.0, true, &host.content);
    trailing->move(760, 40);
    host.show();
    narrow->openMenu();
    const auto popup = *host.center->popup();
    // With no width given, the popup is as wide as the field and is anchored to its 120 × 32
    // rectangle.
    QCOMPARE(popup.width, 120.0);
    QCOMPARE(popup.anchor, QRectF(200, 40, 120, 32));
    // The card lines up with the field, the surface's shadow room aside.
    auto *surface = qobject_cast<PopoverSurface *>(popup.content.data());
    QVERIFY(surface);
    // Shadow margins make the surface larger than the card, so the card's edge is the surface
    // geometry plus the margin.
    QCOMPARE(surface->geometry().left() + PopoverSurface::shadowMargins().left(), 200);
    QCOMPARE(surface->cardRect().width(), 120);
    // The card sits 6 px below the field's bottom: 40 + 32 + 6 = 78.
    QCOMPARE(surface->geometry().top() + PopoverSurface::shadowMargins().top(), 40 + 32 + 6);
    host.center->dismiss();
    // The field spans x 760 to 880. The expected card left is 800 − 240 − 12 = 548, which puts the
    // card's right edge at 788.
    trailing->openMenu();
    const auto right = *host.center->popup();
    QCOMPARE(right.width, 240.0);
    // Right edge at 880 would leave the window: kept 12 inside an 800-wide host.
    QCOMPARE(right.content->geometry().left() + PopoverSurface::shadowMargins().left(), 800 - 240 - 12);
}

void TestKitControls::iconButton()
{
    int runs = 0;
    // Built from a symbol name, a colour, no help text, and an action run on click.
    IconButton button(QStringLiteral("trash"), Theme::red, std::nullopt, [&] { ++runs; });
    // Without help text there is no tooltip.
    QCOMPARE(button.toolTip(), QString());
    QCOMPARE(button.sizeHint(), QSize(28, 28));
    // Enabled, the symbol draws at 0.7 opacity; disabled, it draws at 0.25 and clicks run nothing.
    QCOMPARE(button.symbolOpacity(), 0.7);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 1);
    button.setEnabled(false);
    QCOMPARE(button.symbolOpacity(), 0.25);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 1);
    IconButton helped(QStringLiteral("trash"), Theme::red, QStringLiteral("Delete incident"));
    QCOMPARE(helped.toolTip(), QStringLiteral("Delete incident"));
}

void TestKitControls::chunkyButtonSinks()
{
    ChunkyButton button(QStringLiteral("Save trigger"), Theme::red, Theme::white);
    // With the fourth argument true, the button is smaller in both dimensions.
    ChunkyButton compact(QStringLiteral("Save trigger"), Theme::red, Theme::white, true);
    QVERIFY(compact.sizeHint().width() < button.sizeHint().width());
    QVERIFY(compact.sizeHint().height() < button.sizeHint().height());
    button.resize(button.sizeHint());
    int clicks = 0;
    connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    // Pressing sinks the face by kLift; releasing inside raises it again and counts one click.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(button.sink(), ChunkyButton::kLift);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(button.sink(), 0.0);
    QCOMPARE(clicks, 1);
    // The transparent corner takes clicks too.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(button.width() - 1, 0));
    QCOMPARE(clicks, 2);
}

void TestKitControls::ghostButton()
{
    GhostButton ghost(QStringLiteral("Dismiss"));
    int clicks = 0;
    connect(&ghost, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&ghost, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    // Only a lower bound on the height is checked.
    QVERIFY(ghost.sizeHint().height() >= 10);
}

void TestKitControls::banner()
{
    // A local type with emoji and title members is enough to build the banner.
    struct Unlocked
    {
        QString emoji = QStringLiteral("🏆");
        QString title = QStringLiteral("First Blood");
    };
    AchievementBanner banner{Unlocked{}};
    QCOMPARE(banner.emoji(), QStringLiteral("🏆"));
    QCOMPARE(banner.title(), QStringLiteral("First Blood"));
    QSignalSpy left(&banner, &AchievementBanner::left);
    // enter shows the banner at once. leave ends with left within 2 s, after which the banner is
    // hidden.
    banner.enter();
    QVERIFY(banner.isVisible());
    banner.leave();
    // QSignalSpy::wait runs the event loop until left arrives or 2000 ms pass.
    QVERIFY(left.wait(2000));
    QVERIFY(!banner.isVisible());
}

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestKitControls)
#include "tst_kit_controls.moc"
