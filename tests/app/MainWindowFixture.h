#pragma once

#include "app/RMainWindow.h"

#include "ScriptedWindow.h"
#include "TestPaths.h"
#include "ui/RScriptedDialog.h"
#include "util/AppStatus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>

// An installation of the test's own: the executable the checks ask for, include/ and coast/.
inline QString makeInstallation(const QString& dir, bool withCoast = true, bool withInclude = true)
{
    const QString root = dir + QLatin1Char('/');
    QDir().mkpath(root + QStringLiteral("bin"));
    QFile exe(root + QStringLiteral("bin/quelara"));
    EXPECT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write("#!/bin/sh\n");
    exe.close();
    exe.setPermissions(exe.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    if (withInclude)
        QDir().mkpath(root + QStringLiteral("include"));
    if (withCoast)
        QDir().mkpath(root + QStringLiteral("coast"));
    return root;
}

// The program's main window as tests run it: a fixed clock, a screen of the test's size, and a
// record of every box and question. Questions are answered from queues; real dialogs are
// answered by per-dialog scripts over their widgets (found by object name), which end them by
// their buttons so that accept and reject run as with a user. A dialog without a script is
// cancelled.
class TestMainWindow : public RMainWindow
{
public:
    TestMainWindow() = default;

    // Starts the window as the program's one instance; false when its initialisation failed
    // (the window is deleted then).
    static bool start(TestMainWindow* window) { return RMainWindow::start(window); }
    using RMainWindow::init;

    QDateTime currentDateTime() override { return clock; }

    void showMessageBox(const QString& title, const QString& text, const QString& informativeText, int icon) override
    {
        boxes << QStringLiteral("%1: %2 (%3)").arg(title, text).arg(icon);
        informativeTexts << informativeText;
        if (boxSink)
            *boxSink << boxes.last();
        if (informativeSink)
            *informativeSink << informativeText;
    }
    // As the question box does: a cleared keep-asking flag answers No unasked, and any answer
    // but Yes clears it.
    int yesNoQuery(const QString& title, const QString& text, bool* keepAsking, int defaultAnswer, bool) override
    {
        if (keepAsking && !*keepAsking)
            return No;
        asked << QStringLiteral("%1: %2").arg(title, text);
        const int answer = yesNoAnswers.isEmpty() ? defaultAnswer : yesNoAnswers.takeFirst();
        if (keepAsking && answer != Yes)
            *keepAsking = false;
        return answer;
    }
    bool getText(const QString& title, const QString& label, QString* text, int echoMode) override
    {
        asked << QStringLiteral("text: %1 | %2").arg(title, label);
        if (textAnswers.isEmpty())
            return RMainWindow::getText(title, label, text, echoMode);
        const QString answer = textAnswers.takeFirst();
        if (answer.isNull())
            return false;
        *text = answer;
        return true;
    }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        QList<ScriptedWindow::DialogScript>& queued = dialogScripts[dialog.dialogName()];
        if (queued.isEmpty() || !dialog.form())
            return false;
        QDialog& form = *dialog.form();
        bool ended = false;
        const QMetaObject::Connection watch = QObject::connect(&form, &QDialog::finished, [&ended] { ended = true; });
        const bool answer = queued.takeFirst()(form);
        QObject::disconnect(watch);
        form.hide();
        return ended ? form.result() == QDialog::Accepted : answer;
    }
    int runStandardDialog(QDialog& dialog) override
    {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            boxes << QStringLiteral("%1: %2 (%3)").arg(box->windowTitle(), box->text()).arg(int(box->icon()));
        asked << QStringLiteral("%1: %2").arg(QLatin1String(dialog.metaObject()->className()), dialog.windowTitle());
        bool ended = false;
        const QMetaObject::Connection watch = QObject::connect(&dialog, &QDialog::finished, [&ended] { ended = true; });
        if (!standardScripts.isEmpty())
            standardScripts.takeFirst()(dialog);
        QObject::disconnect(watch);
        if (!ended)
            dialog.reject();
        dialog.hide();
        return dialog.result();
    }
    bool openCollectionFile(const QString& path, const QString& viewSpec, QEL::AccessMode mode) override
    {
        opened << QStringLiteral("collection %1 | %2 | %3").arg(path, viewSpec).arg(int(mode));
        return realOpening && RMainWindow::openCollectionFile(path, viewSpec, mode);
    }
    bool openDataFile(const QString& path) override
    {
        opened << QStringLiteral("data %1").arg(path);
        return realOpening && RMainWindow::openDataFile(path);
    }

    // Counts the close requests; refused while keepOpen is set, so that a test can look at the
    // window after a command file asked to quit.
    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        if (keepOpen)
            event->ignore();
        else
            RMainWindow::closeEvent(event);
    }

    QRect primaryScreenGeometry() override { return screen; }
    QRect screenGeometry() override { return screen; }
    QRect availableScreenGeometry() override { return screen; }
    int leftFrameWidth() override { return 0; }
    int titleBarHeight() override { return 0; }
    qreal screenPixelRatio() override { return pixelRatio; }
    int randomOffset(int) override { return startOffset; }
    int windowFontPointSize() override { return fontPointSize > 0 ? fontPointSize : RMainWindow::windowFontPointSize(); }
    QString executableDirPath() override { return exeDir; }
    QString fallbackInstallDir() override { return fallbackInstall; }
    QString currentUserName() override { return user.isEmpty() ? RMainWindow::currentUserName() : user; }

    QDateTime clock {QDate(2026, 12, 16), QTime(23, 45, 10)};
    QRect screen {0, 0, 1440, 900};
    qreal pixelRatio = 1.0;
    // The start's offset of the window from its stored place, random in the program.
    int startOffset = 0;
    int fontPointSize = 0;
    // The tests' executable lies in no installation.
    QString exeDir;
    // Where the installation is looked for last.
    QString fallbackInstall = RMainWindow::defaultInstallDir;
    QString user;
    // Recorded openings go to the collection manager only when set.
    bool realOpening = false;
    bool keepOpen = false;
    int closeRequests = 0;

    QStringList boxes;
    QStringList informativeTexts;
    // Also receives the boxes, so that they outlive a window whose init failed.
    QStringList* boxSink = nullptr;
    QStringList* informativeSink = nullptr;
    QStringList asked;
    QStringList opened;
    QList<int> yesNoAnswers;
    // A null text cancels.
    QStringList textAnswers;
    QHash<QString, QList<ScriptedWindow::DialogScript>> dialogScripts;
    QList<std::function<void(QDialog&)>> standardScripts;
};

