#pragma once

#include "drawing/RProjector.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QELCollectionInfo;
class QELSampleFilter;
class RCollection;
class RColorScale;
class RDataWindow;
class RMainWindowServices;
class RGeographicMap;
class RMapWindow;
class NetCdfEngine;
class RNetCdfFileReader;
class RSection;
class RView;
class RWindow;

// The XML view document of a view: its frame, the loaders and savers of view files and
// templates, the reading helpers that elements share and the emulation element of netCDF-backed
// collections. Static operations only.
class RViewDoc
{
    Q_GADGET
public:
    // The built-in window layouts; their names are the template names of view specifications.
    enum ViewTemplateID : int {
        InvalidViewTemplate = -1,
        FullScreenMap = 0,
        OnePickWin = 1,
        TwoPickWin = 2,
        SixPickWin = 3,
        OneScatterWin = 4,
        TwoScatterWin = 5,
        SixScatterWin = 6,
        OneSectionWin = 7,
        TwoSectionWin = 8,
        ThreeSectionWin = 9,
        FiveSectionWin = 10,
        SixSectionWin = 11,
        OneIsoSurfaceWin = 12,
        TwoIsoSurfaceWin = 13,
        ThreeIsoSurfaceWin = 14,
        FiveIsoSurfaceWin = 15,
        EightIsoSurfaceWin = 16,
        ElevenIsoSurfaceWin = 17,
        FiveMixedWin = 18,
        OneIsoSurfaceOneScatterWin = 19,
        FromFileWin = 20
    };
    Q_ENUM(ViewTemplateID)

    // Oldest first; documents are written in the last. Versions compare by their position here
    // only: as numbers "0.9" would follow "0.16".
    static const QStringList supportedVersionList;
    // The position in supportedVersionList; -1 for a version that is none.
    static int versionRank(const QString& version);
    // "0.9" to "0.16": one sample filter for the whole view instead of one per data window.
    static bool isEarlyVersion(const QString& version);
    // The enumerator's name; empty for an id that is none.
    static QString viewTemplateName(ViewTemplateID id);
    // Of "$Name$", "Name" or "Name(...)" with an enumerator's exact name; InvalidViewTemplate else.
    static ViewTemplateID viewTemplateID(const QString& name);
    // FullScreenMap without stations, TwoPickWin up to 7 data variables (derived ones counted),
    // SixPickWin from 8.
    static ViewTemplateID defaultTemplateID(const RCollection* collection);

    // The document frame and the top-level elements of the view, each where its condition holds.
    static QDomDocument toDomDocument(RView* view);
    // Rebuilds the view from the document; always true. Whole-view mode clears the view first;
    // modify mode applies the document on top of the view. Another collection's document gives
    // only the layout.
    static bool fromDomDocument(RView* view, const QDomDocument& document, bool modify);
    // Root "View" with a supported "xview" version; the reasons are shown only with a main window.
    static bool isValidXViewDocument(const QDomDocument& document, RMainWindowServices* mainWindow);
    // The document in bytes from a view file; one with a document type declaration is refused
    // before it is built. The reasons are shown only with a main window.
    static bool parseDocument(const QByteArray& bytes, QDomDocument& document, RMainWindowServices* mainWindow);
    // Each "--" becomes "2-", from the left, until none is left ("---" gives "22-"), so that the
    // text is a valid comment.
    static void validateXmlComment(QString& text);
    // Appends "StationSelectionCriteria" unless the view has no filter or it is relaxed.
    static void storeStationFilter(RView* view, QDomDocument& document, QDomElement& root);

