#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct CliResult
{
    int exitCode; // -1 when the tool crashed or hung
    std::string out;
    std::string err;
    qint64 pid = 0;
};

struct CliCall
{
    std::vector<std::string> args;
    std::string workingDirectory; // empty: the test's own
    // Root may write anywhere, so a test of an unwritable folder runs the tool as nobody.
    bool unprivileged = false;
    // Set in the tool's environment on top of the test's own.
    std::vector<std::pair<std::string, std::string>> environment = {};
    // Removed from the tool's environment.
    std::vector<std::string> unset = {};
};

// The built tool and its resources copied where any user can reach them: the build
// tree may sit in a folder only its owner can enter (a checkout under mktemp -d), and
// nobody must still find the blank textures beside the tool.
class ReachableTool
{
public:
    ReachableTool()
    {
        const QDir built = QFileInfo(VANTOR_CLI_PATH).absoluteDir();
        const QString resources = built.absoluteFilePath("../Resources");
        QDir(dir.path()).mkpath("bin");
        QFile::copy(VANTOR_CLI_PATH, Program());
        QDirIterator files(resources, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
        {
            const QString from = files.next();
            const QString to = dir.filePath("Resources/" + QDir(resources).relativeFilePath(from));
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::copy(from, to);
        }
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QDirIterator folders(dir.path(), QDir::Dirs | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (folders.hasNext())
            QFile::setPermissions(folders.next(), open);
        QFile::setPermissions(dir.path(), open);
    }
    QString Program() const { return dir.filePath("bin/VantorCLI"); }

private:
    QTemporaryDir dir;
};

// Runs the built batch tool and waits for it.
inline CliResult RunCli(const CliCall& call)
{
    QProcess process;
    QStringList list;
    QString program = VANTOR_CLI_PATH;
    std::unique_ptr<ReachableTool> copy;
    if (call.unprivileged && geteuid() == 0)
    {
        copy = std::make_unique<ReachableTool>();
        list << "--reuid=65534"
             << "--regid=65534"
             << "--clear-groups" << copy->Program();
        program = "setpriv";
    }
    for (const auto& a : call.args)
        list << QString::fromStdString(a);
    if (!call.workingDirectory.empty())
        process.setWorkingDirectory(QString::fromStdString(call.workingDirectory));
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The user's saved lighting would change every render: the tool gets an empty
        // config folder of its own unless the call names one.
        static QTemporaryDir config;
        env.insert("XDG_CONFIG_HOME", config.path());
        for (const auto& [name, value] : call.environment)
            env.insert(QString::fromStdString(name), QString::fromStdString(value));
        for (const std::string& name : call.unset)
            env.remove(QString::fromStdString(name));
        process.setProcessEnvironment(env);
    }
    process.start(program, list);
    const qint64 pid = process.waitForStarted(-1) ? process.processId() : 0;
    const bool finished = process.waitForFinished(-1);
    const bool normal = finished && process.exitStatus() == QProcess::NormalExit;
    return {normal ? process.exitCode() : -1, process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString(), pid};
}

inline CliResult RunCli(const std::vector<std::string>& args)
{
    return RunCli(CliCall{args, {}, false});
}

// Runs a command line through /bin/sh with the built batch tool's folder first on PATH,
// as an artist would paste it into a terminal in that folder.
inline CliResult RunInShell(const std::string& command, const std::string& workingDir)
{
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(workingDir));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QFileInfo(VANTOR_CLI_PATH).absolutePath() + ":" + env.value("PATH"));
    process.setProcessEnvironment(env);
    process.start("/bin/sh", {"-c", QString::fromStdString(command)});
    const bool finished = process.waitForFinished(-1);
    const bool normal = finished && process.exitStatus() == QProcess::NormalExit;
    return {normal ? process.exitCode() : -1, process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// A command line split at white space, as a shell would split the composed strings.
inline std::vector<std::string> SplitWords(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}
