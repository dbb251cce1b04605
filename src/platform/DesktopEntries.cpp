/*
 * Indexes the application desktop entries found in a list of folders, and finds the entry for an
 * id or a window. index walks each folder's *.desktop files, derives each id and hands the file to
 * parse; the first file that gives an id keeps it. Accepted entries go into m_entries, and hash
 * tables map keys to their position there, with -1 in m_byId for an id whose file was rejected.
 * forWindowClass tries those tables in a fixed order through lookup.
 */
#include "DesktopEntries.h"

#include "models/BaseFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

QString unescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        default:
            out += next;
            break;
        }
    }
    return out;
}

// The program's base name from an Exec= line: the first word, without quotes, folders or an `env`.
QString executableOf(const QString &exec)
{
    // Splits on spaces, so a quoted path that holds a space breaks apart. For example, env LANG=C
    // /usr/bin/foo --bar skips env and the assignment and gives foo.
    QStringList words = exec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (!words.isEmpty()) {
        QString word = words.takeFirst();
        word.remove(QLatin1Char('"'));
        if (word == QLatin1String("env") || word.contains(QLatin1Char('=')))
            continue;
        return QFileInfo(word).fileName();
    }
    return {};
}

} // namespace

DesktopEntries::DesktopEntries()
{
    index(defaultFolders(), QLocale().name());
}

DesktopEntries::DesktopEntries(const QStringList &applicationFolders, const QString &locale)
{
    index(applicationFolders, locale);
}

QStringList DesktopEntries::defaultFolders()
{
    QStringList folders;
    for (const std::string &base : BaseFolders::dataFolders())
        folders << QFile::decodeName(base.c_str()) + QStringLiteral("/applications");
    folders.removeDuplicates();
    return folders;
}

std::optional<DesktopEntry> DesktopEntries::parse(const QString &filePath, const QString &id,
                                                  const QString &locale)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;

    // Localised keys in the order the desktop-entry standard prefers: lang_COUNTRY, then lang.
    const QString country = locale.section(QLatin1Char('.'), 0, 0);
    // For the locale de_AT.UTF-8, country is de_AT and language is de.
    const QString language = country.section(QLatin1Char('_'), 0, 0);
    DesktopEntry entry;
    entry.id = id;
    QString type;
    QString exec;
    int nameRank = 0; // 0 none, 1 plain, 2 language, 3 language and country
    bool inMain = false;
    bool hidden = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Only keys in the [Desktop Entry] group count; any other header stops reading until
            // that group appears again.
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unescape(line.mid(eq + 1).trimmed());
        // The rank lets the more specific name win whatever the order of lines. For example,
        // Name[de] followed by Name keeps the Name[de] value, while Name[lang_COUNTRY] replaces
        // any name read before it.
        if (key == QLatin1String("Name") && nameRank < 1) {
            entry.name = value;
            nameRank = 1;
        } else if (!language.isEmpty() && key == QStringLiteral("Name[%1]").arg(language) && nameRank < 2) {
            entry.name = value;
            nameRank = 2;
        } else if (!country.isEmpty() && country != language &&
                   key == QStringLiteral("Name[%1]").arg(country)) {
            entry.name = value;
            nameRank = 3;
        } else if (key == QLatin1String("Icon")) {
            entry.icon = value;
        } else if (key == QLatin1String("StartupWMClass")) {
            entry.startupWMClass = value;
        } else if (key == QLatin1String("Exec")) {
            exec = value;
        } else if (key == QLatin1String("Type")) {
            type = value;
        } else if (key == QLatin1String("Hidden")) {
            hidden = value == QLatin1String("true");
        }
    }
    // Hidden entries, a Type other than Application (or no Type at all) and entries with no name
    // are rejected.
    if (hidden || type != QLatin1String("Application") || entry.name.isEmpty())
        return std::nullopt;
    entry.executable = executableOf(exec);
    return entry;
}

void DesktopEntries::index(const QStringList &folders, const QString &locale)
{
    for (const QString &folder : folders) {
        const QDir root(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The id is the path below the applications folder with '/' turned into '-'.
            QString id = root.relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // An id already seen, in an earlier folder or earlier in this one, stays as it is, and
            // the later file is not parsed.
            if (m_byId.contains(id))
                continue;
            const std::optional<DesktopEntry> entry = parse(path, id, locale);
            if (!entry) {
                // A hidden entry in an earlier folder still masks the same id further down.
                m_byId.insert(id, -1);
                continue;
            }
            const qsizetype at = m_entries.size();
            m_entries.append(*entry);
            m_byId.insert(id, at);
            m_byIdLower.insert(id.toLower(), at);
            if (!entry->startupWMClass.isEmpty())
                m_byWmClass.insert(entry->startupWMClass.toLower(), at);
            // The last dot part of an id lets a window class find it: org.example.Foo is stored as
            // foo. A later entry with the same key replaces the earlier one here, as in the other
            // lowercased tables.
            m_byIdTail.insert(id.section(QLatin1Char('.'), -1).toLower(), at);
            if (!entry->executable.isEmpty())
                m_byExecutable.insert(entry->executable.toLower(), at);
        }
    }
}

std::optional<DesktopEntry> DesktopEntries::lookup(const QHash<QString, qsizetype> &table,
                                                   const QString &key) const
{
    // Both sides are lowercased, the tables when they are filled and the key here, so the match
    // ignores case.
    if (key.isEmpty())
        return std::nullopt;
    const qsizetype at = table.value(key.toLower(), -1);
    if (at < 0)
        return std::nullopt;
    return m_entries.at(at);
}

std::optional<DesktopEntry> DesktopEntries::byId(const QString &id) const
{
    // Matches the exact id; the -1 of a rejected entry reads as none.
    const qsizetype at = m_byId.value(id, -1);
    if (at < 0)
        return std::nullopt;
    return m_entries.at(at);
}

std::optional<DesktopEntry> DesktopEntries::forWindowClass(const QString &wmInstance,
                                                           const QString &wmClass) const
{
    // Tables go from the most to the least specific, and the class is tried before the instance in
    // each. So a StartupWMClass match on either name beats any match by id.
    for (const QHash<QString, qsizetype> *table :
         {&m_byWmClass, &m_byIdLower, &m_byIdTail, &m_byExecutable}) {
        for (const QString &key : {wmClass, wmInstance}) {
            if (auto entry = lookup(*table, key))
                return entry;
        }
    }
    return std::nullopt;
}
