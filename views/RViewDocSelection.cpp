/*
 * Stores and restores the parts of a view that belong to its map: the section, the gazetteer and
 * the picked stations, and it also reads the station filter. Storing writes nothing for a part the
 * view does not have. Reading treats the document as foreign input: paths are reduced or resolved
 * against folders of the user or the collection, station ids are checked against the inventory,
 * and broken node lists leave the section as it was. The base folders are computed by the same
 * helpers in both directions, so stored relative paths lead back to the same files.
 */
#include "views/RViewDoc.h"

#include "util/host/RMainWindowServices.h"
#include "util/QEL.h"
#include "collops/RCollection.h"
#include "collops/RStationFilter.h"
#include "gobjects/RGazetteer.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "maps/RPickStatSet.h"
#include "maps/RSection.h"
#include "util/FilePaths.h"
#include "util/XmlHelpers.h"
#include "views/RView.h"
#include "views/RViewDocValues.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

using viewdoc::number;

namespace {

// This name stands for no file, so extractSection must not turn it into a path.
const QString noBathymetry = QStringLiteral("(none)");

QString defaultBathymetry()
{
    return QString::fromLatin1(RSection::dfltBathymetryName);
}

QString userDirOf(const RView* view)
{
    // The result is empty without a view or main window; callers test for that before appending a
    // folder.
    return view && view->mainWindow ? view->mainWindow->userDirectory() : QString();
}

// Takes its argument by value because ensureFinalFNS changes the string in place.
QString withFinalSeparator(QString dir)
{
    ensureFinalFNS(dir);
    return dir;
}

// Bathymetry files (".nc", any case) live in the user's "bathymetry/" folder, everything else (the
// older grids and graphics-object files) beside the collection.
QString bathymetryBaseDir(const RView* view, const QString& name)
{
    // Only the suffix decides, and a relative path keeps the suffix of the absolute one, so
    // storing and reading choose the same folder. With the user folder "/u", "topo.nc" belongs to
    // "/u/bathymetry/", while "topo.grd" belongs to the collection's root folder.
    if (name.endsWith(QLatin1String(".nc"), Qt::CaseInsensitive)) {
        const QString user = userDirOf(view);
        // An unknown user folder gives an empty base, not a "bathymetry/" relative to the working
        // directory.
        return user.isEmpty() ? QString() : withFinalSeparator(user) + QStringLiteral("bathymetry/");
    }
    return view && view->collection ? withFinalSeparator(view->collection->rootDir()) : QString();
}

// A document's paths must not climb out of the folders they are read against.
bool hasParentComponent(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Whole components are compared, after backslashes have been unified: "a/../b" and "a\..\b"
    // match, "a..b/c" does not.
    return p.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

// The parts of a node list; false when one of them is no finite number, so that a broken list never
// moves the section.
bool finiteNodes(const QString& text, std::vector<double>& values)
{
    // An empty or missing list splits into one empty part, which fails the conversion, so it
    // returns false as well.
    const QStringList parts = text.split(QLatin1Char(','));
    values.clear();
    values.reserve(size_t(parts.size()));
    for (const QString& part : parts) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        values.push_back(v);
    }
    return true;
}

RGazetteer* gazetteerOf(const RView* view)
{
    // The view's pointer is not specific to gazetteers, so objType has to be checked before the
    // static cast.
    return view && view->gazetteer && view->gazetteer->objType == otGazetteer
        ? static_cast<RGazetteer*>(view->gazetteer)
        : nullptr;
}

// The drawing properties of one pick.
struct PickLook
{
    PickLook(const RPickStatSet& picks, int i)
    {
        picks.properties(i, symbol, fill, frameWidth, frame, line, style, align);
    }
    SymbolType symbol;
    int fill;
    LineWidth frameWidth;
    int frame;
    int line;
    LineStyle style;
    RTextAlign align;
};

RTextAlign::TA alignmentOrDefault(int code)
{
    // The test relies on CenterCenter and LeftCenter being the first and last codes of the
    // enumeration; a code outside them gives LeftTop.
    return code >= RTextAlign::CenterCenter && code <= RTextAlign::LeftCenter ? static_cast<RTextAlign::TA>(code)
                                                                              : RTextAlign::LeftTop;
}

} // namespace

