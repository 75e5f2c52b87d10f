#pragma once

#include "FuzzTarget.h"

#include "manager/SdnTestCollection.h"

#include <QTemporaryDir>

#include <vector>

namespace sdntarget {

// Made and opened once: the fixture reports its failures through the test framework.
inline void openOnce(ManagerTestWindow& window, const QString& path, const std::vector<sdnfixture::DataVar>& vars,
                     const std::vector<sdnfixture::Station>& stations)
{
    sdnfixture::create(path, vars, stations);
    sdnfixture::open(window, path);
}

// A manager window in batch mode with a small coded collection open, made once for the process
// (never destroyed, as the application): the exports read their tables anew at every call and
// remove the variables they add. What the window recorded is cleared before every input.
inline ManagerTestWindow& window(const std::vector<sdnfixture::DataVar>& vars,
                                 const std::vector<sdnfixture::Station>& stations)
{
    static ManagerTestWindow* made = nullptr;
    if (made)
        return *made;
    made = new ManagerTestWindow;
    made->setBatchMode(true);
    static QTemporaryDir dir;
    openOnce(*made, dir.filePath(QStringLiteral("c.qel")), vars, stations);
    ManagerTestWindow* w = made;
    fuzz::resetBeforeEveryInput([w] {
        w->fileDialogs.clear();
        w->fileAnswers.clear();
        w->choices.clear();
        w->offeredIds.clear();
        w->preselected.clear();
        w->choiceAnswers.clear();
        w->questions.clear();
        w->yesNoAnswers.clear();
        w->overwrites.clear();
        w->asked.clear();
        w->boxes.clear();
        w->errorBoxes.clear();
        w->informativeTexts.clear();
    });
    return *made;
}

// The derived variables the collection holds after an export: none stay.
inline QString derivedVariables(ManagerTestWindow& window)
{
    RCollection* coll = window.manager.collection();
    return coll ? QStringLiteral("%1 derived, %2 aggregated").arg(coll->derivedVarPtrList().size()).arg(sdnfixture::sdnVarCount(coll))
                : QStringLiteral("closed");
}

} // namespace sdntarget
