#pragma once

#include "ui/DlgConfirmation.h"
#include "ui/DlgMsgBoxWithDetails.h"
#include "ui/RPointGetter.h"
#include "ui/RScriptedDialog.h"
#include "ui/RZoomerNormal.h"
#include "ui/TextQuery.h"
#include "util/host/RMainWindowServices.h"

#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QUrl>

// A main window for import runs: folders of its own, answers from a script, a record of what
// was asked. Its boxes and questions are the program's dialog forms, answered through
// answerDialog as the main window runs them.
class ScriptedWindow : public RMainWindowServices
{
public:
    ScriptedWindow()
    {
        settingsFile = dir.filePath("program.cfg");
        runTmp = dir.filePath("run");
        user = dir.filePath("user") + '/';
        include = dir.filePath("include") + '/';
        for (const QString& folder : {runTmp, user, include})
            QDir().mkpath(folder);
    }

    QString settingsFilePath() override { return settingsFile; }
    QString tmpDirPath() override { return runTmp; }
    QString userDirectory() override { return user; }
    QString includeDirectory() override { return include; }
    bool isBatchMode() override { return batch; }
    void setVarIdentificationTitle(const QString& title) override { identificationTitle = title; }
    QStringList getOpenFileNames(const QString& caption, const QString& startDir, const QString& filters,
                                 const QString&, const QList<QUrl>&) override
    {
        asked << QStringLiteral("files: %1 | %2 | %3").arg(caption, startDir, filters);
        return chosenFiles;
    }
    void showMessageBox(const QString& title, const QString& text, const QString& informativeText, int icon) override
    {
        boxes << QStringLiteral("%1: %2 (%3)").arg(title, text).arg(icon);
        informativeTexts << informativeText;
    }
    int confirmation(const QString& title, const QString& text) override
    {
        int answer = DlgConfirmation::Closed;
        DlgConfirmation question(this, title, text, &answer);
        return question.exec() == 0 ? int(DlgConfirmation::Closed) : answer;
    }
    bool messageBoxWithDetails(const QString& title, const QString& text, const QString& detailsFilePath,
                               bool withUndo) override
    {
        return DlgMsgBoxWithDetails(this, title, text, detailsFilePath, withUndo).exec() != 0;
    }
    bool getText(const QString& title, const QString& label, QString* text) override
    {
        TextQuery query(title, label, *text);
        if (!answerDialog(query))
            return false;
        *text = query.text();
        return true;
    }
    QObject* startPointGetter(const CanvasTool& tool, double* x, double* y, int maxPoints, const QRect& area,
                              bool closed, int color, int alpha, const PointsDone& done) override
    {
        return RPointGetter::start(tool, x, y, maxPoints, area, closed, color, alpha, done);
    }
    QObject* startZoomer(const CanvasTool& tool, double x1, double y1, double x2, double y2,
                         const RectDone& done) override
    {
        return RZoomerNormal::start(tool, x1, y1, x2, y2, done);
    }
    // A hidden entry is answered from password; a null password cancels it.
    bool getText(const QString& title, const QString& label, QString* text, int echoMode) override
    {
        if (echoMode == 0)
            return getText(title, label, text);
        asked << QStringLiteral("text (%1): %2 | %3").arg(echoMode).arg(title, label);
        if (password.isNull())
            return false;
        *text = password;
        return true;
    }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        return acceptedDialogs.contains(dialog.dialogName());
    }
    void errorMessageBox(QEL::Status status, const QString& title, const QString& path) override
    {
        if (status != QEL::NoErr && status != QEL::UserAbort)
            errorBoxes << QStringLiteral("%1: %2 %3").arg(title).arg(int(status)).arg(path);
    }
    bool setBatchMode(bool on) override
    {
        const bool was = batch;
        batch = on;
        return was;
    }
    int yesNoQueryViewSave(const QStringList& viewNames, const QString& title) override
    {
        if (viewNames.isEmpty())
            return No;
        asked << QStringLiteral("views: %1 | %2").arg(title, viewNames.join(", "));
        return batch || viewSaveAnswers.isEmpty() ? int(No) : viewSaveAnswers.takeFirst();
    }
    void setStartScreen(RCollection*) override { ++startScreens; }
    void setWindowTitle(const QString& text) override { title = text; }
    void addToRecent(const QString& path) override
    {
        recent.removeAll(path);
        recent.prepend(path);
    }
    void setSBaccessPane(QEL::AccessMode mode, int users) override
    {
        accessPane = QStringLiteral("%1 %2").arg(int(mode)).arg(users);
    }
    void drawCanvas(bool draw, int) override { draws += draw ? 1 : 0; }
    void updateCurrentViewControls(RView*) override { ++controlUpdates; }
    bool collDel(QString) override { return false; }

    void errorMessage(const QString& text) override { boxes << text; }

    QTemporaryDir dir;
    QString settingsFile;
    QString runTmp;
    QString user;
    QString include;
    bool batch = false;
    QStringList chosenFiles;
    QStringList acceptedDialogs;
    QString identificationTitle;
    QStringList asked;
    QStringList boxes;
    // The view tabs are the base's tabTexts(); these record the rest of the collection screen.
    // Beside boxes, one each.
    QStringList informativeTexts;
    QString password;
    QStringList errorBoxes;
    QList<int> viewSaveAnswers;
    int startScreens = 0;
    QString title;
    QStringList recent;
    QString accessPane;
    int draws = 0;
    int controlUpdates = 0;
};
