/*
 * Turns graphics-object files into entries of a view window's gObjList, where the front entry lies
 * on top. A GOB file is read line by line: the marker found in a line picks a reader, the reader
 * fills its fields through a RecordScan, and the object it returns goes to the front of the list.
 * A CDT file or shapefile becomes a single RGraphicsFile that is listed first and then kept or
 * dropped by the answer to its dialog. The window is looked up before anything else, and an undo
 * step follows only when objects were really added.
 */
#include "views/RView.h"

#include "util/host/RMainWindowServices.h"
#include "dialogs/views/DlgGOCdtfile.h"
#include "drawing/RWindow.h"
#include "gobjects/GobRecordScan.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "util/QEL.h"
#include "util/TextFiles.h"
#include "views/RViewDocValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Where the records of one file go.
struct Targets
{
    RView* view;
    // The list's window, and the canvas for records in page coordinates.
    RWindow* window;
    // Objects built on the canvas are still listed in the target window's gObjList; this pointer
    // only decides which window they are constructed with.
    RWindow* canvas;

    // A coordinates key of 0 means page coordinates and picks the canvas; every other value picks
    // the target window.
    RWindow* owner(const CommonKeys& keys) const { return keys.coordinates == 0 ? canvas : window; }
};

RGObject* readAnnotation(RecordScan& scan, const Targets& to)
{
    // These starting values are what the object receives for each field that the scan leaves
    // untouched, so they act as the record's defaults.
    QString text;
    CommonKeys keys;
    double x = QEL::missDOUBLE, y = QEL::missDOUBLE, orientation = 0;
    int ptSize = -1, align = 0, textColor = 0, background = -1, frameColor = -1;
    LineWidth frameWidth = lwNone;
    scan.text("Text", text);
    keys.read(scan);
    scan.number("x", x);
    scan.number("y", y);
    scan.number("ptSize", ptSize);
    scan.number("Orientation", orientation);
    scan.number("textAlign", align);
    scan.number("textColor", textColor);
    scan.number("bckgrdColor", background);
    scan.number("frameColor", frameColor);
    scan.width("frameWidth", frameWidth);
    RWindow* owner = to.owner(keys);
    // x and y may still hold missDOUBLE here, so the position is completed before the constructor
    // takes them. The owner must be known first, because the completion is done for that window.
    viewdoc::completePosition(owner, QEL::missDOUBLE, x, y);
    return new RAnnotationEx(owner, text, x, y, RAnnotationEx::TextFunctor(to.view, &RView::evaluateString), ptSize,
                             orientation, viewdoc::alignmentCode(align), textColor, background, frameColor, frameWidth,
                             lsSolid, atUser, keys.postData(), keys.clipping(), keys.dragging());
}

RGObject* readGraphicsFile(RecordScan& scan, const Targets& to)
{
    QString path;
    CommonKeys keys;
    double lineColor = 0, fillColor = -1, symbolSize = 0;
    int lineStyle = lsSolid, symbolNo = -1, borderColor = -1;
    LineWidth lineWidth = lwThin, borderWidth = lwNone;
    scan.text("File", path);
    keys.read(scan);
    scan.number("LineColor", lineColor);
    scan.number("LineType", lineStyle);
    scan.width("LineWidth", lineWidth);
    scan.number("FillColor", fillColor);
    // The suffix decides the kind regardless of case: "map.CDT" counts as a CDT file, while
    // "map.shp" does not.
    const bool isCdt = QFileInfo(path).suffix().toLower() == QLatin1String("cdt");
    // A CDT record has these four fields left unread, so the object gets symbol number -1, size 0,
    // border colour -1 and no border.
    if (!isCdt) {
        scan.number("symbolNo", symbolNo);
        scan.number("symbolSize", symbolSize);
        scan.number("BorderColor", borderColor);
        scan.width("BorderWidth", borderWidth);
    }
    // Only plain local files are drawn: no virtual-file or network names.
    if (!RGraphicsFile::isLocalSource(path))
        return nullptr;
    return new RGraphicsFile(to.owner(keys), to.view->progress, path, isCdt, static_cast<SymbolType>(symbolNo),
                             symbolSize, fillColor, borderColor, borderWidth, lsSolid, lineColor, lineWidth,
                             static_cast<LineStyle>(lineStyle), keys.postData(), keys.clipping(), keys.dragging());
}

