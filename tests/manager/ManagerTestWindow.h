/*
 * Gives tests of RCollectionManager a main window that runs without a user. The manager is built
 * on the window and calls back into it for dialogs, the progress reporter and the canvas. The
 * dialog overrides take the next queued answer and append what was asked to lists that the test
 * compares afterwards. A test fills the queues before it runs a command, and sets progress and
 * surface itself if it wants them, since both start out null.
 */
#pragma once

#include "ScriptedWindow.h"
#include "drawing/RDrawingSurface.h"
#include "manager/RCollectionManager.h"
#include "util/RProgress.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// A canvas that notes whether painting was on at each refresh.
class NotingSurface : public RDrawingSurface
{
public:
    QWidget* widget() override { return nullptr; }
    QPixmap* displayPixmap() override { return &picture; }
    QPixmap* workPixmap() override { return &picture; }
    QPixmap* capturePixmap() override { return &picture; }
    QPainter* painter() override { return nullptr; }
    void endPainting() override { }
    void erase() override { }
    // Both forms of refresh append to the same list, so its size is the number of refreshes and
    // its order their sequence.
    void refresh() override { refreshes << paintingEnabled; }
    void refresh(const QRect&) override { refreshes << paintingEnabled; }
    void autoScroll(RWindow*) override { }
    void locateMouse() override { }

    QPixmap picture {8, 8};
    QList<bool> refreshes;
};

// The main window of the whole-collection commands: file dialogs, item choices and questions
// answered from queues (an empty queue takes the preset answer), each question recorded.
class ManagerTestWindow : public ScriptedWindow
{
public:
    ManagerTestWindow() : manager(this) { }
    // The collection is closed in the destructor body, while calls from the manager still reach
    // the overrides here and the members they use.
    ~ManagerTestWindow() override { manager.closeCollection(true, true); }

    RCollectionManager* collectionManager() override { return &manager; }
    RProgress* progressReporter() override { return progress.get(); }
    RDrawingSurface* canvas() override { return surface.get(); }

    // The queued path is the answer; a null one cancels. The preset name is kept in fileDialogs.
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwriteQuestion, const QString&) override
    {
        fileDialogs << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
                           .arg(caption)
                           .arg(mode)
                           .arg(filters, startDir, path)
                           .arg(overwriteQuestion);
        const QString answer = fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        // The test is for null and not for empty, so a queued "" is accepted and handed back as
        // the path.
        if (answer.isNull())
            return false;
        path = answer;
        return true;
    }
    // The queued ids are chosen; an empty queue accepts the preselection, a null entry cancels.
    bool selectItems(const QString& title, const QStringList& items, const QList<int>& ids, QList<int>* chosenIds,
                     int mode) override
    {
        choices << QStringLiteral("%1 | %2 | %3").arg(title).arg(mode).arg(items.join(", "));
        offeredIds << ids;
        preselected << *chosenIds;
        if (choiceAnswers.empty())
            return true;
        // The entry is moved out before it is erased, which keeps the list alive until it is
        // copied. Pointers tell a cancel (null) from an accepted choice of no items (an empty
        // list).
        const std::unique_ptr<QList<int>> answer = std::move(choiceAnswers.front());
        choiceAnswers.erase(choiceAnswers.begin());
        if (!answer)
            return false;
        *chosenIds = *answer;
        return true;
    }
    void choose(const QList<int>& ids) { choiceAnswers.push_back(std::make_unique<QList<int>>(ids)); }
    void cancelChoice() { choiceAnswers.push_back(nullptr); }

    int yesNoQuery(const QString& title, const QString& text, bool*, int dflt, bool withCancel) override
    {
        questions << QStringLiteral("%1 | %2 | %3 | %4").arg(title, text).arg(dflt).arg(withCancel);
        return yesNoAnswers.isEmpty() ? dflt : yesNoAnswers.takeFirst();
    }
    bool confirmFileOverWrite(const QString& path) override
    {
        overwrites << path;
        return overwriteAnswer;
    }
    void setStartScreen(RCollection* c) override
    {
        ScriptedWindow::setStartScreen(c);
        // Noted after the base class has run, and left out when the test set no surface.
        if (surface)
            paintingAtStartScreen << surface->paintingEnabled;
    }

    QStringList fileDialogs;
    QStringList fileAnswers;
    QStringList choices;
    QList<QList<int>> offeredIds;
    QList<QList<int>> preselected;
    std::vector<std::unique_ptr<QList<int>>> choiceAnswers;
    QStringList questions;
    QList<int> yesNoAnswers;
    QStringList overwrites;
    bool overwriteAnswer = true;
    std::unique_ptr<RProgress> progress;
    std::unique_ptr<NotingSurface> surface;
    QList<bool> paintingAtStartScreen;
    // Declared last, so it is built after the queues and lists and destroyed before the surface
    // and the progress reporter.
    RCollectionManager manager;
};