void RViewDoc::storeSection(RView* view, QDomDocument& document, QDomElement& parent)
{
    RMapWindow* mapWindow = view ? view->mapWin : nullptr;
    // A section that is not defined is not written, so the document then has no "Section" element.
    if (!mapWindow || !mapWindow->section.defined)
        return;
    const RSection& section = mapWindow->section;
    QString path, name, bathymetry;
    int kind, color;
    double width;
    section.properties(path, name, kind, bathymetry, color, width);

    QDomElement e = document.createElement(QStringLiteral("Section"));
    // The attributes from here to the colour are left out when they equal the RSection defaults,
    // the same constants extractSection falls back to.
    if (kind != RSection::dfltCoordinate)
        e.setAttribute(QStringLiteral("coordinate"), kind);
    if (width != RSection::dfltWidth)
        e.setAttribute(QStringLiteral("width"), number(width));
    if (bathymetry != defaultBathymetry())
        e.setAttribute(QStringLiteral("bathymetry_name"),
                       relativePathFromAbsolute(bathymetry, bathymetryBaseDir(view, bathymetry)));
    if (color != RSection::dfltBathymetryColor)
        e.setAttribute(QStringLiteral("color"), color);
    if (!name.isEmpty())
        e.setAttribute(QStringLiteral("section_name"), name);
    // The file is named only if it exists at the time of storing. The nodes are written in any
    // case, so the section can be restored without it.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        const QString views = view->collection ? withFinalSeparator(view->collection->viewsDir()) : QString();
        e.setAttribute(QStringLiteral("file_name"), relativePathFromAbsolute(path, views));
    }
    // The shortest of the three sizes counts, so both lists get equal length, as extractSection
    // demands: a nodeCount of 5 with 5 longitudes and 4 latitudes writes 4 nodes each.
    const int n = std::min({section.nodeCount, int(section.nodeLon.size()), int(section.nodeLat.size())});
    appendDomTextChild(document, e, QStringLiteral("xNodes"),
                       viewdoc::joined(section.nodeLon.data(), n, viewdoc::dfltDigits));
    appendDomTextChild(document, e, QStringLiteral("yNodes"),
                       viewdoc::joined(section.nodeLat.data(), n, viewdoc::dfltDigits));
    parent.appendChild(e);
}

// All values are gathered in local variables first; the section is changed only by the two calls
// at the end, once the nodes have proved usable.
void RViewDoc::extractSection(RView* view, RSection* section, const QDomElement& element)
{
    if (!view || !section || element.isNull())
        return;
    RCollection* collection = view->collection;

    QString path = extractAttrStr(element, QStringLiteral("file_name"), QString());
    // A path with ".." is dropped, but the rest of the section is still read.
    if (hasParentComponent(path))
        path.clear();
    if (!path.isEmpty())
        path = absolutePathFromRelative(path,
                                        collection ? withFinalSeparator(collection->viewsDir()) : QString());

    const QString name = extractAttrStr(element, QStringLiteral("section_name"), QString());
    const int color = extractAttrInt(element, QStringLiteral("color"), RSection::dfltBathymetryColor);
    const int kind = extractAttrInt(element, QStringLiteral("coordinate"), RSection::dfltCoordinate);
    const double width = extractAttrDbl(element, QStringLiteral("width"), RSection::dfltWidth);
    // The name belonging to a numeric "bathymetry_type" serves only as the fallback for a missing
    // "bathymetry_name", so it has to be determined first.
    const QString older
        = RSection::bathymetryNameFromType(extractAttrInt(element, QStringLiteral("bathymetry_type"), QEL::missINT32));
    QString bathymetry = extractAttrStr(element, QStringLiteral("bathymetry_name"), older);
    if (hasParentComponent(bathymetry))
        bathymetry = defaultBathymetry();
    // The none and default names are passed on unchanged; other names are file paths and are
    // resolved against the folder their suffix selects.
    if (bathymetry != noBathymetry && bathymetry != defaultBathymetry()) {
        bathymetry = absolutePathFromRelative(bathymetry, bathymetryBaseDir(view, bathymetry));
        RSection::validateBathymetryName(bathymetry,
                                         view->mainWindow ? view->mainWindow->includeDirectory() : QString());
    }

    std::vector<double> lon, lat;
    // A section needs at least two nodes and as many longitudes as latitudes. With xNodes
    // "10,20,30" and yNodes "5,6" the function returns and the section keeps its properties as
    // well as its course.
    if (!finiteNodes(element.firstChildElement(QStringLiteral("xNodes")).text(), lon)
        || !finiteNodes(element.firstChildElement(QStringLiteral("yNodes")).text(), lat) || lon.size() < 2
        || lon.size() != lat.size())
        return;
    section->setProperties(path, name, kind, bathymetry, color, width);
    section->setSpine(int(lon.size()), lon.data(), lat.data());
}