    // Loading. loadView, loadViewLiteral, loadRecentView and the template loaders leave the view
    // with a fresh history when they succeed.
    // The view of a specification: a template name, a ".xview" or ".cfg" path, or empty (or a
    // missing file) for the collection's last view. A view without windows falls back to the
    // default template; a view with windows stays as it was when the file cannot be loaded.
    // With takeFileName the loaded path becomes the view's even when it has one.
    static bool loadView(RView* view, const QString& viewSpec, bool takeFileName);
    // A view-document file; false with the view unchanged when it is none (reported with a main
    // window).
    static bool loadXviewFile(RView* view, const QString& path);
    // A legacy view configuration file.
    static bool loadCfgFile(RView* view, const QString& path);
    // ---- legacy view files (RViewCfg.cpp) ----
    // Reads the file again into records up to its variable part; only when all of it could be
    // read is the view emptied and rebuilt. A refused file leaves the view as it was, with the
    // reason shown through a main window. sameCollection starts as the header's name comparison.
    static bool readCfgFile(const QString& path, RView* view, int version, bool swap, bool& sameCollection);
    // Older window records (version 23 and less): plot mode 0, scale lengths 2 and symbol size
    // 0.9 for scatter windows, and for section and surface windows that show the coordinates.
    static void cfgCheckWin(struct Q3_QELWIN& record, int scope);
    // The window records' rule for a stored variable number (from 1, 0 none) of a scope and axis;
    // the sign, the axis reversal, is not part of it. Missing for none.
    static struct RVarIdentifier cfgVarIdentifier(int number, int scope, RProjector::AxisID axis);
    // The criteria a stored block is read over; the domain is the map block's.
    static void cfgDfltSelCrit(RCollection* collection, const struct Q3_MAPWIN& map,
                               struct Q3_SELECTIONCRITERIA& criteria);
    // Turns the swap regions of a map block of each form when swap is set.
    static void cfgMapSwap(struct Q3_MAPWIN& map, bool swap);
    static void cfgMapSwap(struct Q3_MAPWIN125& map, bool swap);
    static void cfgMapSwap(struct Q3_MAPWIN128& map, bool swap);
    // One derived-variable record (already in machine order) as a derived variable of the view's
    // collection, with its range, made but appended nowhere: the caller owns it and appends it
    // (RCollection::appendDerivedVar) once the whole file is known to be readable, so that a
    // refused file leaves the view unchanged. Null when it cannot be made (RViewCfgDerived.cpp).
    static class RDrvdVariable* cfgMakeDerivedVar(RView* view, const struct Q3_COLLECTIONVAR& record);
    // The same, appended to the collection's derived set under index; the longitude and latitude
    // kinds go under their fixed ids (the variable's varID()). Null, nothing appended, also when
    // the id is already a variable's: nothing is replaced. Undone by deleting the ids appended
    // (RDrvdVarSet::deleteVars): inputs are stored variables only, so no record depends on another.
    static class RDrvdVariable* cfgAppendDerivedVar(RView* view, const struct Q3_COLLECTIONVAR& record, int index);
    // One isosurface record of the current form as an isosurface variable of the view's set
    // under id; null when a variable does not exist or is none an isosurface can show.
    static class RIsoVariable* cfgAppendIsoVar(RView* view, const struct Q3_ISOSURVAR& record, int id);
    // The last block from the cursor's position: the annotations of versions 21 to 25 and the
    // graphics objects of versions 26 to 35. A short record ends only the block; what was made
    // stays (RViewCfgObjects.cpp). The annotations made; 1 when the object block ended early.
    static int cfgReadAnnotations(RView* view, class ByteCursor& file, bool& swap);
    static int cfgReadGObjects(RView* view, class ByteCursor& file, int version, bool& swap);
    // The default extras of scatter windows of files that store none (RViewCfgMaps.cpp).
    static void cfgDfltVGP(RCollection* collection, struct Q3_VGPROPERTIES& extras);
    // The older map blocks: the 868-, 900- and 908-byte form to the 1224-byte one, and that (or
    // the 1136-byte one) to the current form with its layer records.
    static void cfgMapCnv(struct Q3_MAPWIN128& target, const struct Q3_MAPWIN125& source, int scope);
    static void cfgMapCnv(struct Q3_MAPWIN& target, const struct Q3_MAPWIN128& source,
                          QVector<struct Q3_MAPLAYER>& layers, struct Q3_MAPLAYER& coastline);
    // ---- end of legacy view files ----
    // A view-document text; false, leaving the view as it was, when it is none.
    static bool loadViewLiteral(RView* view, const QString& text);
    // The collection's last view, else the default template.
    static bool loadRecentView(RView* view);
    static bool loadDefaultTemplateView(RView* view);
    // A built-in layout; the view is modified, with no steps lost. False, the view unchanged, only
    // for FromFileWin when the user cancels or the chosen file cannot be read (reported).
    static bool loadTemplateView(RView* view, ViewTemplateID id);
    // The map-window bounding box (cm) of templates 0..19; other ids leave the values alone.
    static void templateMapGeometryBB(ViewTemplateID id, double& xLength, double& xOffset, double& yLength,
                                      double& yOffset);

