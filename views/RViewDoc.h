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

// The XML view document of a view. So far the document frame, the loaders' entry points, the
// reading helpers that other elements share and the emulation element of netCDF-backed
// collections.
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

    // Oldest first; documents are written in the last.
    static const QStringList supportedVersionList;
    // The enumerator's name; empty for an id that is none.
    static QString viewTemplateName(ViewTemplateID id);

    // The document frame: the "xml" declaration and the root "View" with the collection's name and
    // the current version. The view's elements are added by their writers.
    static QDomDocument toDomDocument(RView* view);
    // Rebuilds the view from the document; always true. The frame carries nothing to rebuild yet,
    // so the view stays as it is.
    static bool fromDomDocument(RView* view, const QDomDocument& document, bool modify);
    // Root "View" with a supported "xview" version; the reasons are shown only with a main window.
    static bool isValidXViewDocument(const QDomDocument& document, RDerivedVarServices* mainWindow);

    // Loading. Each leaves the view with a fresh history.
    // The view of a specification; not modified.
    static bool loadView(RView* view, const QString& viewSpec, bool interactive);
    // A view-document text; false, leaving the view without history, when it is none.
    static bool loadViewLiteral(RView* view, const QString& text);
    // A built-in layout; the view is modified, with no steps lost.
    static bool loadTemplateView(RView* view, ViewTemplateID id);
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
