/*
 * Loads and plays the draw chime through a QSoundEffect. The constructor registers the kvdm
 * resources, then checks the file behind the URL with its own WAV header walk. Only when that
 * check passes is the source handed to the effect. play() stays silent for a file that failed
 * either that check or the effect's own loading; the failure is only logged.
 */
#include "RollCallSound.h"

#include <QFile>
#include <QtEndian>
#include <QtGlobal>

// Registers the compiled-in resources so that the qrc: check below can open the file.
static void initRollCallResources()
{
    Q_INIT_RESOURCE(kvdm);
}

RollCallSound::RollCallSound(QObject *parent)
    : RollCallSound(defaultSource(), parent)
{
}

RollCallSound::RollCallSound(const QUrl &source, QObject *parent)
    : QObject(parent)
    , m_effect(this)
{
    initRollCallResources();
    m_loaded = isPlayableWav(resourcePath(source));
    if (!m_loaded) {
        qWarning("kvdm: sound %s is missing or not a PCM WAV file",
                 qPrintable(source.toString()));
        return;
    }
    connect(&m_effect, &QSoundEffect::statusChanged, this, [this] {
        if (m_effect.status() == QSoundEffect::Error)
            qWarning("kvdm: the sound could not be loaded; draws stay silent");
    });
    m_effect.setSource(source);
}

QUrl RollCallSound::defaultSource()
{
    return QUrl(QStringLiteral("qrc:/res/ganga.wav"));
}

// "qrc:/res/ganga.wav" gives ":/res/ganga.wav", while "qrc:res/x.wav" gives an empty path that the
// open then fails; other URLs go through toLocalFile().
QString RollCallSound::resourcePath(const QUrl &source)
{
    // A relative resource path names nothing the player can open.
    if (source.scheme() == QLatin1String("qrc"))
        return source.path().startsWith(QLatin1Char('/')) ? QLatin1Char(':') + source.path() : QString();
    return source.toLocalFile();
}

bool RollCallSound::isPlayableWav(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    if (head.size() != 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    bool haveFormat = false;
    // Walk the chunks: "fmt " must say PCM before "data" holds samples.
    for (int guard = 0; guard < 64; ++guard) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() != 8)
            return false;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            // Only up to 64 bytes of the format are read. Format tag 1 means PCM, and the next
            // field, the channel count, must be nonzero.
            const QByteArray fmt = file.read(qMin<quint32>(size, 64));
            if (fmt.size() < 16 || qFromLittleEndian<quint16>(fmt.constData()) != 1)
                return false;
            haveFormat = qFromLittleEndian<quint16>(fmt.constData() + 2) > 0;
            // Seeks back over what was read and then past the whole chunk plus its pad byte: an
            // odd size of 17 skips 18 bytes.
            if (!file.seek(file.pos() - fmt.size() + size + (size & 1)))
                return false;
        } else if (chunk.startsWith("data")) {
            // Accepts only a format seen before the data, with samples that actually fit in the
            // rest of the file.
            return haveFormat && size > 0 && file.size() - file.pos() >= qint64(size);
        } else if (!file.seek(file.pos() + size + (size & 1))) {
            return false;
        }
    }
    return false;
}

void RollCallSound::play()
{
    if (m_loaded && m_effect.status() != QSoundEffect::Error)
        m_effect.play();
}
