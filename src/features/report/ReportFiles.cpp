#include "features/report/ReportFiles.h"

#include "models/BaseFolders.h"
#include "models/FileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ReportFiles {

namespace {

// A real folder (not a link to one) that belongs to us and that nobody else may enter.
bool isPrivateFolder(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// `path` as a private folder: made with mode 0700 when missing, closed to others when it is a real
// folder of ours, refused when it is anything else (a link, someone else's folder, a file).
bool ensurePrivateFolder(const QString &path)
{
    const QFileInfo parent(QFileInfo(path).absolutePath());
    if (!parent.exists() && !QDir().mkpath(parent.absoluteFilePath()))
        return false;
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(name.constData(), 0700) != 0)
        return false;
    return isPrivateFolder(path);
}

} // namespace

Written write(const QString &path, const QByteArray &bytes)
{
    QString reason;
    if (FileWriter::writeAll(path, bytes, &reason))
        return {true, path, {}};
    return {false, path, FileWriter::exportFailureText(QFileInfo(path).fileName(), reason)};
}

QString shareFolder()
{
    const QString runtime = QFile::decodeName(BaseFolders::runtimeDir().c_str());
    if (!runtime.isEmpty() && isPrivateFolder(runtime)) {
        const QString folder = QDir(runtime).filePath(QStringLiteral("grumblix-share"));
        if (ensurePrivateFolder(folder))
            return folder;
    }
    const QString cache = QFile::decodeName(BaseFolders::cacheHome().c_str());
    const QString folder = QDir(cache).filePath(QStringLiteral("Grumblix/share"));
    return ensurePrivateFolder(folder) ? folder : QString();
}

Written writeShareFile(const QString &fileName, const QByteArray &bytes)
{
    const QString folder = shareFolder();
    if (folder.isEmpty())
        return {false, {}, QStringLiteral("Could not find a private folder to put the image in.")};
    // The folder is ours, not the user's choice: nothing for them to pick instead.
    const QString path = QDir(folder).filePath(fileName);
    QString reason;
    if (FileWriter::writeAll(path, bytes, &reason))
        return {true, path, {}};
    return {false, path, FileWriter::failureText(fileName, reason)};
}

void writeShareFileInBackground(const QString &fileName, const QByteArray &bytes, QObject *context,
                                std::function<void(const Written &)> done)
{
    // Read on this thread once the worker has finished.
    auto written = std::make_shared<Written>();
    QThread *worker =
        QThread::create([fileName, bytes, written] { *written = writeShareFile(fileName, bytes); });
    worker->setObjectName(QStringLiteral("ShareFile"));
    QObject::connect(worker, &QThread::finished, context,
                     [written, done = std::move(done)] { done(*written); });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, worker, [worker] { worker->wait(); });
    worker->start();
}

} // namespace ReportFiles
