#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

class QFileSystemWatcher;

// The hot keys of the suite's main program, helper, which starts this tool
// for its screenshot button. helper grabs its own keys (Alt+X for the
// screenshot, Alt+Q for its exit box, and more while it draws; it lets
// those go in mouse mode and takes them back after). While a helper of this
// user runs on this display, the keys named in its settings file are
// helper's: the tool leaves them alone, also while helper has let them go.
class SuiteHotKeys : public QObject
{
    Q_OBJECT

public:
    explicit SuiteHotKeys(QObject *parent = nullptr);

    // The keys of a helper that runs now; none while no helper runs.
    QList<QKeySequence> helpersKeys() const;

signals:
    // A helper may have started or ended.
    void changed();

private:
    // The key sequences of helper's settings file, as helper reads them;
    // none when the file or its hot keys are missing.
    static QList<QKeySequence> keysInSettings();

    QFileSystemWatcher *m_watcher = nullptr;
};
