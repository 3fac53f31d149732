#pragma once

#include "LongShotStitcher.h"

#include <QImage>
#include <QObject>
#include <QRect>

class QLabel;
class QTimer;
class QWidget;
class QxtGlobalShortcut;

// A long screenshot: while the user scrolls the window under an area of the
// screen, the area is read four times a second and each frame is stitched
// on as it comes. A small panel beside the area, which takes no focus so
// that the scrolling reaches that window, says how it goes and stops it;
// Esc stops it too. One runs at a time.
class LongShot : public QObject
{
    Q_OBJECT

public:
    explicit LongShot(QObject *parent = nullptr);
    ~LongShot() override;

    bool isRunning() const;
    // `area` in screen coordinates.
    void start(const QRect &area);
    QWidget *panel() const { return m_panel; }
    QString status() const;
    int height() const { return m_stitcher.height(); }

public slots:
    void stop();

signals:
    // The stitched picture, in device pixels.
    void finished(const QImage &picture);

private:
    void grabFrame();
    void buildPanel();
    void placePanel();

    LongShotStitcher m_stitcher;
    QRect m_area;
    QTimer *m_timer = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_status = nullptr;
    QxtGlobalShortcut *m_escape = nullptr;
};
