#pragma once

#include <QStringList>

// The hot keys of the suite's main program, helper, which starts this tool
// for its screenshot button. helper grabs its own keys (Alt+X for the
// screenshot, Alt+Q for its exit box, and more while it draws), so while a
// helper of this session runs, a key of ours that it names in its settings
// file is helper's: the teacher still has it, for helper's job. Such a key
// is not taken by a foreign program and is not worth a warning.
class SuiteHotKeys
{
public:
    // `keys` ("Alt+X", ...) less those a running helper of this session
    // has as its hot keys.
    static QStringList notHelpers(const QStringList &keys);

private:
    // The key sequences of helper's settings file at `path`, as helper reads
    // them; empty when the file or its hot keys are missing.
    static QStringList helperKeys(const QString &path);
    // Where helper keeps its settings: the documents folder's
    // "helper/helper.ini".
    static QString helperSettingsPath();
};