RGObject* readPath(RecordScan& scan, const Targets& to, RObjectType type)
{
    // Fewer than two points leave their lines to be skipped like any other.
    GobPathRecord r;
    if (!r.read(scan, 2))
        return nullptr;
    const int count = int(r.x.size());
    // The stroke count is capped at the points really read: 10 strokes with 4 points become 4,
    // while a negative count passes through unchanged.
    return new RPath(to.owner(r.keys), type, ptDefault, r.x.data(), r.y.data(), count, std::min(r.strokeCount, count),
                     r.fillColor, r.lineColor, r.lineWidth, static_cast<LineStyle>(r.lineStyle), r.smooth != 0,
                     static_cast<RPathTerminalType>(r.startType), r.startSize,
                     static_cast<RPathTerminalType>(r.endType), r.endSize, r.keys.postData(), r.keys.clipping(),
                     r.keys.dragging());
}

RGObject* readSymbol(RecordScan& scan, const Targets& to)
{
    CommonKeys keys;
    double x = QEL::missDOUBLE, y = QEL::missDOUBLE, size = 2;
    int symbolNo = stDot + 1, fillColor = -1, borderColor = 0;
    LineWidth borderWidth = lwVeryThin;
    keys.read(scan);
    scan.number("x", x);
    scan.number("y", y);
    scan.number("symbolNo", symbolNo);
    scan.number("symbolSize", size);
    scan.number("FillColor", fillColor);
    scan.number("BorderColor", borderColor);
    scan.width("BorderWidth", borderWidth);
    RWindow* owner = to.owner(keys);
    viewdoc::completePosition(owner, QEL::missDOUBLE, x, y);
    // Records number the symbols one higher than SymbolType does, hence the subtraction; the
    // default stDot + 1 comes out as stDot.
    return new RSymbol(owner, x, y, static_cast<SymbolType>(symbolNo - 1), size, fillColor, borderColor, borderWidth,
                       lsSolid, keys.postData(), keys.clipping(), keys.dragging());
}

RGObject* readSymbolSet(RecordScan& scan, const Targets& to)
{
    QString legendText;
    CommonKeys keys;
    int addToLegends = 0, symbolNo = stDot + 1, lineColor = -1, lineStyle = lsSolid, fillColor = -1, borderColor = 0,
        count = 0;
    double size = 2;
    LineWidth lineWidth = lwNone, borderWidth = lwVeryThin;
    scan.text("Text", legendText);
    keys.read(scan);
    scan.number("addToLegends", addToLegends);
    scan.number("symbolNo", symbolNo);
    scan.number("symbolSize", size);
    scan.number("LineColor", lineColor);
    scan.number("LineType", lineStyle);
    scan.width("LineWidth", lineWidth);
    scan.number("FillColor", fillColor);
    scan.number("BorderColor", borderColor);
    scan.width("BorderWidth", borderWidth);
    scan.number("nPts", count);
    std::vector<double> x, y;
    // The count is tested first, so that points() is not asked for zero or a negative number of
    // them. Nothing has been allocated for the object yet, so returning null is enough.
    if (count < 1 || !scan.points(count, x, y))
        return nullptr;
    return new RSymbolSet(to.owner(keys), x.data(), y.data(), count, static_cast<SymbolType>(symbolNo - 1), size,
                          fillColor, borderColor, borderWidth, lsSolid, lineColor, lineWidth,
                          static_cast<LineStyle>(lineStyle), addToLegends != 0, legendText, keys.postData(),
                          keys.clipping(), keys.dragging());
}

// Removes the converted copy of a file when the reading ends.
struct TemporaryCopy
{
    // Empty as long as there is no copy; the destructor then removes nothing.
    QString path;
    ~TemporaryCopy()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

// Lists the object before its dialog runs, because the dialog addresses it by window number and
// index 0. Returns false with the list as it was when the window is unknown, the path is not local
// or the user refuses.
bool addGraphicsFile(RView& view, const QString& path, int windowID, bool isCdt, const QString& memo)
{
    RWindow* target = view.window(windowID, false);
    if (!target || !RGraphicsFile::isLocalSource(path))
        return false;
    auto* file = new RGraphicsFile(target, view.progress, path, isCdt, SymbolType(-1), 0, -1, 0, lwNone, lsSolid, 0,
                                   lwThin, lsSolid, true, true, false);
    target->gObjList.prepend(file);
    DlgGOCdtfile dialog(view.mainWindow, &view, GOIdentifier(view.windowID(target), 0, -1), true);
    if (dialog.exec() != QDialog::Accepted) {
        // The object leaves the list before it is deleted, otherwise the list would keep a
        // dangling pointer.
        target->gObjList.removeOne(file);
        delete file;
        return false;
    }
    view.addUndoStep(memo);
    return true;
}

} // namespace

