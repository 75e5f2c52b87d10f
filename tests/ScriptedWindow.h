#pragma once

#include "ui/DlgConfirmation.h"
#include "ui/DlgMsgBoxWithDetails.h"
#include "ui/RPointGetter.h"
#include "ui/RScriptedDialog.h"
#include "ui/RZoomer.h"
#include "ui/TextQuery.h"
#include "util/host/RMainWindowServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHash>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

// QtGui's entry for the keyboard's shortcut handling, as QTest calls it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

// A main window for import runs: folders of its own, answers from a script, a record of what
// was asked. Its boxes and questions are the program's dialog forms, answered through
// answerDialog as the main window runs them: by name (acceptedDialogs), or by a script over the
// form's widgets that sets controls and clicks buttons. The Qt boxes and file dialogs of the
// standard dialogs come to runStandardDialog, answered by the scripts queued there; one without a
// script is rejected.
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
    QWidget* mainWidget() override { return widget; }
    // The dialogs find their main window installed; a window that tests did not install stands
    // in while it asks.
    struct AsMainWindow
    {
        explicit AsMainWindow(RMainWindowServices* window) : previous(RMainWindowServices::installed())
        {
            RMainWindowServices::install(window);
        }
        ~AsMainWindow() { RMainWindowServices::install(previous); }
        RMainWindowServices* previous;
    };
    int confirmation(const QString& title, const QString& text) override
    {
        AsMainWindow installed(this);
        int answer = DlgConfirmation::Closed;
        DlgConfirmation question(mainWidget(), title, text, &answer);
        return question.exec() == QDialog::Accepted ? answer : int(DlgConfirmation::Closed);
    }
    bool messageBoxWithDetails(const QString& title, const QString& text, const QString& detailsFilePath,
                               bool withUndo) override
    {
        AsMainWindow installed(this);
        return DlgMsgBoxWithDetails(mainWidget(), title, text, detailsFilePath, withUndo).exec() == QDialog::Accepted;
    }
    bool getText(const QString& title, const QString& label, QString* text) override
    {
        AsMainWindow installed(this);
        TextQuery query(title, label, *text);
        if (query.exec() != QDialog::Accepted)
            return false;
        *text = query.text();
        return true;
    }
    // The canvas tools ask getPoints, which answers none unless a test says otherwise.
    bool scriptsCanvasTools() override { return true; }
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
        QList<DialogScript>& queued = dialogScripts[dialog.dialogName()];
        if (!queued.isEmpty() && dialog.form())
            return queued.takeFirst()(*dialog.form());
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

    // Script steps: a key pressed on the dialog's focus widget (the dialog itself when none),
    // shown offscreen so that its buttons and shortcuts behave as on a screen.
    static void pressKey(QDialog& dialog, int key)
    {
        dialog.show();
        dialog.activateWindow();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
        QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        // Shortcuts first, as the keyboard's events go.
        if (qt_sendShortcutOverrideEvent(target, 0, key, Qt::NoModifier, QString(), false, 1))
            return;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
    // Clicks the button of that object name or text; false when there is none.
    static bool clickButton(QDialog& dialog, const QString& nameOrText)
    {
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (button->objectName() == nameOrText || button->text() == nameOrText) {
                button->click();
                return true;
            }
        }
        return false;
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
    // By dialog name, each used once: returns the answer for a form its steps leave open.
    using DialogScript = std::function<bool(QDialog&)>;
    QHash<QString, QList<DialogScript>> dialogScripts;
    // In order, each used once.
    QList<std::function<void(QDialog&)>> standardScripts;
    // The main window's widget, parent of the dialogs; none unless a test gives one.
    QWidget* widget = nullptr;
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
