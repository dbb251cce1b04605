/*
 * Tests EventChunks, which holds VorpEvent records in chunks of EventChunks::chunkCapacity, and
 * the EventSnapshot its snapshot() returns, which later inserts, removals and edits leave alone.
 * Each test applies the same changes to the chunks and to a plain QList and compares the results.
 * Comparing element addresses shows which records a snapshot shares with the chunks rather than
 * copies. Helpers build records one second apart from a fixed base time, with ids set by hand, and
 * describe flattens id, time and note so a comparison catches an edit as well as a move. The last
 * test reads the snapshot from Store::events, including after saving and reopening.
 */
#include "models/EventSnapshot.h"
#include "models/Store.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A fixed base, so timestamps and their millisecond values are the same on every run.
const QDateTime base = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

// Builds an event at base plus the given seconds; negative seconds give a time before base. The id
// is overwritten after make. storeSnapshots passes 0, and its expected ids 1…6 show the store
// numbering events itself.
VorpEvent record(qint64 id, qint64 seconds)
{
    VorpEvent e = VorpEvent::make(base.addSecs(seconds), QStringLiteral("Terminal"), std::nullopt,
                                  std::nullopt, std::nullopt, EventSource::menuBar);
    e.id = id;
    return e;
}

QList<qint64> ids(const EventSnapshot &snapshot)
{
    QList<qint64> out;
    for (const VorpEvent &e : snapshot)
        out << e.id;
    return out;
}

QList<qint64> ids(const QList<VorpEvent> &list)
{
    // Wraps the list in an EventSnapshot, which, as plainListsAndEmptySnapshots shows, shares the
    // list's records instead of copying them.
    return ids(EventSnapshot(list));
}

// Identity, time and note of each record: what an edit changes.
QStringList describe(const QList<VorpEvent> &list)
{
    QStringList out;
    for (const VorpEvent &e : list)
        out << QStringLiteral("%1@%2:%3")
                   .arg(e.id)
                   .arg(e.timestamp.toMSecsSinceEpoch())
                   .arg(e.note.value_or(QString()));
    return out;
}

// Enough records for several chunks, one second apart, ids 1…n.
QList<VorpEvent> sequence(qsizetype n)
{
    QList<VorpEvent> list;
    // Record i has id i+1 at i seconds, so ids and times both ascend with position.
    for (qsizetype i = 0; i < n; ++i)
        list << record(i + 1, i);
    return list;
}

} // namespace