// Every main-window test runs in a home of its own, with the build tree's installation, Qt's
// test locations and the application identity of the program.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        savedHome = qgetenv("HOME");
        hadQelHome = qEnvironmentVariableIsSet("QELHOME");
        savedQelHome = qgetenv("QELHOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("QELHOME", QFile::encodeName(installDir()));
        QStandardPaths::setTestModeEnabled(true);
        RMainWindow::setApplicationIdentity(QCoreApplication::instance());
        AppStatus::instance()->setAppStatus(AppStatus::NoCollection);
    }
    void TearDown() override
    {
        delete RMainWindow::existing();
        for (TestMainWindow* w : others)
            delete w;
        others.clear();
        qputenv("HOME", savedHome);
        if (hadQelHome)
            qputenv("QELHOME", savedQelHome);
        else
            qunsetenv("QELHOME");
        AppStatus::instance()->setAppStatus(AppStatus::NoCollection);
    }

    QString homePath() const { return home.path() + QLatin1Char('/'); }
    // The settings file of the running build in the test's home.
    QString settingsPath() const { return homePath() + RMainWindow::settingsFileName(-1); }
    QString userDir() const { return homePath() + QStringLiteral("Documents/QEL/"); }
    void writeSettings(const QString& text)
    {
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // The window as the program's instance, initialised; null when init failed. prepare may
    // configure it before init runs.
    TestMainWindow* startWindow(const std::function<void(TestMainWindow&)>& prepare = {})
    {
        auto* window = new TestMainWindow;
        if (prepare)
            prepare(*window);
        lastBoxes.clear();
        window->boxSink = &lastBoxes;
        const bool ok = TestMainWindow::start(window);
        return ok ? window : nullptr;
    }
    // A second window beside the instance; deleted at the end of the test.
    TestMainWindow* startOther(const std::function<void(TestMainWindow&)>& prepare = {})
    {
        auto* window = new TestMainWindow;
        if (prepare)
            prepare(*window);
        if (!window->init()) {
            delete window;
            return nullptr;
        }
        others << window;
        return window;
    }

    QTemporaryDir home;
    QByteArray savedHome;
    QByteArray savedQelHome;
    bool hadQelHome = false;
    QStringList lastBoxes;
    QList<TestMainWindow*> others;
};

// The colour met most often in the rectangle, sampled at every second pixel: a map's sea or land.
inline QRgb mostCommonColour(const QImage& picture, const QRect& rect, QRgb fallback)
{
    QHash<QRgb, int> counts;
    for (int px = rect.left(); px <= rect.right(); px += 2)
        for (int py = rect.top(); py <= rect.bottom(); py += 2)
            ++counts[picture.pixel(px, py)];
    QRgb common = fallback;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(common))
            common = it.key();
    return common;
}

// True when a pixel within 3 of at is drawn (not transparent) in none of the other colours: a
// station mark.
inline bool markedNear(const QImage& picture, QPoint at, std::initializer_list<QRgb> others)
{
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) {
            const QPoint p = at + QPoint(dx, dy);
            if (!picture.rect().contains(p) || qAlpha(picture.pixel(p)) == 0)
                continue;
            if (std::find(others.begin(), others.end(), picture.pixel(p)) == others.end())
                return true;
        }
    return false;
}
