/*
 * Plays the chosen sound through the audio output: synthesized sounds are rendered once per choice
 * and cached as WAV bytes, narrator lines are files from the first folder that holds any, and
 * chaos becomes a random playable choice on each play. Players stay in a list until they have
 * stopped, so a new sound starts without cutting off the last. The narrator file list is searched
 * once, on first use, and kept. An unreadable sound preference falls back to thunk.
 */
#include "SoundService.h"

#include "Synth.h"
#include "models/BaseFolders.h"
#include "models/Prefs.h"
#include "platform/AudioOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>

namespace {
constexpr double kSynthVolume = 0.85;
constexpr double kNarratorVolume = 1.0;
// Appended to every base folder searched for narrator lines.
const QString kSoundsSubfolder = QStringLiteral("grumblix/sounds");
} // namespace

SoundService::SoundService(AudioOutput &output, Prefs &prefs, QStringList narratorFolders,
                           QRandomGenerator *random)
    : m_output(output), m_prefs(prefs), m_narratorFolders(std::move(narratorFolders)), m_random(random)
{
}

SoundService::~SoundService() = default;

QStringList SoundService::defaultNarratorFolders()
{
    QStringList folders;
    // Found from where the program runs rather than from a path built in, so the program does not
    // depend on the folder it was built in: share/ one level up from a test or a program in bin/,
    // two levels up from the program proper under libexec/grumblix/ and from src/shell/ of a build.
    if (QCoreApplication::instance()) {
        const QString here = QCoreApplication::applicationDirPath();
        // E.g. a program in <prefix>/bin gives <prefix>/share/grumblix/sounds through the first
        // entry; one in <prefix>/libexec/grumblix gives the same folder through the second.
        for (const char *up : {"/../share/", "/../../share/"})
            folders.append(QDir::cleanPath(here + QLatin1String(up) + kSoundsSubfolder));
    }
    for (const std::string &data : BaseFolders::dataFolders())
        folders.append(
            QDir::cleanPath(QFile::decodeName(data.c_str()) + QLatin1Char('/') + kSoundsSubfolder));
    // Qt keeps the first occurrence, so the folders next to the executable still come before the
    // data folders.
    folders.removeDuplicates();
    return folders;
}

SoundChoice SoundService::current() const
{
    return soundChoiceFromRaw(m_prefs.sound()).value_or(SoundChoice::thunk);
}

void SoundService::play(std::optional<SoundChoice> requested)
{
    SoundChoice choice = requested.value_or(current());
    // bounded(n) returns 0 to n-1, so each playable choice is equally likely; the pick then passes
    // the same checks below as a direct request.
    if (choice == SoundChoice::chaos) {
        const QList<SoundChoice> &playable = playableSoundChoices();
        choice = playable.at(qsizetype(m_random->bounded(quint32(playable.size()))));
    }
    if (choice == SoundChoice::off)
        return;

    std::unique_ptr<AudioPlayer> player;
    double volume = kSynthVolume;
    if (choice == SoundChoice::narrator) {
        const std::optional<QString> line = nextNarratorLine();
        // No narrator files in any folder: nothing plays.
        if (!line)
            return;
        player = m_output.createPlayer(*line);
        volume = kNarratorVolume;
    } else {
        player = m_output.createPlayer(data(choice));
    }
    // A player the output could not make plays nothing and leaves the list untouched.
    if (!player)
        return;

    // Finished players are dropped only now, so a sound is never cut off by the next one.
    std::erase_if(m_players, [](const std::unique_ptr<AudioPlayer> &p) { return !p->isPlaying(); });
    player->setVolume(volume);
    player->play();
    // The list owns the player until a later play() finds it stopped.
    m_players.push_back(std::move(player));
}

void SoundService::warmUp()
{
    const SoundChoice choice = current();
    // Only synthesized choices have bytes to render ahead, so the first play of one does not wait
    // for rendering.
    if (choice == SoundChoice::off || choice == SoundChoice::narrator || choice == SoundChoice::chaos)
        return;
    data(choice);
}

QByteArray SoundService::data(SoundChoice choice)
{
    const auto found = m_cache.find(choice);
    if (found != m_cache.end())
        return found->second;
    QByteArray bytes = Synth::wav(Synth::render(choice));
    m_cache.emplace(choice, bytes);
    return bytes;
}

const QStringList &SoundService::narratorLines()
{
    // Kept after the first search even when empty, so files added later are not seen by this
    // service.
    if (m_narratorLines)
        return *m_narratorLines;
    QStringList lines;
    for (const QString &folder : std::as_const(m_narratorFolders)) {
        const QDir dir(folder);
        // Exact, case-sensitive names; subfolders are not searched.
        const QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::NoSort);
        QStringList matching;
        for (const QString &name : names) {
            if (name.startsWith(QLatin1String("narrator-")) && name.endsWith(QLatin1String(".wav")))
                matching.append(name);
        }
        // Folders are tried in order; the first with at least one match supplies every line and
        // later folders are not read.
        if (matching.isEmpty())
            continue;
        // entryList was asked for no sorting, so names are sorted here for a fixed order.
        std::sort(matching.begin(), matching.end());
        for (const QString &name : std::as_const(matching))
            lines.append(dir.filePath(name));
        break;
    }
    m_narratorLines = lines;
    return *m_narratorLines;
}

std::optional<QString> SoundService::nextNarratorLine()
{
    const QStringList &all = narratorLines();
    // The line played last is left out so it does not play twice running; with only one file,
    // candidates come back empty and that line repeats.
    QStringList candidates;
    for (const QString &line : all) {
        if (line != m_lastNarratorLine)
            candidates.append(line);
    }
    if (candidates.isEmpty())
        candidates = all;
    std::optional<QString> picked;
    if (!candidates.isEmpty())
        picked = candidates.at(qsizetype(m_random->bounded(quint32(candidates.size()))));
    // With no lines, picked stays empty and so clears the last line too.
    m_lastNarratorLine = picked;
    return picked;
}
