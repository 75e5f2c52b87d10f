#pragma once

#include "drawing/RProjector.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QELCollectionInfo;
class RCollection;
class RColorScale;
class RDerivedVarServices;
class RNetCdfFileReader;
class RView;
class RWindow;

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
    // "var_id" when present and not -1 (0 when it is no number), else the parts of "var_ids" split at ","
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
                              RColorScale& colorScale, RDerivedVarServices* mainWindow, const QDomElement& element);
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
};
