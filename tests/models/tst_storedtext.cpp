#include "models/Store.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

const QString withNul = QStringLiteral("a") + QChar(QChar::Null) + QStringLiteral("b");
const QString asStored = QStringLiteral("a\uFFFDb");

// The bytes of one column of the first row, as any reader of the file gets them.
QByteArray storedBytes(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    const auto close = qScopeGuard([&] {
        sqlite3_finalize(statement);
        sqlite3_close(db);
    });
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK ||
        sqlite3_step(statement) != SQLITE_ROW)
        return "(unreadable)";
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, 0));
    return QByteArray(bytes, sqlite3_column_bytes(statement, 0));
}

} // namespace

// No text reaches the store's file with a NUL inside, whichever field it is in and however the
// record was made: readers that stop at a NUL (the sqlite3 shell, scripts) would see it cut short.
class TestStoredText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void noStoredTextHoldsANul_data();
    void noStoredTextHoldsANul();
    void newRecordsHoldTheTextAsStored();
};

void TestStoredText::noStoredTextHoldsANul_data()
{
    QTest::addColumn<QByteArray>("column");
    for (const char *column : {"appName", "bundleIdentifier", "triggerKey", "note", "sourceRaw"})
        QTest::newRow(column) << QByteArray("VorpEvent.") + column;
    for (const char *column : {"key", "name", "emoji"})
        QTest::newRow(column) << QByteArray("Trigger.") + column;
}

void TestStoredText::noStoredTextHoldsANul()
{
    QFETCH(QByteArray, column);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Grumblix.store"));
    {
        auto store = Store::open(path);
        QVERIFY(store);
        // Filled in by hand, past every helper that makes records, and edited after the insert:
        // the write itself replaces the NUL.
        VorpEvent event;
        event.uuid = QUuid::createUuid();
        event.timestamp = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        store->insert(event);
        QVERIFY(store->save());
        event.appName = event.bundleIdentifier = event.triggerKey = event.note = withNul;
        event.sourceRaw = withNul;
        QVERIFY(store->update(event));
        Trigger trigger;
        trigger.key = trigger.name = trigger.emoji = withNul;
        store->insert(trigger);
        QVERIFY(store->save());
    }
    const QList<QByteArray> table = column.split('.');
    QCOMPARE(storedBytes(path, "SELECT " + table[1] + " FROM " + table[0]), asStored.toUtf8());
}

void TestStoredText::newRecordsHoldTheTextAsStored()
{
    // What the program shows and exports is what the file says, from the first moment.
    const VorpEvent event = VorpEvent::make(QDateTime::currentDateTimeUtc(), withNul, withNul, withNul,
                                            withNul, EventSource::url);
    QCOMPARE(event.appName, asStored);
    QCOMPARE(event.bundleIdentifier, asStored);
    QCOMPARE(event.triggerKey, asStored);
    QCOMPARE(event.note, asStored);
    const Trigger trigger = Trigger::make(withNul, withNul, withNul, 0, false);
    QCOMPARE(trigger.key, asStored);
    QCOMPARE(trigger.name, asStored);
    QCOMPARE(trigger.emoji, asStored);
}

QTEST_GUILESS_MAIN(TestStoredText)
#include "tst_storedtext.moc"
