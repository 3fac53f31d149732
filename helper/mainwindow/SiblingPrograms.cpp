/*
 * Starts programs through Launcher and records their process ids in `m_started`, a list per
 * executable file name. `running` and `isRunning` keep only the recorded ids that still run, and
 * `endProgram` terminates the recorded ids and forgets them. The static tool-box table turns a
 * settings-centre entry into a kind and a program to start.
 */
#include "SiblingPrograms.h"

#include "Launcher.h"
#include "ModalOnTop.h"
#include "ProcessTools.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>

namespace {

// One tool-box row: the entry as the settings centre sends it, its kind, and the program it
// starts. The program is empty for the AI-window row.
struct ToolEntry
{
    const char *entry;
    SiblingPrograms::ToolKind kind;
    const char *program;
};

// The settings centre's tool box, as it names its entries.
const ToolEntry toolBox[] = {
    {"./kvshot.exe", SiblingPrograms::ToolKind::Shot, "kvshot"},
    {"./LumoLumoAI.exe", SiblingPrograms::ToolKind::AiWindow, ""},
    {"./kvdm.exe", SiblingPrograms::ToolKind::Program, "kvdm"},
    {"./lumolumotime.exe", SiblingPrograms::ToolKind::Program, "lumolumotime"},
    {"./lumolumonote.exe", SiblingPrograms::ToolKind::Program, "lumolumonote"},
    {"./lumoImage.exe", SiblingPrograms::ToolKind::Program, "lumoImage"},
    {"calc", SiblingPrograms::ToolKind::Program, "calc"},
    {"soundrecorder", SiblingPrograms::ToolKind::Program, "soundrecorder"},
};

// Needs an exact, case-sensitive match and returns null for any entry not in the table.
const ToolEntry *toolEntry(const QString &entry)
{
    for (const ToolEntry &row : toolBox) {
        if (entry == QLatin1String(row.entry))
            return &row;
    }
    return nullptr;
}

} // namespace

SiblingPrograms::SiblingPrograms(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

QStringList SiblingPrograms::programNames()
{
    return {QStringLiteral("kvshot"), QStringLiteral("kvdm"), QStringLiteral("lumolumotime"),
            QStringLiteral("lumolumonote"), QStringLiteral("lumoImage")};
}

bool SiblingPrograms::startProgram(const QString &program)
{
    QString error;
    if (start(program, &error))
        return true;
    ModalOnTop::ask(m_window, QMessageBox::Warning, QStringLiteral("错误提示："), error,
                    {QStringLiteral("确定")}, 0, 0, QStringLiteral("programMissingBox"));
    return false;
}

bool SiblingPrograms::start(const QString &program, QString *error)
{
    qint64 pid = 0;
    if (!Launcher::start(program, {}, error, &pid))
        return false;
    // The key is the file name of what Launcher resolves the program to, not the argument as
    // given.
    const QString name = QFileInfo(Launcher::resolve(program)).fileName();
    // operator[] makes an empty list the first time a name is started.
    QList<pid_t> &started = m_started[name];
    // Those that ended meanwhile are forgotten.
    started.erase(std::remove_if(started.begin(), started.end(),
                                 [&name](pid_t p) { return !ProcessTools::isRunning(p, name); }),
                  started.end());
    started << pid_t(pid);
    return true;
}

bool SiblingPrograms::restartProgram(const QString &name)
{
    // The old copies are ended first. If the new start then fails, the box is shown and no copy
    // started here runs.
    endProgram(name);
    return startProgram(name);
}

QList<pid_t> SiblingPrograms::running(const QString &name) const
{
    QList<pid_t> alive;
    // value() gives an empty list for an unknown name, so nothing is inserted into the hash and
    // the result is empty.
    for (const pid_t pid : m_started.value(name)) {
        if (ProcessTools::isRunning(pid, name))
            alive << pid;
    }
    return alive;
}

bool SiblingPrograms::isRunning(const QString &name) const
{
    return !running(name).isEmpty();
}

void SiblingPrograms::endProgram(const QString &name)
{
    // take() removes the entry whatever terminate does, so `isRunning` is false for that name
    // afterwards.
    ProcessTools::terminate(m_started.take(name), name);
}

SiblingPrograms::ToolKind SiblingPrograms::toolKind(const QString &entry)
{
    const ToolEntry *row = toolEntry(entry);
    // An entry not in the table counts as a plain program, and `programOf` then returns the entry
    // itself as the program to start.
    return row ? row->kind : ToolKind::Program;
}

QString SiblingPrograms::programOf(const QString &entry)
{
    const ToolEntry *row = toolEntry(entry);
    return row ? QString::fromLatin1(row->program) : entry;
}
