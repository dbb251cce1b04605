// Plays through the real QAudioSink adapter into a private PulseAudio server with a null sink, and
// records the sink's monitor to show that the sound actually leaves the program.
#include "platform/QtAudioOutput.h"
#include "platform/WavData.h"
#include "services/Synth.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kSink = QStringLiteral("grumblix_test");
// The recording: 44.1 kHz mono 16-bit.
constexpr qsizetype kBytesPerSecond = 44100 * 2;
// Digital silence this long after the last sound: the sound has ended and all of it is recorded.
constexpr qsizetype kSilenceAfter = kBytesPerSecond / 4;
// Recorded before anything plays: the recording runs.
constexpr qsizetype kSilenceBefore = kBytesPerSecond / 10;
// What a recording may take at most, on however busy a machine: a bound for failing, not a wait.
constexpr int kPatienceMs = 60000;

int sample(const QByteArray &s16, qsizetype i)
{
    return std::int16_t(std::uint16_t(std::uint8_t(s16[i]) | std::uint8_t(s16[i + 1]) << 8));
}

int loudest(const QByteArray &s16)
{
    int peak = 0;
    for (qsizetype i = 0; i + 1 < s16.size(); i += 2)
        peak = std::max(peak, std::abs(sample(s16, i)));
    return peak;
}

// How many bytes of the recording a 16-bit WAV image fills.
qsizetype recordedLength(const QByteArray &wav)
{
    const std::optional<WavData> data = WavData::parse(wav);
    return data->pcm.size() / data->channels * 44100 / data->sampleRate;
}

// The bytes from the first to the last sample that is not silence; empty when all is silence.
std::pair<qsizetype, qsizetype> soundSpan(const QByteArray &s16)
{
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i + 1 < s16.size(); i += 2) {
        if (sample(s16, i) != 0) {
            if (first < 0)
                first = i;
            last = i + 2;
        }
    }
    return first < 0 ? std::pair<qsizetype, qsizetype>{0, 0} : std::pair{first, last};
}
} // namespace

class TestAudioSink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void synthesizedSoundReachesTheSink();
    void soundsOverlap();
    void playsVoiceLineFile();
    void rejectsWhatItCannotPlay();

private:
    bool startRecording();
    int recordPeak(const QByteArray &wav, double volume);
    QByteArray stopRecording();

    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_silence;
    QProcess m_recorder;
    QByteArray m_recorded;
    QtAudioOutput m_output;
};

void TestAudioSink::initTestCase()
{
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
    const QString pacat = QStandardPaths::findExecutable(QStringLiteral("pacat"));
    if (pulseaudio.isEmpty() || parec.isEmpty() || pacat.isEmpty())
        QSKIP("pulseaudio, parec and pacat are needed (scripts/packages-test.txt lists them)");
    QVERIFY(m_dir.isValid());

    // A server of our own: its own runtime folder and socket, nothing of the user's session.
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    QDir(m_dir.path()).mkpath(QStringLiteral("home"));
    QDir(m_dir.path()).mkpath(QStringLiteral("run"));
    qputenv("HOME", m_dir.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("PULSE_RUNTIME_PATH", m_dir.filePath(QStringLiteral("run")).toLocal8Bit());
    qputenv("PULSE_STATE_PATH", m_dir.filePath(QStringLiteral("run")).toLocal8Bit());
    qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
    qunsetenv("PULSE_SINK");

    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(pulseaudio,
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-level=error"),
                    QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                    // A sink that never renders a stretch twice: a rewind would reach the
                    // recording of its monitor as a second, overlapping copy of the sound.
                    QStringLiteral("--load=module-null-sink norewinds=1 sink_name=") + kSink});
    QVERIFY(m_server.waitForStarted(kPatienceMs));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), kPatienceMs);

    // Endless silence into the sink keeps it running, as a sound card's is: its monitor records
    // all the time, so a recording can be seen to run before anything plays.
    m_silence.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_silence.start(pacat, {QStringLiteral("--device=") + kSink, QStringLiteral("--raw"),
                            QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                            QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"),
                            QStringLiteral("/dev/zero")});
    QVERIFY(m_silence.waitForStarted(kPatienceMs));
}

void TestAudioSink::cleanupTestCase()
{
    for (QProcess *process : {&m_silence, &m_server}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(kPatienceMs))
                process->kill();
        }
    }
}