    // Saving. Saves a modified view, asking first when told (Yes, No, Cancel), into a tilde copy
    // beside its existing file when told, choosing the name after a Yes when told. True when the
    // user cancelled or the write failed (reported), so that a closing collection stops; the view
    // then stays modified.
    static bool saveView(RView* view, bool toTemporaryCopy, bool askFirst, bool remember, bool chooseFileName);
    // Writes the view document through a temporary file and a rename; false, the old file and the
    // view's modified flag unchanged, on any failure, failure then telling why in the user's words.
    static bool writeView(RView* view, const QString& path, QString* failure = nullptr);
    // The warning of a view file that could not be written, with why.
    static void reportSaveFailure(RMainWindowServices* window, const QString& title, const QString& path,
                                  const QString& failure);
    // A command file's view specification: a template name in dollar signs, or an existing
    // ".xview" file ("private:" standing for privateDir, relative to baseDir); "$FullScreenMap$"
    // for anything else.
    static QString validatedViewSpec(const QString& viewSpec, const QString& baseDir, const QString& privateDir);
    // The tilde copy of a view file made by the run with the instance id: "<dir>/~<id>~<name>".
    static QString toTildeFilePath(const QString& path, int instanceID);
    // A tilde copy's view file (".cfg" when only the legacy file of an ".xview" exists); any other
    // path is its own.
    static QString fromTildeFilePath(const QString& path);
    // A file named "~<digits>~<name>", in whatever folder.
    static bool isTildeFilePath(const QString& path);

    // Appends "NetcdfEmulation" to parent when the view's collection has a netCDF reader.
    static void storeNCEmulation(RView* view, QDomDocument& document, QDomElement& parent);
    static void storeNCEmulation(RCollection* collection, QDomDocument& document, QDomElement& parent);
    // Reads the root's "NetcdfEmulation" into the reader and the two decimal-count lists (cut to
    // the description's meta variables and the reader's variables). Meta connections whose
    // target is no meta variable of description (may be null: any index from 0) are skipped.
    // False when the document has no root or the root no such child.
    static bool extractNCEmulation(const QDomDocument& document, RNetCdfFileReader* reader,
                                   const QELCollectionInfo* description, QList<int>& metaDigits,
                                   QList<int>& dataDigits);
    // Applies the "Dimension" elements of root's "NetcdfEmulation" to the reader's dimension
    // records; leadDimIndex gets the last dimension read as lead dimension, -1 when none.
    // False when root has no "NetcdfEmulation".
    static bool extractNCDimPrms(NetCdfEngine* engine, const QDomElement& root, int& leadDimIndex);

