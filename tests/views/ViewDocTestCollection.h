#pragma once

#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "util/RConfig.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

namespace viewdoctest {

// An open collection in memory whose views folder and settings file lie in a folder of its own;
// this run is listed in its access file under instance id 7.
class Storage : public testcoll::FakeStorage
{
public:
    Storage(const QString& dir, int dataVars, int stations)
        : FakeStorage(testcoll::stationMetaVars(), dataVarsOf(dataVars))
    {
        rootDirPath = dir + '/';
        baseDirPath = dir + '/';
        collName = QStringLiteral("views");
        runID = 7;
        markOpen();
        for (int i = 0; i < stations; ++i) {
            testcoll::StoredStation s;
            s.sampleCount = 1;
            stored.push_back(s);
        }
    }
    QString viewsDir() const override { return baseDirPath + QStringLiteral("views/"); }

private:
    static std::vector<testcoll::Var> dataVarsOf(int n)
    {
        static const char* const names[] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9"};
        std::vector<testcoll::Var> vars;
        for (int i = 0; i < n && i < 10; ++i)
            vars.push_back({names[i], "", QELVariable::BASIC, 2, QELVariable::FLOAT});
        return vars;
    }
};

struct Collection
{
    explicit Collection(int dataVars = 3, int stations = 2)
        : collection(dir.filePath(QStringLiteral("views.qel"))),
          storage(new Storage(dir.path(), dataVars, stations))
    {
        collection.setCollection(storage);
        collection.allocMembers();
        QDir().mkpath(collection.viewsDir());
    }
    QString views(const QString& name) const { return collection.viewsDir() + name; }
    // The "Recent"/"View" entry as stored, relative to the views folder.
    QString recentEntry() const
    {
        const RConfig settings(collection.settingsFilePath(), nullptr, QStringLiteral("Recent"));
        return settings.getEntry(QStringLiteral("View"));
    }

    QTemporaryDir dir;
    RCollection collection;
    Storage* storage;
};

// A main window with a session log, a scripted answer to the yes-no question and a scripted file
// dialog (cancelled while no path is given).
class Window : public ScriptedWindow
{
public:
    QString sessionLogPath() override { return dir.filePath(QStringLiteral("session.log")); }
    int yesNoQuery(const QString& title, const QString& text, bool*, int, bool withCancel) override
    {
        asked << QStringLiteral("query: %1 | %2%3").arg(title, text, withCancel ? " | cancel" : "");
        return answer;
    }
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwriteQuestion, const QString&) override
    {
        asked << QStringLiteral("file: %1 | %2 | %3 | %4 | %5 | %6")
                     .arg(caption)
                     .arg(mode)
                     .arg(filters, startDir, path)
                     .arg(overwriteQuestion);
        if (chosenPath.isEmpty())
            return false;
        path = chosenPath;
        return true;
    }
    QStringList log()
    {
        QFile file(sessionLogPath());
        if (!file.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QString chosenPath;
};

} // namespace viewdoctest