class TestEventSnapshot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A snapshot keeps showing what it was taken from, whatever the chunks do afterwards.
    void snapshotOutlivesChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("append") << "append";
        QTest::newRow("insert at the front") << "front";
        QTest::newRow("insert into a full chunk") << "middle";
        QTest::newRow("replace") << "replace";
        QTest::newRow("remove one") << "removeAt";
        QTest::newRow("remove many") << "removeIf";
        QTest::newRow("edit many") << "editIf";
        QTest::newRow("clear") << "clear";
    }
    void snapshotOutlivesChanges()
    {
        QFETCH(QString, change);
        // n exceeds two chunks' capacity, so the records span at least three chunks.
        const qsizetype n = EventChunks::chunkCapacity * 2 + 7;
        QList<VorpEvent> expected = sequence(n);
        EventChunks chunks;
        chunks.assign(expected);
        const EventSnapshot before = chunks.snapshot();
        // Flattened now, so the later check compares against text taken before the change, not a
        // second read of the same memory.
        const QStringList beforeRecords = describe(before.toList());

        if (change == QLatin1String("append")) {
            // Inserting at index n appends, and its time n stays after the last record, at n-1.
            chunks.insert(n, record(n + 1, n));
            expected << record(n + 1, n);
        } else if (change == QLatin1String("front")) {
            // A time of -1 s keeps the new front record the earliest.
            chunks.insert(0, record(n + 1, -1));
            expected.prepend(record(n + 1, -1));
        } else if (change == QLatin1String("middle")) {
            // An index inside the span of the first chunk's worth of records.
            const qsizetype at = EventChunks::chunkCapacity / 2 + 3;
            chunks.insert(at, record(n + 1, at));
            expected.insert(at, record(n + 1, at));
        } else if (change == QLatin1String("replace")) {
            VorpEvent edited = expected[5];
            edited.note = QStringLiteral("edited");
            chunks.replace(5, edited);
            expected[5] = edited;
        } else if (change == QLatin1String("removeAt")) {
            // Index chunkCapacity is the first record past one chunk's worth.
            chunks.removeAt(EventChunks::chunkCapacity);
            expected.removeAt(EventChunks::chunkCapacity);
        } else if (change == QLatin1String("editIf")) {
            // Every 1000th record, in each of the three chunks.
            const auto picked = [](const VorpEvent &e) { return e.id % 1000 == 0; };
            const auto mark = [](VorpEvent &e) { e.note = QStringLiteral("marked"); };
            // Ids 1…n contain n/1000 multiples of 1000, which is the count editIf must report.
            QCOMPARE(chunks.editIf(picked, mark), qsizetype(n / 1000));
            for (VorpEvent &e : expected) {
                if (picked(e))
                    mark(e);
            }
        } else if (change == QLatin1String("removeIf")) {
            const auto odd = [](const VorpEvent &e) { return e.id % 2 == 1; };
            // Both must report the same number of removed records.
            QCOMPARE(chunks.removeIf(odd), expected.removeIf(odd));
        } else {
            chunks.clear();
            expected.clear();
        }

        // The snapshot taken first must still show exactly what it showed before the change.
        QCOMPARE(describe(before.toList()), beforeRecords);
        QCOMPARE(chunks.size(), expected.size());
        QCOMPARE(ids(chunks.snapshot()), ids(expected));
        QCOMPARE(describe(chunks.snapshot().toList()), describe(expected));
    }

    // Holding a snapshot must not make a log copy the records: a new record lands in place, and an
    // edit copies only the chunk it touches.
    void changesCopyNoMoreThanOneChunk()
    {
        // Exactly three chunks' capacity, so the next record starts a fresh chunk.
        const qsizetype n = EventChunks::chunkCapacity * 3;
        EventChunks chunks;
        chunks.assign(sequence(n));
        const EventSnapshot held = chunks.snapshot();

        chunks.insert(n, record(n + 1, n)); // a fresh chunk
        chunks.insert(n + 1, record(n + 2, n + 1));
        // Appending leaves earlier records at the same address in both the held snapshot and a new
        // one.
        QCOMPARE(&chunks.snapshot()[0], &held[0]);
        QCOMPARE(&chunks.snapshot()[n - 1], &held[n - 1]);

        const EventSnapshot second = chunks.snapshot();
        chunks.insert(n + 2, record(n + 3, n + 2)); // into the chunk `second` shares
        // Inserting behind the record at n leaves that record where it was, and second still has
        // the n+2 records it had when taken.
        QCOMPARE(&chunks.snapshot()[n], &second[n]);
        QCOMPARE(second.size(), n + 2);

        VorpEvent edited = held[1];
        edited.note = QStringLiteral("edited");
        chunks.replace(1, edited);
        // Replacing index 1 copies only that record's chunk: the current record moves and the held
        // one keeps no note, while a record from the next chunk keeps its shared address.
        QVERIFY(&chunks.snapshot()[1] != &held[1]);
        QVERIFY(!held[1].note);
        QCOMPARE(&chunks.snapshot()[EventChunks::chunkCapacity], &held[EventChunks::chunkCapacity]);
    }

    // What a reader of two snapshots learns of the change between them: new records at the end
    // leave the earlier ones in place; an edit is found within the chunk it copied; anything that
    // moves records is neither.
    void snapshotsTellHowTheyDiffer_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("extends");
        QTest::addColumn<int>("changedRanges"); // -1: the records do not line up
        QTest::newRow("nothing") << "none" << true << 0;
        // Per the table, extends holds only when nothing changed or records were only appended.
        // Changed ranges come only when the size is unchanged, so appends give -1 even though they
        // extend.
        QTest::newRow("one appended") << "append" << true << -1;
        QTest::newRow("appended past a full chunk") << "appendMany" << true << -1;
        QTest::newRow("an edit") << "edit" << false << 1;
        QTest::newRow("edits in two chunks") << "editTwo" << false << 2;
        QTest::newRow("inserted in the middle") << "insert" << false << -1;
        QTest::newRow("the last removed") << "removeLast" << false << -1;
        QTest::newRow("the last removed, one appended") << "removeAppend" << false << 1;
    }
    void snapshotsTellHowTheyDiffer()
    {
        QFETCH(QString, change);
        QFETCH(bool, extends);
        QFETCH(int, changedRanges);
        const qsizetype n = EventChunks::chunkCapacity * 2 + 10;
        EventChunks chunks;
        chunks.assign(sequence(n));
        const EventSnapshot before = chunks.snapshot();
        // Copies the record at index, gives the copy a note and writes it back with replace, so
        // the chunks copy rather than change in place.
        const auto edit = [&](qsizetype index) {
            VorpEvent e = chunks[index];
            e.note = QStringLiteral("edited");
            chunks.replace(index, e);
        };
        if (change == QLatin1String("append")) {
            chunks.insert(n, record(n + 1, n));
        } else if (change == QLatin1String("appendMany")) {
            for (qsizetype i = 0; i < EventChunks::chunkCapacity; ++i)
                chunks.insert(n + i, record(n + i + 1, n + i));
        } else if (change == QLatin1String("edit")) {
            edit(5);
        } else if (change == QLatin1String("editTwo")) {
            edit(5);
            edit(n - 1);
        } else if (change == QLatin1String("insert")) {
            // Time 2 s at index 3 keeps times ascending but shifts every later record by one.
            chunks.insert(3, record(n + 1, 2));
        } else if (change == QLatin1String("removeLast")) {
            chunks.removeAt(n - 1);
        } else if (change == QLatin1String("removeAppend")) {
            chunks.removeAt(n - 1);
            // Back to n records with a new last record: sizes match, so the change shows as one
            // range.
            chunks.insert(n - 1, record(n + 1, n));
        }
        const EventSnapshot after = chunks.snapshot();
        QCOMPARE(after.extends(before), extends);
        // Any snapshot extends the empty one.
        QVERIFY(after.extends(EventSnapshot()));
        const auto ranges = after.rangesChangedFrom(before);
        // Compared as -1 when rangesChangedFrom gives nothing, matching the table's column.
        QCOMPARE(ranges ? int(ranges->size()) : -1, changedRanges);
        if (!ranges)
            return;
        // Every record outside the ranges is the very same one.
        for (qsizetype i = 0; i < n; ++i) {
            const bool inRange = std::any_of(ranges->cbegin(), ranges->cend(),
                                             [i](const auto &r) { return i >= r.first && i < r.second; });
            // Outside the ranges a record must sit at the same address in both snapshots; the
            // edited indices 5 and n-1 must show a different note.
            if (!inRange)
                QCOMPARE(&after[i], &before[i]);
            else if (change.startsWith(QLatin1String("edit")) && (i == 5 || i == n - 1))
                QVERIFY(after[i].note != before[i].note);
        }
    }

    // Random edits against a plain list: indexing, iteration both ways, lower bounds and slices
    // agree across chunk boundaries.
    void matchesAPlainList()
    {
        // A fixed seed of 7 makes the sequence of operations the same on every run.
        QRandomGenerator random(7);
        EventChunks chunks;
        QList<VorpEvent> plain;
        QList<EventSnapshot> held;
        QList<QList<VorpEvent>> heldExpected;
        qint64 nextId = 1;
        for (int step = 0; step < 12'000; ++step) {
            // op 0–5 inserts (0–3 at the end, 4–5 anywhere including the end), 6–7 removes and 8–9
            // replaces. An empty list always inserts, so removal and replacement never see zero
            // records.
            const int op = int(random.bounded(10));
            if (op < 6 || plain.isEmpty()) {
                const qsizetype at = op < 4 ? plain.size() : qsizetype(random.bounded(int(plain.size()) + 1));
                // Timestamps ascend with the position, as the store keeps them.
                const auto secondsOf = [](const VorpEvent &e) { return base.secsTo(e.timestamp); };
                qint64 seconds = 0;
                // The new record takes the time of the record before it, or one second before the
                // first when inserted at the front; equal times keep the order non-decreasing.
                if (at > 0)
                    seconds = secondsOf(plain[at - 1]);
                else if (!plain.isEmpty())
                    seconds = secondsOf(plain.first()) - 1;
                const VorpEvent e = record(nextId++, seconds);
                chunks.insert(at, e);
                plain.insert(at, e);
            } else if (op < 8) {
                const qsizetype at = qsizetype(random.bounded(int(plain.size())));
                chunks.removeAt(at);
                plain.removeAt(at);
            } else {
                const qsizetype at = qsizetype(random.bounded(int(plain.size())));
                VorpEvent e = plain[at];
                e.note = QString::number(step);
                chunks.replace(at, e);
                plain[at] = e;
            }
            // Steps 0, 1000, … 11000 each keep a snapshot and a copy of the list, twelve in all.
            if (step % 1000 == 0) {
                held << chunks.snapshot();
                heldExpected << plain;
            }
        }
        const EventSnapshot all = chunks.snapshot();
        // True for a snapshot from chunks; plainListsAndEmptySnapshots shows it false for empty
        // and plain-list snapshots.
        QVERIFY(all.isTimeOrdered());
        QCOMPARE(describe(all.toList()), describe(plain));
        for (qsizetype i = 0; i < plain.size(); i += 97)
            QCOMPARE(all[i].id, plain[i].id);
        QList<qint64> backwards;
        // Walking backwards and prepending rebuilds the forward order.
        for (auto it = all.crbegin(); it != all.crend(); ++it)
            backwards.prepend(it->id);
        QCOMPARE(backwards, ids(plain));
        for (int k = 0; k < 20; ++k) {
            const qsizetype i = qsizetype(random.bounded(int(plain.size())));
            const qint64 t = plain[i].timestamp.toMSecsSinceEpoch();
            const auto expected =
                std::lower_bound(plain.cbegin(), plain.cend(), t, [](const VorpEvent &e, qint64 v) {
                    return e.timestamp.toMSecsSinceEpoch() < v;
                });
            QCOMPARE(all.lowerBound(t), expected - plain.cbegin());
            // j is clipped to the size; slice(i, j) is half-open, as mid(i, j - i) is.
            const qsizetype j = std::min(plain.size(), i + qsizetype(random.bounded(5000)));
            QCOMPARE(describe(all.slice(i, j).toList()), describe(plain.mid(i, j - i)));
            QCOMPARE((all.begin() + i)->id, plain[i].id);
            QCOMPARE(all.end() - (all.begin() + i), plain.size() - i);
        }
        // Every held snapshot must still match the list as it was when taken, after all the later
        // steps.
        for (qsizetype h = 0; h < held.size(); ++h)
            QCOMPARE(describe(held[h].toList()), describe(heldExpected[h]));
    }

    void plainListsAndEmptySnapshots()
    {
        // A default snapshot is empty, and isTimeOrdered reports false for it.
        const EventSnapshot none;
        QVERIFY(none.isEmpty());
        QCOMPARE(none.begin(), none.end());
        QVERIFY(none.toList().isEmpty());
        QVERIFY(!none.isTimeOrdered());

        const QList<VorpEvent> list = sequence(3);
        const EventSnapshot shared(list);
        QCOMPARE(&shared[0], &list[0]); // no copy of a plain list either
        // A snapshot of a plain list is not reported as time-ordered, even though these records
        // ascend.
        QVERIFY(!shared.isTimeOrdered());
        QCOMPARE(ids(shared.slice(1, 3)), (QList<qint64>{2, 3}));
        // An end before the start gives an empty slice, not an error.
        QVERIFY(shared.slice(2, 1).isEmpty());
        QCOMPARE(shared.last().id, 3);
    }

    // The store's own list is a snapshot that its later changes leave alone.
    void storeSnapshots()
    {
        QTemporaryDir dir;
        auto store = Store::open(dir.filePath(QStringLiteral("Grumblix.store")));
        QVERIFY(store);
        // Five events at 0, 10, … 40 s, which the store numbers 1…5.
        for (int i = 0; i < 5; ++i) {
            VorpEvent e = record(0, i * 10);
            store->insert(e);
        }
        const EventSnapshot before = store->events();
        VorpEvent late = record(0, 15); // lands between the second and the third
        store->insert(late);
        VorpEvent first = before.first();
        first.note = QStringLiteral("edited");
        // Both the edit and the removal come after before was taken.
        QVERIFY(store->update(first));
        QVERIFY(store->removeEvent(before.last().id));

        QCOMPARE(ids(before), (QList<qint64>{1, 2, 3, 4, 5}));
        QVERIFY(!before.first().note);
        // Event 6 sits between 2 and 3 by time, and 5 is gone.
        QCOMPARE(ids(store->events()), (QList<qint64>{1, 2, 6, 3, 4}));
        QCOMPARE(store->events().first().note, std::optional<QString>(QStringLiteral("edited")));
        QVERIFY(store->save());

        // The reopened store shows the same order, so it is kept on disk.
        store.reset();
        auto reopened = Store::open(dir.filePath(QStringLiteral("Grumblix.store")));
        QVERIFY(reopened);
        QCOMPARE(ids(reopened->events()), (QList<qint64>{1, 2, 6, 3, 4}));
    }
};

QTEST_GUILESS_MAIN(TestEventSnapshot)
#include "tst_eventsnapshot.moc"
