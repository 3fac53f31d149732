#pragma once

#include <QByteArray>
#include <QPolygonF>
#include <QVector>

// The point elements of a page read straight from its bytes, ahead of the
// XML parser: a long stroke is hundreds of `point` elements, each costing
// the parser far more than its two numbers. Every run of points written
// plainly (`<point x="…" y="…"/>`, finite decimal numbers, separated by
// white space) is replaced in the page's text by one processing
// instruction naming the run, padded so that every line and column after
// it stays where it was; LumoXml::readPoints takes the run's points when it
// meets it. Points written any other way stay for the parser.
class PointRuns
{
public:
    // The text between begin and end (one page's element) with its runs
    // replaced; a null array when it has none, or holds processing
    // instructions or markup this reading does not follow, and is to be
    // parsed as it stands.
    QByteArray thin(const char* begin, const char* end);

    // The points of the run an instruction names; null when it names none
    // of this page's.
    const QPolygonF* run(const QStringRef& target, const QStringRef& data) const;

    // While one lives, readPoints on its thread takes runs from `runs`.
    class Use
    {
    public:
        explicit Use(const PointRuns* runs);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        const PointRuns* m_previous;
    };
    // The runs in use on this thread; null when none are.
    static const PointRuns* inUse();

private:
    QVector<QPolygonF> m_runs;
};