void RViewDoc::storeGazetteer(RView* view, QDomDocument& document, QDomElement& parent)
{
    const RGazetteer* gazetteer = gazetteerOf(view);
    if (!gazetteer)
        return;
    QString fileName, nameFilter, typeFilter;
    SymbolType symbol;
    int color;
    double size;
    gazetteer->attributes(fileName, nameFilter, typeFilter, symbol, color, size);
    QDomElement e = document.createElement(QStringLiteral("Gazetteer"));
    // The name is written as the gazetteer gives it; extractGazetteer uses only its last
    // component.
    e.setAttribute(QStringLiteral("file_name"), fileName);
    if (!nameFilter.isEmpty())
        e.setAttribute(QStringLiteral("name_filter"), nameFilter);
    if (!typeFilter.isEmpty())
        e.setAttribute(QStringLiteral("type_filter"), typeFilter);
    e.setAttribute(QStringLiteral("mark_type"), int(symbol));
    e.setAttribute(QStringLiteral("mark_color"), color);
    e.setAttribute(QStringLiteral("mark_size"), number(size));
    // The font size is a member of its own, outside attributes() and setAttributes(), so both
    // directions handle it separately.
    e.setAttribute(QStringLiteral("font_size"), number(gazetteer->fontSize));
    parent.appendChild(e);
}

void RViewDoc::extractGazetteer(RView* view, const QDomElement& element)
{
    if (!view || element.isNull())
        return;
    QString fileName = extractAttrStr(element, QStringLiteral("file_name"), QString());
    // Without a file name the view keeps the gazetteer it has.
    if (fileName.isEmpty())
        return;
    // Gazetteers are always taken from the user's folder, whatever folder the document names.
    fileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only the part after the last separator remains, so "maps/old\seas.txt" becomes "seas.txt".
    // This relies on the backslashes having been replaced just before.
    fileName = fileName.section(QLatin1Char('/'), -1);
    const QString user = userDirOf(view);
    view->setGazetteer((user.isEmpty() ? QString() : withFinalSeparator(user)) + QStringLiteral("gazetteers/")
                       + fileName);
    // The object is fetched from the view again after the change. If the view holds no gazetteer
    // then, the attributes in the document have nothing to apply to.
    RGazetteer* gazetteer = gazetteerOf(view);
    if (!gazetteer)
        return;
    gazetteer->setAttributes(
        extractAttrStr(element, QStringLiteral("name_filter"), QString()),
        extractAttrStr(element, QStringLiteral("type_filter"), QString()),
        static_cast<SymbolType>(extractAttrInt(element, QStringLiteral("mark_type"), stSquare)),
        extractAttrInt(element, QStringLiteral("mark_color"), 6),
        extractAttrDbl(element, QStringLiteral("mark_size"), 0.9));
    gazetteer->fontSize = extractAttrDbl(element, QStringLiteral("font_size"), -1);
}

void RViewDoc::storePickedStationSet(RView* view, QDomDocument& document, QDomElement& parent)
{
    const RMapWindow* mapWindow = view ? view->mapWin : nullptr;
    if (!mapWindow || mapWindow->pickedStations.count() == 0)
        return;
    const RPickStatSet& picks = mapWindow->pickedStations;
    QDomElement e = document.createElement(QStringLiteral("PickedStations"));
    for (int i = 0; i < picks.count(); ++i) {
        // One look is read per pick and its attributes are written without leaving out defaults,
        // which lets extractPickedStationSet recognise the entry as complete.
        const PickLook look(picks, i);
        QDomElement s = document.createElement(QStringLiteral("Station"));
        // Ids count from 0 in memory and from 1 in the document.
        s.setAttribute(QStringLiteral("sequence_id"), picks.stationIds.at(i) + 1);
        s.setAttribute(QStringLiteral("fill_color"), look.fill);
        s.setAttribute(QStringLiteral("frame_color"), look.frame);
        s.setAttribute(QStringLiteral("line_color"), look.line);
        s.setAttribute(QStringLiteral("symbol_type"), int(look.symbol));
        s.setAttribute(QStringLiteral("frame_width"), int(look.frameWidth));
        s.setAttribute(QStringLiteral("line_style"), int(look.style));
        s.setAttribute(QStringLiteral("text_alignment"), int(look.align.alignment()));
        e.appendChild(s);
    }
    parent.appendChild(e);
}

