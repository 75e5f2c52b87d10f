/*
 * Turns a whole view into an XML document and back, and checks whether a document has a form and
 * version that can be read. Reading has two modes: a full load clears the view and fills it again,
 * while modify mode applies a snippet and keeps much of what the snippet does not mention. The
 * order of the reading steps counts, since the map, the map window and the isosurface variables
 * are used by later steps. Several parts are read only if the document names the same collection
 * as the view.
 */
#include "views/RViewDoc.h"

#include "util/host/RMainWindowServices.h"
#include "collops/RCollection.h"
#include "collops/RStationFilter.h"
#include "derived/RIsoVariable.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QMetaEnum>

const QStringList RViewDoc::supportedVersionList {
    QStringLiteral("0.9"),  QStringLiteral("0.10"), QStringLiteral("0.11"), QStringLiteral("0.12"),
    QStringLiteral("0.13"), QStringLiteral("0.14"), QStringLiteral("0.15"), QStringLiteral("0.16"),
    QStringLiteral("0.17"), QStringLiteral("0.18"), QStringLiteral("0.19"), QStringLiteral("0.20")};

// Gives -1 for an unknown version. Ranks make versions comparable: "0.9" has rank 0 and "0.10"
// rank 1, although 0.9 is the larger number.
int RViewDoc::versionRank(const QString& version)
{
    return supportedVersionList.indexOf(version);
}

bool RViewDoc::isEarlyVersion(const QString& version)
{
    const int rank = versionRank(version);
    // Without the lower bound an unknown version, rank -1, would count as early.
    return rank >= 0 && rank <= versionRank(QStringLiteral("0.16"));
}

QString RViewDoc::viewTemplateName(ViewTemplateID id)
{
    // valueToKey returns null for a number that is no enumeration value, and the name is then an
    // empty string.
    return QString::fromLatin1(QMetaEnum::fromType<ViewTemplateID>().valueToKey(id));
}

// Accepts a bare name, one enclosed in dollar signs and one with an argument in parentheses.
// "$TwoPickWin(3)$" first loses the dollar signs, then the part from the parenthesis on, which
// leaves "TwoPickWin". The order matters, as the closing parenthesis has to be the last character
// for the second step.
RViewDoc::ViewTemplateID RViewDoc::viewTemplateID(const QString& name)
{
    QString key = name;
    // The length test keeps a lone "$" from being taken as both the opening and the closing sign.
    if (key.size() >= 2 && key.startsWith(QLatin1Char('$')) && key.endsWith(QLatin1Char('$')))
        key = key.mid(1, key.size() - 2);
    const int open = key.indexOf(QLatin1Char('('));
    if (open >= 0 && key.endsWith(QLatin1Char(')')))
        key.truncate(open);
    // The meta-object lookup would also take a scoped "RViewDoc::Name".
    if (key.isEmpty() || key.contains(QLatin1Char(':')))
        return InvalidViewTemplate;
    bool ok = false;
    const int value = QMetaEnum::fromType<ViewTemplateID>().keyToValue(key.toLatin1().constData(), &ok);
    // A name the enumeration does not know leaves ok false. Entries with a value below
    // InvalidViewTemplate are turned down as well.
    return ok && value >= InvalidViewTemplate ? ViewTemplateID(value) : InvalidViewTemplate;
}

// A collection with 7 data variables gets TwoPickWin, one with 8 gets SixPickWin; without stations
// there is nothing to pick and only the map is shown.
RViewDoc::ViewTemplateID RViewDoc::defaultTemplateID(const RCollection* collection)
{
    if (!collection || collection->stationCount() == 0)
        return FullScreenMap;
    return collection->totalDataVarCount() <= 7 ? TwoPickWin : SixPickWin;
}

// A null view still gives a document, with the root element and an empty collection name only.
// fromDomDocument also calls this to save the isosurface settings of a view it is about to modify.
QDomDocument RViewDoc::toDomDocument(RView* view)
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"")));
    QDomElement root = document.createElement(QStringLiteral("View"));
    root.setAttribute(QStringLiteral("collection"),
                      view && view->collection ? view->collection->name() : QString());
    root.setAttribute(QStringLiteral("xview"), supportedVersionList.last());
    document.appendChild(root);
    if (!view)
        return document;
    storeNCEmulation(view, document, root);
    storeGeographicMap(view, document, root);
    storeMapWindow(view, document, root);
    storeSection(view, document, root);
    storeGazetteer(view, document, root);
    storePickedStationSet(view, document, root);
    // The loop runs over its own copy of the list and writes the windows in their order in the
    // view, which is also the order in which fromDomDocument reads them.
    const QList<RDataWindow*> dataWindows = view->dataWins;
    for (RDataWindow* window : dataWindows)
        storeDataWindow(view, window, document, root);
    storeCanvas(view, document, root);
    storeBasicVariables(view, document, root);
    storeDerivedVariables(view, document, root);
    storeIsoVariables(view, document, root);
    storeStationFilter(view, document, root);
    storeVariablesOrder(view, document, root);
    storeCurrentSelection(view, document, root);
    return document;
}

