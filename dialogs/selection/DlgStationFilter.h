#pragma once

#include "ui/RDialog.h"

#include <QPointer>

#include <memory>

class QCheckBox;
class QTabWidget;
class RMainWindowServices;
class RStationFilter;
class RView;

// The station filter of a view, edited beside the canvas: a modeless dialog that writes into the
// view's filter only on OK, and only the criteria that changed since it opened. It ends with the
// page shown last times 10, plus 1 when the filter changed. Where a window is installed (tests,
// batch runs) that window answers it in place of the user once control is back in the event loop.
class DlgStationFilter : public RDialog
{
public:
    enum Page { NamePage = 0, DatePage = 1, DomainPage = 2, MetaDataPage = 3, AvailabilityPage = 4, InvertPage = 5 };
    static constexpr int pageCount = 6;

    // mapInteraction lets the dialog work on the view's map (cruise highlighting).
    DlgStationFilter(RMainWindowServices* mainWindow, RView* view, bool mapInteraction, int page);
    ~DlgStationFilter() override;
    QString dialogName() const override { return QStringLiteral("DlgStationFilter"); }

    int currentPage() const;
    // Pages outside 0..5 are ignored.
    void setCurrentPage(int page);
    // Shown without waiting; with an installed window the answer comes from it later instead.
    void setVisible(bool visible) override;
    void accept() override;
    void reject() override;

    // The criteria as the dialog shows them; the pages (and a scripted answer) edit these.
    std::unique_ptr<RStationFilter> criteria;
    bool mapInteraction;
    // Changes written by the last accept.
    int changes = 0;

private:
    // The criteria that differ from the opening ones go into the filter; the number of changes.
    int writeChanges(RStationFilter* filter) const;
    void clearCruiseHighlight();
    void answerThroughWindow();

    QPointer<RView> view;
    // The filter's criteria at opening.
    std::unique_ptr<RStationFilter> opening;
    QTabWidget* tabs = nullptr;
    QCheckBox* invertBox = nullptr;
    bool answerPending = false;
};
