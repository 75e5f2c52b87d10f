#pragma once

// A scripted reader, an importer that makes it, and a main window with a collection manager,
// for whole import runs without files of a real format.

#include "collection/QELCollectionInfo.h"
#include "collection/QELStation.h"
#include "collops/RCollection.h"
#include "dialogs/import/DlgImportOptions.h"
#include "import/RFileReader.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "manager/RCollectionManager.h"
#include "ui/DlgConfirmation.h"
#include "ui/DlgMsgBoxWithDetails.h"
#include "util/RProgress.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QMap>

#include <functional>
#include <memory>
#include <vector>

#include "ScriptedWindow.h"

namespace runtest {

struct ScriptStation
{
    QString cruise;
    QString station;
    double lon = 10.0;
    double lat = 50.0;
    int day = 17;
    std::vector<double> primary;
    std::vector<double> temperature; // empty: none; -1e10 missing
};

struct Script
{
    QString primaryName = QStringLiteral("Depth");
    QString primaryUnits = QStringLiteral("m");
    bool analyzable = true;
    // A refusal without a message of the reader's own.
    bool silent = false;
    bool warning = false;
    // Sizes of 250000 and more get per-station progress.
    qint64 byteSize = 100;
    std::vector<ScriptStation> stations;
};

// The i-th of n stations of a cruise, two samples each.
inline std::vector<ScriptStation> stationsOf(const QString& cruise, int n, double lon0 = 10.0)
{
    std::vector<ScriptStation> result;
    for (int i = 0; i < n; ++i)
        result.push_back({cruise, QString::number(i + 1), lon0 + i, 50.0, 17, {10.0, 20.0}, {4.0, 3.0}});
    return result;
}

// Delivers the script's stations, its variables named after the script; flag '1' for every value.
class ScriptedReader : public RFileReader
{
public:
    ScriptedReader(RImporter* importer, const QString& userFile, const Script& script,
                   std::function<void(int)> delivered)
        : RFileReader(importer, userFile, QString()), script(script), delivered(std::move(delivered))
    {
        importByteSize = script.byteSize;
    }

    bool analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&) override
    {
        if (!script.analyzable) {
            if (!script.silent)
                messages->appendErrorMsg(QStringLiteral("not a scripted file"));
            return false;
        }
        if (script.warning)
            messages->appendWarningMsg(QStringLiteral("odd header"));
        clearImportVarList();
        primaryImportVar = createImportVar(0, script.primaryName, script.primaryUnits, 1, QELVariable::BASIC,
                                           QELVariable::FLOAT, 4, QELQualityFlagSet::QEL, QString());
        createImportVar(1, QStringLiteral("Temperature"), QStringLiteral("degC"), 3, QELVariable::BASIC,
                        QELVariable::FLOAT, 4, QELQualityFlagSet::QEL, QString());
        dataField = QELCollection::Ocean;
        dataType = QELCollection::Profiles;
        sampleQFSetID = QELQualityFlagSet::QEL;
        stationQFSetID = QELQualityFlagSet::QEL;
        // Positions come with every station; the association finds them connected.
        connectTargetMetaVar(3, new RVarConnector(QStringLiteral("0")));
        connectTargetMetaVar(4, new RVarConnector(QStringLiteral("0")));
        return true;
    }
    bool autoConnectTargetMetaVars(const QELCollectionInfo*) override { return true; }
    using RFileReader::autoConnectTargetMetaVars;
    bool prepareReadyRead() override
    {
        next = 0;
        readPrepared = true;
        return true;
    }
    bool isAtEnd() const override { return next >= script.stations.size(); }
    int permilleRead() const override
    {
        return script.stations.empty() ? 1000 : int(1000 * next / script.stations.size());
    }
    QString fileSignature() const override { return QStringLiteral("signature of ") + userFileName(); }
    int readStation(RImportStation* station, RMessageList*) override
    {
        station->clearData();
        const ScriptStation& s = script.stations[next++];
        RCoreMetaData& core = station->coreMetaData();
        core.cruise = s.cruise;
        core.station = s.station;
        core.type = QStringLiteral("C");
        core.longitude = s.lon;
        core.latitude = s.lat;
        core.year = 2001;
        core.month = 5;
        core.day = s.day;
        core.hour = 12;
        core.minute = 0;
        core.second = 0;
        const int n = int(s.primary.size());
        station->setSampleCount(n);
        for (int id : station->activeTargetVarIDs()) {
            const QString name = station->collectionInfo()->dataVar(id)->nameLabel();
            const std::vector<double>& values = name == script.primaryName ? s.primary : s.temperature;
            RVarDataContainer& c = station->varDataContainerAt(id);
            for (int k = 0; k < n && k < int(values.size()); ++k) {
                c.values[size_t(k)] = values[size_t(k)];
                c.flags[k] = '1';
            }
            c.updateNonMissDataCount();
        }
        if (delivered)
            delivered(int(next));
        return n;
    }

