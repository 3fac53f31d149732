#pragma once

#include <QObject>
#include <QSoundEffect>
#include <QUrl>

// The short chime after a draw. Playback runs on its own; nothing waits for
// it, and without an audio device playing is simply silent.
class RollCallSound : public QObject
{
    Q_OBJECT

public:
    explicit RollCallSound(QObject *parent = nullptr);
    explicit RollCallSound(const QUrl &source, QObject *parent = nullptr);

    static QUrl defaultSource();
    // The resource path behind a "qrc:" URL (":/res/ganga.wav").
    static QString resourcePath(const QUrl &source);
    // True when the sound's file is there and holds PCM WAV data that a
    // sound effect can play.
    static bool isPlayableWav(const QString &path);

    QUrl source() const { return m_effect.source(); }
    bool isLoaded() const { return m_loaded; }
    QSoundEffect::Status status() const { return m_effect.status(); }

    void play();

private:
    QSoundEffect m_effect;
    bool m_loaded = false;
};