void RViewDoc::storeStationFilter(RView* view, QDomDocument& document, QDomElement& root)
{
    // A relaxed filter is left out, so a missing "StationSelectionCriteria" element is the normal
    // case for the reader.
    if (view && view->stationFilter && !view->stationFilter->isRelaxed())
        root.appendChild(view->stationFilter->toDomElement(document));
}

namespace {

// The view owns the map its windows draw; a new one replaces the old one in every window.
void adoptMap(RView* view, RGeographicMap* map)
{
    RGeographicMap* old = view->geoMap;
    // Without this return the delete at the end would destroy the very map that stays in use.
    if (map == old)
        return;
    if (old) {
        // All windows that still point to the old map are switched before it is deleted; those
        // with a different map keep theirs.
        if (view->mapWin && view->mapWin->geographicMap() == old)
            view->mapWin->RWindow::setGeographicMap(map);
        for (RDataWindow* w : qAsConst(view->dataWins)) {
            if (w->geographicMap() == old)
                w->setGeographicMap(map);
        }
    }
    view->geoMap = map;
    delete old;
}

} // namespace

// Returns true on each path, also for a null view, so the result says nothing about skipped parts.
// The version is not checked here; isValidXViewDocument does that.
bool RViewDoc::fromDomDocument(RView* view, const QDomDocument& document, bool modify)
{
    if (!view)
        return true;
    RCollection* collection = view->collection;
    // What the elements are read against: in modify mode the view's own map window and map.
    RMapWindow* workMapWin = modify ? view->mapWin : nullptr;
    RGeographicMap* workMap = workMapWin ? workMapWin->geographicMap() : nullptr;
    // A snippet without isosurface variables keeps the view's own.
    QDomElement fallbackIsoVars;
    // Has to happen before any element is read, since the view's isosurface variable set is
    // replaced further down.
    if (modify)
        fallbackIsoVars
            = toDomDocument(view).documentElement().firstChildElement(QStringLiteral("IsoSurfaceVariables"));
    if (!modify)
        view->clear();

    const QDomElement root = document.documentElement();
    // Only the names are compared. Picked stations, derived variables, the order of variables and
    // the current selection depend on this flag.
    const bool sameCollection
        = collection && root.attribute(QStringLiteral("collection")) == collection->name();
    const int rank = versionRank(root.attribute(QStringLiteral("xview")));

    QString seriesName;
    const QDomElement geoMap = root.firstChildElement(QStringLiteral("GeographicMap"));
    if (!geoMap.isNull()) {
        if (RGeographicMap* map = extractGeographicMap(view, seriesName, geoMap, modify)) {
            adoptMap(view, map);
            workMap = map;
        }
    }
    const QDomElement canvas = root.firstChildElement(QStringLiteral("Canvas"));
    if (!canvas.isNull())
        extractGraphicsObjects(view, view->window(-1, false), canvas);
    const QDomElement mapWindow = root.firstChildElement(QStringLiteral("MapWindow"));
    // A full load starts without a work map, so a document without a readable "GeographicMap" gets
    // no map window here, and the steps below that need one are skipped.
    if (!mapWindow.isNull() && workMap) {
        if (RMapWindow* made = extractMapWindow(view, workMap, mapWindow, modify)) {
            made->setSeriesName(seriesName);
            workMapWin = made;
        }
    }
    // In modify mode this also reaches the view's existing map window, when extractMapWindow
    // returns none.
    if (workMapWin && !mapWindow.isNull())
        extractGraphicsObjects(view, workMapWin, mapWindow.firstChildElement(QStringLiteral("Window")));

    if (workMapWin)
        extractSection(view, &workMapWin->section, root.firstChildElement(QStringLiteral("Section")));
    extractGazetteer(view, root.firstChildElement(QStringLiteral("Gazetteer")));
    if (sameCollection && workMapWin)
        extractPickedStationSet(view, root.firstChildElement(QStringLiteral("PickedStations")));
    const QDomElement stationFilter = root.firstChildElement(QStringLiteral("StationSelectionCriteria"));
    if (sameCollection) {
        extractStationFilter(view, collection, workMapWin, modify, stationFilter);
    } else {
        view->setStationFilter(new RStationFilter(collection, workMap));
        // The filter holds only for the collection it was saved with; whoever relies on it is told.
        if (!stationFilter.isNull() && view->mainWindow)
            view->mainWindow->showNotice(
                QStringLiteral("Station filter not applied: the view was saved for collection "
                               "\"%1\", not for \"%2\".")
                    .arg(root.attribute(QStringLiteral("collection")), collection ? collection->name() : QString()));
    }

    // A full load makes this call even without the element, while a snippet that lacks it leaves
    // the basic variables as they are.
    const QDomElement basicVars = root.firstChildElement(QStringLiteral("BasicVariables"));
    if (!modify || !basicVars.isNull())
        extractBasicVariables(view, collection, basicVars);
    if (sameCollection)
        extractDerivedVariables(view, root.firstChildElement(QStringLiteral("DerivedVariables")), modify);

    // The set is given the address of the map window's valid stations and the work map, so it can
    // be made only after both are settled.
    if (workMapWin)
        view->setIsoVarSet(new RIsoVarSet(collection, &workMapWin->validStations, workMap));
    if (view->isoVarSet && !sameCollection)
        view->isoVarSet->setDfltVars();
    if (view->isoVarSet && sameCollection) {
        // The set was just made anew, so without the fallback a snippet that does not mention
        // isosurface variables would lose those of the view.
        QDomElement isoVars = root.firstChildElement(QStringLiteral("IsoSurfaceVariables"));
        if (isoVars.isNull() && modify)
            isoVars = fallbackIsoVars;
        extractIsoVariables(view, rank, modify, isoVars);
    }

    {
        const QString tag = QStringLiteral("DataWindow");
        for (QDomElement e = root.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) {
            // A snippet changes an existing window; a whole document makes a new one.
            RDataWindow* window = modify ? extractDataWindowSnippet(view, e) : extractDataWindow(view, rank, e);
            // Elements that give no window are passed over, and the remaining ones are still read.
            if (!window)
                continue;
            if (!modify)
                view->setDataWin(window, 0);
            extractGraphicsObjects(view, window, e.firstChildElement(QStringLiteral("Window")));
        }
    }
    // Early documents hold one sample filter for the whole view.
    if (sameCollection && isEarlyVersion(root.attribute(QStringLiteral("xview")))) {
        bool found = false;
        const QELSampleFilter filter = extractSampleFilter(view, rank, root, found);
        if (view->isoVarSet)
            view->isoVarSet->setSampleFilter(filter);
        for (RDataWindow* window : qAsConst(view->dataWins))
            window->setSampleFilter(filter);
    }

    // For another collection the order in the document is not even read. The default list also
    // steps in when extractVariablesOrder fails.
    if (!sameCollection || !extractVariablesOrder(view, root))
        view->setDefaultDataVarShowList();
    if (sameCollection)
        extractCurrentSelection(view, root);

    // Only a collection with a netCDF reader has dimension settings to restore. The value returned
    // in lead is not used.
    if (NetCdfEngine* reader = collection ? collection->ncFileReader() : nullptr) {
        int lead = -1;
        extractNCDimPrms(reader, root, lead);
    }
    return true;
}