    // ---- section, gazetteer, picked-station and selection elements (RViewDocSelection.cpp) ----
    // Appends "Section" when the map window's section is defined. Bathymetry files are stored relative
    // to the user's "bathymetry/" folder (".nc" names) or the collection's root, the section file
    // relative to the views folder.
    static void storeSection(RView* view, QDomDocument& document, QDomElement& parent);
    // Reads into the section (the map window's); nothing changes for a null element or without two
    // finite nodes of each coordinate. Paths with a ".." component are not followed.
    static void extractSection(RView* view, RSection* section, const QDomElement& element);
    // Appends "Gazetteer" when the view shows one.
    static void storeGazetteer(RView* view, QDomDocument& document, QDomElement& parent);
    // The gazetteer of the element's file name in the user's "gazetteers/" folder; none when that
    // holds no feature.
    static void extractGazetteer(RView* view, const QDomElement& element);
    // Appends "PickedStations" when a station is picked: "sequence_id" is the station id + 1.
    static void storePickedStationSet(RView* view, QDomDocument& document, QDomElement& parent);
    // Replaces the map window's picks (null element: nothing); ids outside the collection are skipped,
    // a repeated station takes the later entry's properties.
    static void extractPickedStationSet(RView* view, const QDomElement& element);
    // Outside modify mode, or without a filter, the view gets a new one on the map window's map. A
    // present element is applied; in modify mode its polygon, domain and meta-variable criteria
    // replace the filter's own.
    static void extractStationFilter(RView* view, RCollection* collection, RMapWindow* mapWindow, bool modify,
                                     const QDomElement& element);

    // ---- map elements (RViewDocMaps.cpp) ----
    // Appends "GeographicMap" when the view's map window draws a geographic map.
    static void storeGeographicMap(RView* view, QDomDocument& document, QDomElement& parent);
    // The map of the element (null for a null element); seriesName (empty: "(automatic)") becomes
    // the layer series to request. Modify mode updates the current map window's map in place.
    // Domain and pole values that are no finite numbers or lie off the globe count as missing.
    static RGeographicMap* extractGeographicMap(RView* view, QString& seriesName, const QDomElement& element,
                                                bool modify);
    // Appends "MapWindow" when the view has a map window.
    static void storeMapWindow(RView* view, QDomDocument& document, QDomElement& parent);
    // A new map window on the map, installed in the view (null for a null element); in modify mode
    // it takes over the current window's settings, objects, picks and section.
    static RMapWindow* extractMapWindow(RView* view, RGeographicMap* map, const QDomElement& element, bool modify);

    // ---- window, graphics-object and variable elements ----
    // Windows (RViewDocWindows.cpp). Values along an axis are written with that axis's range
    // precision, at least 6 significant digits; values equal to the reader's default are left out.
    // Appends the "Window" element of a map or data window to its owner's element.
    static void storeWindow(RView* view, RWindow* window, QDomDocument& document, QDomElement& parent);
    // Appends "UnitDot", "UnitArrow" and "Legend" for each such object the window's list holds.
    static void storeWindowTemplates(RView* view, RWindow* window, QDomDocument& document, QDomElement& windowElement);
    // Appends "Canvas" to the root when the canvas window holds graphics objects.
    static void storeCanvas(RView* view, QDomDocument& document, QDomElement& root);
    // Reads a "Window" element: fonts, the bounding box (the incoming values are its defaults),
    // the user domain (-1e10, 1e10 when absent), the projection types and a new colour scale,
    // whose palette path the main window (may be null) gives.
    static void extractWindow(double& fontSize, double& fontSizeFactor, double& xLength, double& xOffset,
                              double& yLength, double& yOffset, double& xMin, double& xMax, double& yMin,
                              double& yMax, RProjector::ProjectionType& xType, RProjector::ProjectionType& yType,
                              RColorScale& colorScale, RMainWindowServices* mainWindow, const QDomElement& element);
    // Applies the "Axis" child of a "Window" element; the colour bar's default follows the owner's tag.
    static void extractWindowAxis(RWindow* window, const QDomElement& element);
    // Applies the template children of a "Window" element to the window's templates and to the
    // window's objects of those kinds.
    static void extractWindowTemplates(RView* view, RWindow* window, const QDomElement& element);

    // Graphics objects (RViewDocGObjects.cpp).
    // Appends "GraphicsObjects" with the window's objects that are no templates, when there are any.
    static void storeGraphicsObjects(RView* view, RWindow* window, QDomDocument& document, QDomElement& parent);
    // Replaces the window's objects by those of element's "GraphicsObjects"; nothing without one.
    static void extractGraphicsObjects(RView* view, RWindow* window, const QDomElement& element);
    // The position of an object element in the window's user coordinates; pixel positions
    // ("px_coordinate", "py_coordinate") are converted through the window. -1e10 when absent.
    static void extractXyCoords(const QDomElement& element, RWindow* window, double& x, double& y);

