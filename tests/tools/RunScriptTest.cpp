// scripts/run's checks before it builds anything, run on a copy of the script in a folder of the
// test's own, which it takes for the repository root.

#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ScriptRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment without any display, with the variables given added.
ScriptRun runScript(const QTemporaryDir& root, const QStringList& arguments, const QHash<QString, QString>& set)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QUELARA_JOBS"})
        env.remove(name);
    for (auto it = set.begin(); it != set.end(); ++it)
        env.insert(it.key(), it.value());
    QProcess script;
    script.setProcessEnvironment(env);
    script.setWorkingDirectory(root.path());
    script.start(root.filePath("scripts/run"), arguments);
    ScriptRun run;
    if (!script.waitForFinished(60000)) {
        script.kill();
        script.waitForFinished();
        ADD_FAILURE() << "scripts/run did not end";
        return run;
    }
    run.exitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    run.out = QString::fromUtf8(script.readAllStandardOutput());
    run.err = QString::fromUtf8(script.readAllStandardError());
    return run;
}

bool placeScript(const QTemporaryDir& root)
{
    QDir().mkpath(root.filePath("scripts"));
    return QFile::copy(QDir::cleanPath(testDataDir() + "../../scripts/run"), root.filePath("scripts/run"));
}

} // namespace

TEST(RunScript, WithoutADisplayItNamesTheHeadlessFormAndBuildsNothing)
{
    QTemporaryDir root;
    ASSERT_TRUE(placeScript(root));
    for (const QStringList& arguments : {QStringList(), QStringList({"-q", "x.qel"})}) {
        const ScriptRun run = runScript(root, arguments, {});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains("needs a display")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("QT_QPA_PLATFORM=offscreen scripts/run -q")) << run.err.toStdString();
        EXPECT_FALSE(QDir(root.filePath("build")).exists());
    }
    // An empty platform name is no platform.
    EXPECT_EQ(runScript(root, {}, {{"QT_QPA_PLATFORM", ""}}).exitCode, 2);
}

TEST(RunScript, ABadJobCountIsRefusedBeforeTheBuild)
{
    QTemporaryDir root;
    ASSERT_TRUE(placeScript(root));
    for (const char* jobs : {"0", "four", "-j9", "4; true"}) {
        SCOPED_TRACE(jobs);
        const ScriptRun run = runScript(root, {}, {{"QT_QPA_PLATFORM", "offscreen"}, {"QUELARA_JOBS", jobs}});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains("QUELARA_JOBS")) << run.err.toStdString();
        EXPECT_FALSE(QDir(root.filePath("build")).exists());
    }
}
