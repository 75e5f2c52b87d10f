#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QELCollectionInfo;
class RCollection;
class RDerivedVarServices;
class RNetCdfFileReader;
class RView;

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
    static bool isValidXViewDocument(const QDomDocument& document, RDerivedVarServices* mainWindow);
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
    // A view-document text; false, leaving the view as it was, when it is none.
    static bool loadViewLiteral(RView* view, const QString& text);
    // The collection's last view, else the default template.
    static bool loadRecentView(RView* view);
    static bool loadDefaultTemplateView(RView* view);
    // A built-in layout; the view is modified, with no steps lost.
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
    // view's modified flag unchanged, on any failure.
    static bool writeView(RView* view, const QString& path);
    // A command file's view specification: a template name in dollar signs, or an existing
    // ".xview" file ("private:" standing for privateDir, relative to baseDir); "$FullScreenMap$"
    // for anything else.
    static QString validatedViewSpec(const QString& viewSpec, const QString& baseDir, const QString& privateDir);
    // The tilde copy of a view file made by the run with the instance id: "<dir>/~<id>~<name>".
    static QString toTildeFilePath(const QString& path, int instanceID);
    // A tilde copy's view file (".cfg" when only the legacy file of an ".xview" exists); any other
    // path is its own.
    static QString fromTildeFilePath(const QString& path);
    // A file named "~<digits>~<name>", in viewsDir when that is given (ending in "/").
    static bool isTildeFilePath(const QString& path, const QString& viewsDir = QString());

    // "var_id" when present (-1 when it is no number), else the parts of "var_ids" split at ","
    // that are decimal integers; only ids of variables the collection knows are kept, in order.
    static QList<int> extractVarIdList(const QDomElement& element, RCollection* collection);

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
    static bool extractNCDimPrms(RNetCdfFileReader* reader, const QDomElement& root, int& leadDimIndex);
};
