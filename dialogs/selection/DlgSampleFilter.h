#pragma once

#include "collection/QELSampleFilter.h"
#include "ui/RScriptedDialog.h"

#include <QString>

class RCollection;
class RView;

// The sample filter of a data window, the isosurface variables or an export: ranges of numeric
// variables, wildcard patterns of text variables and accepted quality flags. The answer edits the
// caller's filter in place; a run that is not accepted gets the filter back as it came.
class DlgSampleFilter : public RScriptedDialog
{
public:
    // rangePage and qualityPage enable the two pages; the dialog opens on the quality page when
    // it is enabled.
    DlgSampleFilter(RMainWindowServices* parent, QELSampleFilter* filter, RCollection* collection, RView* view,
                    const QString& title, bool rangePage, bool qualityPage)
        : RScriptedDialog(parent), filter(filter), collection(collection), view(view), title(title),
          rangePage(rangePage), qualityPage(qualityPage), saved(filter ? *filter : QELSampleFilter())
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgSampleFilter"); }
    // 1 only when accepted with a changed filter; otherwise the filter is as it came and 0.
    int exec()
    {
        if (!filter)
            return 0;
        if (RScriptedDialog::exec() && *filter != saved)
            return 1;
        *filter = saved;
        return 0;
    }

    QELSampleFilter* filter;
    RCollection* collection;
    RView* view;
    QString title;
    bool rangePage;
    bool qualityPage;

private:
    QELSampleFilter saved;
};
