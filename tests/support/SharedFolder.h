#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

// A folder like /tmp (sticky, anyone may write) and the files a neighbour could point a link in it
// at: the folder sits in a root that every user may pass through, with a folder of the neighbour's
// own and a file of the writer's. Giving a file to another user (a link planted by the neighbour)
// needs root; elsewhere every file is the running user's.
class SharedFolder
{
public:
    // The neighbour: an account that is neither root nor the unprivileged user tests run as.
    static constexpr uid_t neighbour = 1;

    // `writer` owns the writer's file; root hands it over, others own it already.
    explicit SharedFolder(uid_t writer);

    bool isReady() const { return m_ready; }
    static bool canGiveAway();

    QString folder() const { return m_root.filePath(QStringLiteral("shared")); }
    QString neighbourFolder() const { return m_root.filePath(QStringLiteral("neighbour")); }
    QString writerFile() const { return m_root.filePath(QStringLiteral("writer/precious.txt")); }
    static QByteArray writerFileBytes() { return "precious"; }

    // A link named `name` in the shared folder to `target`, owned by `owner`; its path, or empty
    // when it could not be made.
    QString plantLink(const QString &name, const QString &target, uid_t owner);
    // What lies in a folder besides what the fixture made: no temporary file may stay behind.
    QStringList entries(const QString &folder) const;

private:
    QTemporaryDir m_root;
    bool m_ready = false;
};