    Script script;
    std::function<void(int)> delivered;
    size_t next = 0;
};

// Makes a scripted reader for every user file that has a script.
class ScriptedImporter : public RImporter
{
public:
    using RImporter::RImporter;
    RFileReader* createFileReader(const QString& userFilePath, const QString&) override
    {
        if (!scripts || !scripts->contains(userFilePath))
            return nullptr;
        return new ScriptedReader(this, userFilePath, scripts->value(userFilePath), delivered);
    }
    // Looked up when the files are prepared, so that scripts may come after the importer.
    const QMap<QString, Script>* scripts = nullptr;
    std::function<void(int)> delivered;
};

// A window with a collection manager, scripted answers and a progress reporter that aborts once armed.
class RunWindow : public ScriptedWindow
{
public:
    RunWindow()
        : progress(RProgress::Callback([this](double, RProgress::Task, int, bool) { return abortArmed; })),
          manager(this)
    {
    }
    RCollectionManager* collectionManager() override { return &manager; }
    RProgress* progressReporter() override { return &progress; }
    int yesNoQuery(const QString& title, const QString&, bool*, int dflt, bool) override
    {
        asked << title;
        return yesNoAnswers.isEmpty() ? dflt : int(yesNoAnswers.takeFirst());
    }
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool, const QString&) override
    {
        asked << QStringLiteral("%1 (%2) %3 %4 %5").arg(caption).arg(mode).arg(filters, startDir, path);
        if (savePath.isEmpty())
            return false;
        path = savePath;
        return true;
    }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        // A queued script answers first, as the base window's do.
        QList<DialogScript>& queued = dialogScripts[dialog.dialogName()];
        if (!queued.isEmpty() && dialog.form())
            return queued.takeFirst()(*dialog.form());
        // The station-replace question and the summaries are answered by their buttons.
        if (dynamic_cast<DlgConfirmation*>(&dialog)) {
            static const QHash<int, QString> buttons = {{DlgConfirmation::Yes, "PBYes"},
                                                        {DlgConfirmation::YesToAll, "PBYesToAll"},
                                                        {DlgConfirmation::No, "PBNo"},
                                                        {DlgConfirmation::NoToAll, "PBNoToAll"}};
            if (confirmations.isEmpty() || !buttons.contains(confirmations.first()))
                pressKey(*dialog.form(), Qt::Key_Escape);
            else
                clickButton(*dialog.form(), buttons.value(confirmations.takeFirst()));
            return false;
        }
        if (dynamic_cast<DlgMsgBoxWithDetails*>(&dialog)) {
            QDialog& box = *dialog.form();
            // The message as the importer gave it; the box adds its hint when the log exists.
            QString shown = box.findChild<QLabel*>("messageText")->text();
            const QString hint = "\n\nClick 'Details' for further information.";
            if (shown.endsWith(hint))
                shown.chop(hint.size());
            boxes << shown;
            boxTitles << box.windowTitle();
            bool withUndo = false;
            for (QAbstractButton* button : box.findChildren<QAbstractButton*>())
                withUndo = withUndo || button->text() == "Undo";
            undoOffered << withUndo;
            // Undo rejects the box.
            if (withUndo && chooseUndo) {
                chooseUndo = false;
                clickButton(box, "Undo");
            } else {
                box.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            }
            return false;
        }
        if (dynamic_cast<DlgImportOptions*>(&dialog) && dialog.form()) {
            if (!acceptedDialogs.contains(dialog.dialogName()))
                return false;
            // The dialog made the automatic associations itself.
            QDialog& form = *dialog.form();
            form.findChild<QCheckBox*>("checkStationsBox")->setChecked(matchStations);
            clickButton(form, "okButton");
            return true;
        }
        return acceptedDialogs.contains(dialog.dialogName());
    }
    // The dock windows asked for: their isosurface counts.
    void createDockWindows(RCollection*, int isoVarCount) override
    {
        dockRequests << isoVarCount;
        stationDock = true;
    }
    bool hasStationDock() override { return stationDock; }

    QList<int> dockRequests;
    bool stationDock = false;
    bool abortArmed = false;
    RProgress progress;
    RCollectionManager manager;
    QList<int> confirmations;
    QList<QMessageBox::StandardButton> yesNoAnswers;
    bool matchStations = false;
    QStringList boxTitles;
    QList<bool> undoOffered;
    // The next box with an Undo button is answered with Undo.
    bool chooseUndo = false;
    // The answer of the save dialog; empty cancels it.
    QString savePath;
};

} // namespace runtest
