#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QStringList>

class QELCollectionInfo;
class RCollection;
class RNetCdfFileReader;
class RView;

// The XML view document of a view. So far the reading helpers that other elements share and the
// emulation element of netCDF-backed collections.
class RViewDoc
{
public:
    // The "xview" versions this program reads, oldest first; documents are written in the last.
    static const QStringList supportedVersionList;
    // Whether the root is "View" with an "xview" version of supportedVersionList.
    static bool isValidXViewDocument(const QDomDocument& document);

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
