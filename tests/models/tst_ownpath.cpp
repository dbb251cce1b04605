/*
 * Checks OwnPath::problem, which judges whether a path the program keeps data at is the user's
 * own, over the ways another local user could set that path up. Each data row names a setup, says
 * whether it needs root, and gives the expected problem text. The test function builds that setup
 * with mkpath, symlink and lchown in a temporary folder and asks for the verdict. An empty
 * expectation means the path must pass; otherwise the returned message must start or end with the
 * text. A second test checks the same for a plain file with Kind::file.
 */
#include "models/OwnPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// The folders Grumblix keeps data in, as another local user could plant them: a folder or link of
// theirs, or a link of the user's own that ends in theirs.
class TestOwnPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyWhatIsTheUsersOwnIsUsed_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("needsRoot");  // only root can give a file to another user
        QTest::addColumn<QString>("problem"); // empty: usable; "%1": the other user's folder
        QTest::newRow("missing") << "missing" << false << "";
        QTest::newRow("a folder of one's own") << "own" << false << "";
        QTest::newRow("one's own link to one's own folder") << "own link" << false << "";
        QTest::newRow("one's own links, two deep, to one's own folder") << "own chain" << false << "";
        QTest::newRow("a file where the folder goes") << "file" << false << "is not a folder";
        QTest::newRow("another user's folder") << "foreign" << true << "belongs to another user (uid 65534)";
        QTest::newRow("another user's link to one's own folder")
            << "foreign link" << true << "is a symbolic link of another user (uid 65534)";
        // Runs without root: the link's target is then the root folder, owned by uid 0, so the
        // expected text stops at "(uid " and only the start of the message is matched.
        QTest::newRow("one's own link to another user's folder")
            << "link to foreign" << false << "leads to %1, which belongs to another user (uid ";
        // The expected text starts partway into a sentence, so it can match the end of a longer
        // message about the link at the path that leads through hop.
        QTest::newRow("one's own link through another user's link")
            << "chain through foreign" << true << "a symbolic link of another user (uid 65534)";
    }
    void onlyWhatIsTheUsersOwnIsUsed()
    {
        QFETCH(QString, setup);
        QFETCH(bool, needsRoot);
        QFETCH(QString, problem);
        // Decides both whether root-only rows are skipped and which folder stands for another
        // user's.
        const bool root = ::geteuid() == 0;
        if (needsRoot && !root)
            QSKIP("only root can give a folder to another user");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Grumblix"));
        const QString mine = dir.filePath(QStringLiteral("mine"));
        QVERIFY(QDir().mkpath(mine));
        // Another user's folder: one given to nobody, or for a user who may not give one away, the
        // root folder.
        QString theirs = dir.filePath(QStringLiteral("theirs"));
        if (root) {
            QVERIFY(QDir().mkpath(theirs));
            // Only root may hand the folder to uid 65534; the comparison fails the test if chown
            // is refused.
            QCOMPARE(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        } else {
            theirs = QDir::rootPath();
        }
        const auto link = [](const QString &target, const QString &at) {
            return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
        };
        // lchown changes the owner of the link itself and not of its target, so "foreign link"
        // gives away only the link while mine stays the user's.
        const auto giveAway = [](const QString &at) {
            return ::lchown(QFile::encodeName(at).constData(), 65534, 65534) == 0;
        };
        if (setup == QLatin1String("own")) {
            QVERIFY(QDir().mkpath(path));
        } else if (setup == QLatin1String("own link")) {
            QVERIFY(link(mine, path));
        } else if (setup == QLatin1String("own chain")) {
            // The first link's target is relative and resolves against the folder the link sits
            // in, so the chain is path, then hop, then mine.
            QVERIFY(link(QStringLiteral("mine"), dir.filePath(QStringLiteral("hop"))));
            QVERIFY(link(dir.filePath(QStringLiteral("hop")), path));
        } else if (setup == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (setup == QLatin1String("foreign")) {
            QVERIFY(QDir().mkpath(path));
            QVERIFY(giveAway(path));
        } else if (setup == QLatin1String("foreign link")) {
            QVERIFY(link(mine, path));
            QVERIFY(giveAway(path));
        } else if (setup == QLatin1String("link to foreign")) {
            QVERIFY(link(theirs, path));
        } else if (setup == QLatin1String("chain through foreign")) {
            // Only the middle link of the chain is given away; both its ends stay the user's.
            QVERIFY(link(mine, dir.filePath(QStringLiteral("hop"))));
            QVERIFY(giveAway(dir.filePath(QStringLiteral("hop"))));
            QVERIFY(link(dir.filePath(QStringLiteral("hop")), path));
        }
        const QString found = OwnPath::problem(path, OwnPath::Kind::folder);
        if (problem.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found));
            return;
        }
        // problem.arg(theirs) fills %1 only in the link-to-foreign row; QString::arg leaves a text
        // with no placeholder unchanged, apart from a runtime warning. Either end may match
        // because the message can carry a path in front of or behind the fixed words.
        QVERIFY2(found.startsWith(problem.arg(theirs)) || found.endsWith(problem.arg(theirs)),
                 qPrintable(found));
    }

    void aFileIsAFileOfOnesOwn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Grumblix.store"));
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        QCOMPARE(OwnPath::problem(path, OwnPath::Kind::file), QString());
        // dir.path() is a folder, so asking for a file there must give this problem.
        QCOMPARE(OwnPath::problem(dir.path(), OwnPath::Kind::file), QStringLiteral("is not a file"));
        // An ordinary user cannot chown to uid 65534, so the ownership half runs as root only.
        if (::geteuid() != 0)
            return;
        QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        QCOMPARE(OwnPath::problem(path, OwnPath::Kind::file),
                 QStringLiteral("belongs to another user (uid 65534)"));
    }
};

QTEST_GUILESS_MAIN(TestOwnPath)
#include "tst_ownpath.moc"
