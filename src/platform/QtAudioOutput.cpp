#include "QtAudioOutput.h"

#include "WavData.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>

namespace {
// Voice lines are a few seconds long; anything far larger is not one of ours.
constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;
// Beyond the sink's own buffer, what the sound server may still hold when the sink has handed
// over its last bytes.
constexpr qint64 kTailMs = 300;

class SinkPlayer : public AudioPlayer
{
public:
    SinkPlayer(const QAudioDevice &device, const QAudioFormat &format, const QByteArray &pcm)
        : m_sink(std::make_unique<QAudioSink>(device, format))
    {
        m_buffer.setData(pcm);
        QObject::connect(m_sink.get(), &QAudioSink::stateChanged, m_sink.get(), [this](QAudio::State state) {
            if (state == QAudio::IdleState && !m_drained.isValid())
                m_drained.start();
        });
    }

    void setVolume(double volume) override { m_sink->setVolume(volume); }

    void play() override
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_sink->start(&m_buffer);
        m_started = true;
    }

    bool isPlaying() const override
    {
        if (!m_started)
            return false;
        switch (m_sink->state()) {
        case QAudio::ActiveState:
            return true;
        case QAudio::IdleState: {
            // Idle once the last byte is with the sound server, which plays on what it buffered.
            // Timed from then, not from play(): a start that a busy machine delays cuts no tail.
            if (!m_drained.isValid())
                return true;
            const qint64 bufferedMs = m_sink->format().durationForBytes(m_sink->bufferSize()) / 1000;
            return m_drained.elapsed() < bufferedMs + kTailMs;
        }
        default:
            return false;
        }
    }

private:
    bool m_started = false;
    QBuffer m_buffer;
    QElapsedTimer m_drained;
    // Declared last so it stops reading before the buffer goes away.
    std::unique_ptr<QAudioSink> m_sink;
};
} // namespace

std::unique_ptr<AudioPlayer> QtAudioOutput::createPlayer(const QByteArray &wavBytes)
{
    std::optional<WavData> wav = WavData::parse(wavBytes);
    if (!wav || wav->pcm.isEmpty())
        return nullptr;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    QAudioFormat format;
    format.setSampleRate(wav->sampleRate);
    format.setChannelCount(wav->channels);
    format.setSampleFormat(wav->bitsPerSample == 16 ? QAudioFormat::Int16 : QAudioFormat::UInt8);
    return std::make_unique<SinkPlayer>(device, format, wav->pcm);
}

std::unique_ptr<AudioPlayer> QtAudioOutput::createPlayer(const QString &wavFilePath)
{
    QFile file(wavFilePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return nullptr;
    return createPlayer(file.readAll());
}