// Returns the number of objects added, not counting a legend made along the way; an unknown window
// or an unsupported version gives 0.
int RView::importGObjectsFromGobFile(const QString& path, int windowID)
{
    RWindow* target = window(windowID, false);
    if (!target)
        return 0;
    // Files with carriage returns alone are read from a copy with line feeds.
    QString source = path;
    QString tmpDir = mainWindow ? mainWindow->tmpDirPath() : QString();
    if (tmpDir.isEmpty())
        tmpDir = QDir::tempPath();
    // Must be declared before the file handle: locals are destroyed in reverse order, so the file
    // is closed first and its copy removed afterwards.
    TemporaryCopy copy;
    // Only the result 1 marks source as a converted copy. In the other cases copy.path stays
    // empty, so the caller's own file is not deleted.
    if (validateEOLFileFormat(source, tmpDir) == 1)
        copy.path = source;
    int version = 0;
    // The deleter closes the file on each way out of the function; unique_ptr does not call it for
    // a null pointer.
    std::unique_ptr<FILE, int (*)(FILE*)> file(RGObject::openGobForRead(source, &version), &std::fclose);
    if (!file) {
        messageBox(mainWindow, QStringLiteral("Importing from GOB file..."), QStringLiteral("Unsupported GOB version!"),
                   QString(), RMainWindowServices::Warning);
        return 0;
    }

    const Targets to {this, target, window(-1, false)};
    GobLines lines(file.get());
    int added = 0, symbolSets = 0;
    QByteArray line;
    // Lines without a known marker fall through with made still null and are skipped.
    while (lines.next(line)) {
        RecordScan scan(lines, version);
        RGObject* made = nullptr;
        if (line.contains(":ANNOTATION"))
            made = readAnnotation(scan, to);
        else if (line.contains(":CDT-FILE"))
            made = readGraphicsFile(scan, to);
        else if (line.contains(":POLYLINE") || line.contains(":POLYGON"))
            made = readPath(scan, to, line.contains(":POLYGON") ? otPolygon : otPolyline);
        else if (line.contains(":SINGLESYMBOL"))
            made = readSymbol(scan, to);
        else if (line.contains(":SYMBOLSET")) {
            made = readSymbolSet(scan, to);
            // Counts only the sets really made, since a legend is called for by symbol sets alone.
            symbolSets += made ? 1 : 0;
        }
        if (made) {
            target->gObjList.prepend(made);
            ++added;
        }
    }
    if (symbolSets > 0) {
        // A legend made now goes behind the objects read, so that the last record stays on top.
        const bool hadLegend = target->firstGObjPtr(otLegend) != nullptr;
        RGObject* legend = target->autoCreateLegend();
        // The records read occupy the indices 0 to added - 1, with a new legend somewhere before
        // or among them. With 3 records and the legend at 0, move(0, 3) leaves the records at 0 to
        // 2 and the legend at 3. A legend that existed before keeps its place.
        const int at = target->gObjList.indexOf(legend);
        if (!hadLegend && at >= 0 && at < added)
            target->gObjList.move(at, added);
    }
    // One undo step covers the whole file, so undoing takes back the import at once.
    if (added > 0)
        addUndoStep(QStringLiteral("Add Graphics Objects from GOB File"));
    return added;
}

bool RView::importGObjectsFromCdtFile(const QString& path, int windowID)
{
    return addGraphicsFile(*this, path, windowID, true, QStringLiteral("Add Graphics Objects from CDT File"));
}

bool RView::importGObjectsFromShapeFile(const QString& path, int windowID)
{
    return addGraphicsFile(*this, path, windowID, false, QStringLiteral("Add Graphics Objects from Shapefile"));
}
