// The View, window, pick-list, graphics-object, section and current-data rows of the command
// table.

#include "app/RMainWindowCommands.h"

#include "app/RCanvas.h"
#include "app/RDockWidget.h"
#include "app/RMainWindow.h"
#include "collops/RCollection.h"
#include "derived/RIsoVariable.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "views/RView.h"
#include "views/RViewDoc.h"

namespace {

// A row over the current view; nothing without one.
template<typename F> RMainWindow::CommandHandler onView(RMainWindow& w, F operation)
{
    return [&w, operation] {
        if (RView* view = w.currentView())
            operation(view);
    };
}

// Data window id of the view, or null.
RDataWindow* dataWindow(RView* view, int id)
{
    return id >= 1 && id <= view->dataWins.size() ? view->dataWins.at(id - 1) : nullptr;
}

// The general settings, and what their change needs redrawn.
void generalSettings(RMainWindow& w)
{
    const AppStatus& status = *AppStatus::instance();
    if (status != AppStatus::NoCollection && status != AppStatus::Ready && status != AppStatus::LayoutMode)
        return;
    const bool open = status != AppStatus::NoCollection;
    switch (w.generalSettingsDlg()) {
    case 1:
        if (status == AppStatus::Ready && w.currentView())
            w.currentView()->erase();
        if (open)
            redraw(w);
        break;
    case 2:
        if (open) {
            rebuildDockLists(w);
            redraw(w);
        } else {
            w.drawStartScreen();
        }
        break;
    case 3:
        if (open)
            refreshDockContents(w);
        break;
    default:
        break;
    }
}

// A layout template as a new view (with the plus mark) or in the current view.
void applyLayoutTemplate(RMainWindow& w, CommandId id)
{
    RCollectionManager* manager = w.collectionManager();
    RView* view = w.currentView();
    if (!manager || !view)
        return;
    const QString name
        = RViewDoc::viewTemplateName(RViewDoc::ViewTemplateID(int(id) - int(CommandId::LayoutFullScreenMap)));
    const QString specification = QStringLiteral("$%1$").arg(name);
    if (w.plusMark() == 1) {
        manager->appendView(specification, name, false);
        return;
    }
    if (!RViewDoc::loadView(view, specification, false))
        return;
    rebuildDockLists(w);
    w.drawCanvas(true, 1);
    w.updateCurrentViewControls(view);
}

} // namespace