// Tells the user in a message box why a document is refused. The form is checked first, so an
// empty document, whose root has no tag name, is reported as an unsupported file and not as a
// wrong version.
bool RViewDoc::isValidXViewDocument(const QDomDocument& document, RMainWindowServices* mainWindow)
{
    const QString title = QStringLiteral("Loading View") + QChar(0x2026);
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("View") || !root.hasAttribute(QStringLiteral("xview"))) {
        messageBox(mainWindow, title, QStringLiteral("Unsupported file."), QString(), RMainWindowServices::Warning);
        return false;
    }
    // A version such as "0.21", which is not in the list, ends here.
    if (!supportedVersionList.contains(root.attribute(QStringLiteral("xview")))) {
        messageBox(mainWindow, title,
                   QStringLiteral("Unsupported view version.\n\n"
                                  "Installing the latest QEL release may solve this problem."),
                   QString(), RMainWindowServices::Warning);
        return false;
    }
    return true;
}

// Changes the text in place, because XML does not allow two hyphens in a row inside a comment:
// "a--b" becomes "a2-b" and "----" becomes "2-2-".
void RViewDoc::validateXmlComment(QString& text)
{
    // One pass from the left, without overlaps: "---" becomes "2--". appendLabelComment breaks
    // what is left, so that the comment still parses.
    text.replace(QStringLiteral("--"), QStringLiteral("2-"));
}