    // Variables (RViewDocVars.cpp).
    static void storeBasicVariables(RView* view, QDomDocument& document, QDomElement& parent);
    // Resets every stored variable's range, then applies the element's (which may be null).
    static void extractBasicVariables(RView* view, RCollection* collection, const QDomElement& element);
    static void storeDerivedVariables(RView* view, QDomDocument& document, QDomElement& parent);
    // Creates the element's derived variables in up to ten passes, so that a variable may use one
    // defined further down; the number created. Modify keeps the section coordinate.
    static int extractDerivedVariables(RView* view, const QDomElement& element, bool modify);
    // One "Variable"; false when it cannot be made (nothing is left behind then).
    static bool extractDerivedVariable(RView* view, const QDomElement& element);
    static void storeIsoVariables(RView* view, QDomDocument& document, QDomElement& parent);
    // versionRank: the document version's index in supportedVersionList.
    static void extractIsoVariables(RView* view, int versionRank, bool modify, const QDomElement& element);
    static void storeVariablesOrder(RView* view, QDomDocument& document, QDomElement& parent);
    // Given the root; false when it has no "VariableDisplayOrder".
    static bool extractVariablesOrder(RView* view, const QDomElement& root);
    static void storeCurrentSelection(RView* view, QDomDocument& document, QDomElement& parent);
    // Given the root; read and not applied: the view sets its current station itself.
    static void extractCurrentSelection(RView* view, const QDomElement& root);

    // ---- data-window and sample-filter elements ----
    // Data windows (RViewDocDataWindows.cpp). Appends the window's "DataWindow" element to root.
    static void storeDataWindow(RView* view, RDataWindow* window, QDomDocument& document, QDomElement& root);
    // A new window of the view (not yet appended to it) from a "DataWindow" element; null for a
    // null element, a missing X or Y variable or a "Window" without its full bounding box.
    // versionRank: the document version's index in supportedVersionList; later documents carry
    // the window's sample filter.
    static RDataWindow* extractDataWindow(RView* view, int versionRank, const QDomElement& element);
    // Sample filters (RViewDocSampleFilter.cpp). Appends "SampleSelectionCriteria" to parent unless
    // the filter is empty.
    static void storeSampleFilter(RView* view, const QELSampleFilter& filter, QDomDocument& document,
                                  QDomElement& parent);
    // The filter of element's "SampleSelectionCriteria" (or its older name); found tells whether
    // the element has one. Ids the collection does not know are skipped.
    static QELSampleFilter extractSampleFilter(RView* view, int versionRank, const QDomElement& element, bool& found);

    // ---- view-document snippets (RViewDocSnippets.cpp) ----
    // Applies top-level elements of a view document on top of the view, which keeps its windows,
    // every setting the snippet does not name, its modified flag and its history. False, with the
    // view unchanged and the reason in the session log, when the text does not parse.
    static bool modifyView(RView* view, const QString& snippet);
    // The snippet as a whole document of the newest version for the collection.
    static QString snippetDocumentText(const QString& collectionName, const QString& snippet);
    // Applies a "DataWindow" element to data window "window_id" (1..n); the window changed, none
    // for a null element or an id that names no data window.
    static RDataWindow* extractDataWindowSnippet(RView* view, const QDomElement& element);
    // Applies an "xAxis", "yAxis" or "zAxis" element; whether the axis variable or its direction changed.
    static bool extractAxisVariableSnippet(RProjector::AxisID axis, RDataWindow* window, const QDomElement& element);
    // Applies a "Window" element to the window's fonts, geometry, domain and colour scale; the main
    // window (may be null) gives the palette folder.
    static void extractWindowSnippet(RDataWindow* window, RMainWindowServices* mainWindow, const QDomElement& element);
};
