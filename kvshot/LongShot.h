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
// Esc stops it too. When frames cannot join (the window scrolled too far
// between two of them) the panel says so and shows where the picture ends,
// so the user can scroll back there and go on. One runs at a time.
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
    // The end of the picture as the panel shows it while frames do not join;
    // null otherwise.
    QImage shownEnd() const;
    int height() const { return m_stitcher.height(); }

public slots:
    void stop();

signals:
    // The stitched picture, in device pixels; `endMissing` when what the
    // window showed after the picture's end did not join.
    void finished(const QImage &picture, bool endMissing);

private:
    void grabFrame();
    void buildPanel();
    void placePanel();
    void setStatus(const QString &text, const QImage &end = QImage());

    LongShotStitcher m_stitcher;
    QRect m_area;
    QTimer *m_timer = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_end = nullptr;
    QxtGlobalShortcut *m_escape = nullptr;
};
