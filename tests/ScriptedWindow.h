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
    void showMessageBox(const QString& title, const QString& text, const QString&, int icon) override
    {
        boxes << QStringLiteral("%1: %2 (%3)").arg(title, text).arg(icon);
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
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        return acceptedDialogs.contains(dialog.dialogName());
    }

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
};
