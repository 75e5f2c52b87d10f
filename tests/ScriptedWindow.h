#pragma once

#include "app/RDerivedVarServices.h"
#include "ui/RScriptedDialog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

// A main window for import runs: folders of its own, answers from a script, a record of what
// was asked. Questions of the derived-variable completion are all cancelled.
class ScriptedWindow : public RDerivedVarServices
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
    void showMessageBox(const QString& title, const QString& text, const QString&, QMessageBox::Icon icon) override
    {
        boxes << QStringLiteral("%1: %2 (%3)").arg(title, text).arg(int(icon));
    }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        return acceptedDialogs.contains(dialog.dialogName());
    }

    RCollection* currentCollection() override { return nullptr; }
    RProjector* currentMapProjector() override { return nullptr; }
    RConfig* programSettings() override { return nullptr; }
    QString currentDerivedVarName() override { return QString(); }
    void setCurrentDerivedVarName(const QString&) override { }
    void errorMessage(const QString& text) override { boxes << text; }
    bool identifyVariable(QString, int*) override { return false; }
    bool getReferenceValue(RefVar, const QString&, double*) override { return false; }
    bool getFileNameDlg(const QString&, int, const QString&, const QString&, QString&, bool, const QString&) override
    {
        return false;
    }
    bool selectItem(const QString&, const QString&, const QList<QString>&, int*, int, int) override { return false; }
    bool selectItems(const QString&, const QStringList&, const QList<int>&, QList<int>*, int) override { return false; }
    int selectConversion(const QString&, const QString&, const QList<CNVINFO>*, int) override { return -1; }
    bool editCarbonSettings(const QString&, RCollection*, DRVDVART::VarType, QEL::CO2EquConstants*, OCSInputType*,
                            double*, double*, double*, double*, QEL::pH_Scale*, QEL::pH_Scale*) override
    {
        return false;
    }
    bool editTimeSettings(int*, int*, int*, int*) override { return false; }
    bool editExpression(RCollection*, QString&, QString&, int&, QString&, QVector<int>*, bool*) override
    {
        return false;
    }
    bool editAggregatedVar(const QString&, RCollection*, QString*, QString*, int*, QVector<int>*, QVector<int>*,
                           QVector<double>*, int) override
    {
        return false;
    }
    bool composePatches(RCollection*, QStringList&) override { return false; }
    bool selectReferenceData(const QString&, RField*, QString*, QString*) override { return false; }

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