void addViewCommands(RMainWindow& w)
{
    w.setCommandHandler(CommandId::StationFilter, onView(w, [](RView* view) { view->setStationFilterSettings(); }));
    // The sample filter of the current window, or of every data window over the canvas.
    for (CommandId id : {CommandId::CustomizeSampleFilter, CommandId::AcceptAllData, CommandId::RejectOutliers})
        w.setCommandHandler(id, onView(w, [&w, id](RView* view) {
                                RCollectionManager* manager = w.collectionManager();
                                if (!manager)
                                    return;
                                const int current = currentWindowId(w);
                                int first = current, last = current;
                                if (current < 0) {
                                    first = 1;
                                    last = view->dataWinCount(RDataWindow::AnyScope);
                                }
                                bool changed = false;
                                for (int i = first; i <= last; ++i)
                                    changed |= manager->modifySampleFilter(i, int(id));
                                if (changed) {
                                    redrawModified(w);
                                    refreshDockContents(w);
                                }
                            }));
    w.setCommandHandler(CommandId::SaveView, onView(w, [&w](RView* view) {
                            // A copy: the manager may rename the view's file.
                            QString path = view->filePath;
                            w.collectionManager()->saveCurrentViewAs(path);
                        }));
    w.setCommandHandler(CommandId::LoadViews, [&w] {
        if (RCollectionManager* manager = w.collectionManager())
            manager->loadViews();
    });
    w.setCommandHandler(CommandId::SaveViewAs, onView(w, [&w](RView* view) {
                            QString path = view->filePath;
                            if (path.endsWith(QStringLiteral(".cfg")))
                                path.replace(path.size() - 4, 4, QStringLiteral(".xview"));
                            if (!w.getFileNameDlg(QStringLiteral("Save View ..."), 3,
                                                  QStringLiteral("QEL View File (*.xview)"), QString(), path, true,
                                                  QString()))
                                return;
                            w.collectionManager()->saveCurrentViewAs(path);
                        }));
    w.setCommandHandler(CommandId::BrowseSessionLogFile, [&w] { w.spawnViewer(w.sessionLogPath(), false); });

    w.setCommandHandler(CommandId::IsosurfaceVariables, onView(w, [&w](RView* view) {
                            if (!w.isoVarDlg(w.currentCollection(), view))
                                return;
                            view->addUndoStep(QStringLiteral("Edit Isosurface Variable(s)"));
                            // Rebuilt whatever it shows: a changed surface value keeps the row count.
                            if (RDockWidget* dock = w.dockWidget(RMainWindow::IsoValuesDock))
                                dock->updateList();
                            redrawModified(w);
                        }));
    w.setCommandHandler(CommandId::Settings, [&w] { generalSettings(w); });
    for (CommandId id : Commands::idsBetween(CommandId::LayoutFullScreenMap, CommandId::LayoutFromViewFile))
        w.setCommandHandler(id, [&w, id] { applyLayoutTemplate(w, id); });
    w.setCommandHandler(CommandId::EditPickList, onView(w, [&w](RView* view) {
                            if (w.pickListEditorDlg(w.currentCollection()))
                                view->addUndoStep(QStringLiteral("Edit Pick List"));
                            redrawModified(w);
                        }));
    w.setCommandHandler(CommandId::SetRanges, onView(w, [&w](RView* view) {
                            const int window = currentWindowId(w);
                            const RCanvas* canvas = w.canvasWidget();
                            if (!w.axisRangesDlg(view, window, canvas && canvas->synchronizeAxisRanges != 0))
                                return;
                            view->addUndoStep(QStringLiteral("Edit Axis Ranges Window %1").arg(window));
                            redrawModified(w);
                        }));
    w.setCommandHandler(CommandId::CurrentWindowProperties, onView(w, [&w](RView*) {
                            RCanvas* canvas = w.canvasWidget();
                            if (!canvas || !canvas->setCurrentWinProperties())
                                return;
                            w.setLayoutChanged(true);
                            redrawModified(w);
                        }));
    w.setCommandHandler(CommandId::Isopycnals, onView(w, [&w](RView* view) {
                            RDataWindow* window = dataWindow(view, currentWindowId(w));
                            if (window && w.isopycnalsDlg(window, w.includeDirectory() + QStringLiteral("gamma_n/")))
                                redrawModified(w);
                        }));
    w.setCommandHandler(CommandId::Statistics, onView(w, [&w](RView* view) {
                            const int id = currentWindowId(w);
                            if (id == 0 && view->mapWin) {
                                w.mapStatisticsDlg(w.currentCollection(), view->mapWin);
                                return;
                            }
                            RDataWindow* window = dataWindow(view, id);
                            if (window && !window->dataPointSet.sampleIndex.isEmpty())
                                w.statisticsDlg(w.currentCollection(), window, id);
                        }));
    w.setCommandHandler(CommandId::Gazetteer, [&w] {
        if (w.gazetteerDlg())
            redrawModified(w);
    });

    // Pick list.
    for (CommandId id : {CommandId::AddToPickList, CommandId::RemoveFromPickList, CommandId::ClearPickList})
        w.setCommandHandler(id, onView(w, [&w, id](RView* view) {
                                const bool changed = view->editPickList(int(id));
                                w.drawCanvas(true, changed ? QEL::missINT32 : 0);
                            }));

    // Graphics objects.
    for (CommandId id : {CommandId::AddAnnotation, CommandId::AddLine, CommandId::AddRectangle, CommandId::AddEllipse,
                         CommandId::AddPolyline, CommandId::AddPolygon, CommandId::AddSymbol, CommandId::AddSymbolSet})
        w.setCommandHandler(id, onView(w, [&w, id](RView* view) { view->addGObject(currentWindowId(w), int(id)); }));
    for (CommandId id : Commands::idsBetween(CommandId::ObjectProperties, CommandId::ObjectToBackground))
        w.setCommandHandler(id, onView(w, [&w, id](RView* view) {
                                const RCanvas* canvas = w.canvasWidget();
                                if (!canvas || !view->setGObject(canvas->currentGObject(), int(id)))
                                    return;
                                redrawModified(w);
                                w.enableActionCurrGOChanged();
                            }));

    // Window order and axes.
    for (CommandId id : Commands::idsBetween(CommandId::WindowUp, CommandId::WindowToBackground))
        w.setCommandHandler(id, onView(w, [&w, id](RView* view) {
                                if (!view->changeWindowOrder(currentWindowId(w), int(id)))
                                    return;
                                redraw(w);
                                w.setLayoutChanged(true);
                            }));
    for (CommandId id : {CommandId::XVariable, CommandId::YVariable, CommandId::ZVariable})
        w.setCommandHandler(id, onView(w, [&w, id](RView* view) {
                                if (view->modifyAxisVar(int(id), currentWindowId(w)))
                                    redrawModified(w);
                            }));
    w.setCommandHandler(CommandId::FullRange, onView(w, [&w](RView* view) {
                            if (view->setFullRanges(currentWindowId(w)))
                                redrawModified(w);
                        }));
    w.setCommandHandler(CommandId::FullRangeAllWindows, onView(w, [&w](RView* view) {
                            if (view->setFullRanges(-1))
                                redrawModified(w);
                        }));
    w.setCommandHandler(CommandId::FullDomain, onView(w, [&w](RView* view) {
                            if (view->setFullDomain(true, true))
                                redrawModified(w);
                        }));
    w.setCommandHandler(CommandId::ValidDomain, onView(w, [&w](RView* view) {
                            const bool none = !view->mapWin || view->mapWin->validStations.size() == 0;
                            if (view->setFullDomain(none, true))
                                redrawModified(w);
                        }));
    w.setCommandHandler(CommandId::GlobalMap, onView(w, [&w](RView* view) {
                            if (view->setGlobalDomainEx())
                                redrawModified(w);
                        }));

    // Sections.
    for (CommandId id : Commands::idsBetween(CommandId::RemoveSection, CommandId::SaveSectionAs))
        w.setCommandHandler(id, onView(w, [id](RView* view) { view->setSection(int(id)); }));

    // Current data.
    for (CommandId id : {CommandId::CollectMetaStrings, CommandId::CollectDataStrings})
        w.setCommandHandler(id, [&w] {
            if (RCollectionManager* manager = w.collectionManager())
                manager->collectVarStringValues(w.currentVariable());
        });
    w.setCommandHandler(CommandId::AssignSampleQualityFlag, [&w] {
        if (RCollectionManager* manager = w.collectionManager())
            manager->assignSampleQF();
    });
    w.setCommandHandler(CommandId::AssignStationQualityFlag, [&w] {
        if (RCollectionManager* manager = w.collectionManager())
            manager->assignStationQF();
    });
}