void RViewDoc::extractPickedStationSet(RView* view, const QDomElement& element)
{
    RMapWindow* mapWindow = view ? view->mapWin : nullptr;
    if (!mapWindow || element.isNull())
        return;
    RPickStatSet& picks = mapWindow->pickedStations;
    // The document's picks replace the present ones: from here on the old set is gone, even if
    // none of the new ids is valid. A null element returns earlier and keeps it.
    picks.clear();
    // The ids index the inventory: only stations of the collection are picked.
    const int stationCount = view->collection ? view->collection->stationCount() : 0;
    const QString tag = QStringLiteral("Station");
    // The text alignment is not in this list because its default is a constant that needs no look
    // at the station.
    const QString lookAttributes[] = {QStringLiteral("symbol_type"), QStringLiteral("fill_color"),
                                      QStringLiteral("frame_width"), QStringLiteral("frame_color"),
                                      QStringLiteral("line_color"),  QStringLiteral("line_style")};
    for (QDomElement s = element.firstChildElement(tag); !s.isNull(); s = s.nextSiblingElement(tag)) {
        // A missing or unreadable id reads as 0, becomes -1 and is skipped by the range test; "1"
        // is station 0.
        const int stationId = s.attribute(QStringLiteral("sequence_id")).toInt() - 1;
        if (stationId < 0 || stationId >= stationCount)
            continue;
        const RTextAlign align
            = alignmentOrDefault(extractAttrInt(s, QStringLiteral("text_alignment"), RTextAlign::LeftTop));
        // The default look (which reads the station and counts the colours in use) matters only
        // for an attribute that is missing; documents the program writes hold them all.
        bool complete = true;
        for (const QString& name : lookAttributes)
            complete = complete && s.hasAttribute(name);
        // A station picked already merges into its first entry.
        const bool appended = complete ? picks.append(stationId, stSquare, 0, lwThin, 0, 0, lsSolid, align)
                                       : picks.append(stationId, align);
        // A new pick is the last entry, so with three picks before it the position is 3. If
        // nothing was appended, the station's existing entry is searched and gets the look of this
        // element, so the last of several elements for a station prevails. A position of -1 means
        // the station is not in the set at all.
        const int pos = appended ? picks.count() - 1 : picks.stationIds.indexOf(stationId);
        if (pos < 0)
            continue;
        // Read back from the entry itself, so that missing attributes keep the look that append
        // gave it. For a complete element these values go unused, as each attribute is present.
        const PickLook dflt(picks, pos);
        picks.setProperties(
            pos, static_cast<SymbolType>(extractAttrInt(s, QStringLiteral("symbol_type"), dflt.symbol)),
            extractAttrInt(s, QStringLiteral("fill_color"), dflt.fill),
            static_cast<LineWidth>(extractAttrInt(s, QStringLiteral("frame_width"), dflt.frameWidth)),
            extractAttrInt(s, QStringLiteral("frame_color"), dflt.frame),
            extractAttrInt(s, QStringLiteral("line_color"), dflt.line),
            static_cast<LineStyle>(extractAttrInt(s, QStringLiteral("line_style"), dflt.style)), align);
    }
    // A window whose stations are still to be selected validates its picks when it selects them.
    if (!mapWindow->isToDo(RMapWindow::SelectStations))
        picks.validateSet();
}

// With modify false the view gets a new filter, which the element then fills. With modify true an
// existing filter is kept, its spatial and meta variable criteria are emptied, and the element is
// applied on top.
void RViewDoc::extractStationFilter(RView* view, RCollection* collection, RMapWindow* mapWindow, bool modify,
                                    const QDomElement& element)
{
    if (!view)
        return;
    // A view without a filter gets one even when modifying, so the code below can rely on the
    // pointer.
    if (!view->stationFilter || !modify) {
        RGeographicMap* map = mapWindow ? mapWindow->geographicMap() : nullptr;
        view->setStationFilter(new RStationFilter(collection, map));
    }
    // The position of this test matters: a null element still resets the filter when modify is
    // false, but leaves an existing filter untouched when it is true.
    if (element.isNull())
        return;
    // Fetched only now, because setStationFilter above may have exchanged the object.
    RStationFilter* filter = view->stationFilter;
    // A snippet's criteria replace the spatial and meta-variable ones rather than adding to them.
    if (modify) {
        // The polygon and its flag are reset together, so that no check runs against an empty
        // polygon.
        filter->polygon.clear();
        filter->checkPolygon = false;
        filter->clearDomain();
        filter->clearMetaVarRangeFilters();
        filter->clearMetaVarStringFilters();
    }
    // Must follow the clearing, which would otherwise remove the criteria just read.
    filter->fromDomElement(element, collection, mapWindow);
}