bool TestAudioSink::startRecording()
{
    m_recorded.clear();
    m_recorder.start(QStringLiteral("parec"),
                     {QStringLiteral("--device=") + kSink + QStringLiteral(".monitor"),
                      QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                      QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                      QStringLiteral("--latency-msec=20")});
    if (!m_recorder.waitForStarted(kPatienceMs))
        return false;
    // Nothing may play before the recording runs, or its start would be lost: it runs once the
    // sink's silence comes in.
    return QTest::qWaitFor(
        [this] {
            m_recorded += m_recorder.readAllStandardOutput();
            return m_recorded.size() >= kSilenceBefore;
        },
        kPatienceMs);
}

QByteArray TestAudioSink::stopRecording()
{
    // The sound server hands the recording over in its own time, late on a busy machine: what is
    // needed is in once the sound has been followed by silence, however long that takes.
    QTest::qWaitFor(
        [this] {
            m_recorded += m_recorder.readAllStandardOutput();
            const auto [first, last] = soundSpan(m_recorded);
            return last > first && m_recorded.size() - last >= kSilenceAfter;
        },
        kPatienceMs);
    m_recorder.terminate();
    m_recorder.waitForFinished(kPatienceMs);
    return m_recorded + m_recorder.readAllStandardOutput();
}

int TestAudioSink::recordPeak(const QByteArray &wav, double volume)
{
    if (!startRecording())
        return -1;
    std::unique_ptr<AudioPlayer> player = m_output.createPlayer(wav);
    if (!player)
        return -2;
    player->setVolume(volume);
    player->play();
    if (!player->isPlaying())
        return -3;
    if (!QTest::qWaitFor([&] { return !player->isPlaying(); }, kPatienceMs))
        return -4;
    const QByteArray recorded = stopRecording();
    // The whole sound was captured, silence before and after it: at least as long as the sound,
    // less the quiet at its ends.
    const auto [first, last] = soundSpan(recorded);
    if (first < kSilenceBefore || last - first < recordedLength(wav) - kBytesPerSecond / 20 ||
        recorded.size() - last < kSilenceAfter)
        return -5;
    return loudest(recorded);
}

void TestAudioSink::synthesizedSoundReachesTheSink()
{
    const QByteArray thunk = Synth::wav(Synth::render(SoundChoice::thunk));
    const int full = recordPeak(thunk, 1.0);
    const int reduced = recordPeak(thunk, 0.85);
    // Well above silence and below clipping, and the volume scales the samples linearly.
    QVERIFY2(full > 12000 && full < 32767, qPrintable(QString::number(full)));
    const double ratio = double(reduced) / double(full);
    QVERIFY2(ratio > 0.83 && ratio < 0.87,
             qPrintable(QStringLiteral("%1 (peaks %2 and %3)").arg(ratio).arg(full).arg(reduced)));
}

void TestAudioSink::soundsOverlap()
{
    QVERIFY(startRecording());
    const QByteArray horn = Synth::wav(Synth::render(SoundChoice::airHorn));
    std::unique_ptr<AudioPlayer> first = m_output.createPlayer(horn);
    std::unique_ptr<AudioPlayer> second = m_output.createPlayer(horn);
    QVERIFY(first && second);
    first->setVolume(0.85);
    second->setVolume(0.85);
    first->play();
    second->play();
    // Starting the second did not stop the first.
    QVERIFY(first->isPlaying());
    QVERIFY(second->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!first->isPlaying() && !second->isPlaying(), kPatienceMs);
    const QByteArray recorded = stopRecording();
    QVERIFY(loudest(recorded) > 4000);
}

void TestAudioSink::playsVoiceLineFile()
{
    QVERIFY(startRecording());
    std::unique_ptr<AudioPlayer> player = m_output.createPlayer(
        QStringLiteral(GRUMBLIX_BINARY_DIR "/share/grumblix/sounds/narrator-02-classic.wav"));
    QVERIFY(player);
    player->setVolume(1.0);
    player->play();
    QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), kPatienceMs);
    QVERIFY(loudest(stopRecording()) > 2000);
}

void TestAudioSink::rejectsWhatItCannotPlay()
{
    QVERIFY(!m_output.createPlayer(QByteArray("not a sound")));
    QVERIFY(!m_output.createPlayer(Synth::wav({})));
    QVERIFY(!m_output.createPlayer(QStringLiteral("/nonexistent/narrator-a.wav")));
    QVERIFY(!m_output.createPlayer(QStringLiteral(GRUMBLIX_SOURCE_DIR "/CMakeLists.txt")));
}

QTEST_GUILESS_MAIN(TestAudioSink)
#include "tst_audiosink.moc"
