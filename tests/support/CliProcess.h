#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <unistd.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct CliResult
{
    int exitCode; // -1 when the tool crashed or hung
    std::string out;
    std::string err;
};

struct CliCall
{
    std::vector<std::string> args;
    std::string workingDirectory; // empty: the test's own
    // Root may write anywhere, so a test of an unwritable folder runs the tool as nobody.
    bool unprivileged = false;
    // Set in the tool's environment on top of the test's own.
    std::vector<std::pair<std::string, std::string>> environment = {};
};

// Runs the built batch tool and waits for it.
inline CliResult RunCli(const CliCall& call)
{
    QProcess process;
    QStringList list;
    QString program = VANTOR_CLI_PATH;
    if (call.unprivileged && geteuid() == 0)
    {
        list << "--reuid=65534"
             << "--regid=65534"
             << "--clear-groups" << program;
        program = "setpriv";
    }
    for (const auto& a : call.args)
        list << QString::fromStdString(a);
    if (!call.workingDirectory.empty())
        process.setWorkingDirectory(QString::fromStdString(call.workingDirectory));
    if (!call.environment.empty())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : call.environment)
            env.insert(QString::fromStdString(name), QString::fromStdString(value));
        process.setProcessEnvironment(env);
    }
    process.start(program, list);
    const bool finished = process.waitForFinished(120000);
    const bool normal = finished && process.exitStatus() == QProcess::NormalExit;
    return {normal ? process.exitCode() : -1, process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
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
    const bool finished = process.waitForFinished(120000);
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
