#include "views/RView.h"

#include "util/host/RMainWindowServices.h"
#include "dialogs/views/DlgGOCdtfile.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "util/QEL.h"
#include "util/TextDecoding.h"
#include "util/TextFiles.h"
#include "views/RViewDocValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

// Longer lines are cut: a byte array cannot hold them.
constexpr ssize_t maxLineLength = ssize_t(1) << 30;
// Point arrays grow with the lines read; a count alone reserves no more than this.
constexpr int maxReservedPoints = 4096;

// The lines of a graphics-object file, each read whole and without its line end; one line can be
// given back to be read again.
class GobLines
{
public:
    explicit GobLines(FILE* file) : file(file) { }
    ~GobLines() { std::free(buffer); }
    GobLines(const GobLines&) = delete;
    GobLines& operator=(const GobLines&) = delete;

    bool next(QByteArray& line)
    {
        if (held) {
            held = false;
            line = heldLine;
            return true;
        }
        ssize_t n = ::getline(&buffer, &capacity, file);
        if (n < 0)
            return false;
        n = std::min(n, maxLineLength);
        while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r'))
            --n;
        line = QByteArray(buffer, int(n));
        return true;
    }
    void giveBack(const QByteArray& line)
    {
        heldLine = line;
        held = true;
    }

private:
    FILE* file;
    char* buffer = nullptr;
    size_t capacity = 0;
    QByteArray heldLine;
    bool held = false;
};

// The number at the start of [p, end) as "%d" and "%lg" read it: blanks and a plus sign skipped,
// what follows left. Doubles must be finite. The end of the number, or none when there is none.
template<typename T> const char* scanNumber(const char* p, const char* end, T& value)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < end && *p == '+')
        ++p;
    T v {};
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>)
        result = std::from_chars(p, end, v, std::chars_format::general);
    else
        result = std::from_chars(p, end, v);
    if (result.ec != std::errc())
        return nullptr;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v))
            return nullptr;
    value = v;
    return result.ptr;
}

template<typename T> bool leadingNumber(const QByteArray& text, T& value)
{
    return scanNumber(text.constData(), text.constData() + text.size(), value) != nullptr;
}

// A point line: x and y, separated by blanks.
bool pointOf(const QByteArray& line, double& x, double& y)
{
    const char* end = line.constData() + line.size();
    const char* p = scanNumber(line.constData(), end, x);
    return p && p < end && (*p == ' ' || *p == '\t') && scanNumber(p, end, y);
}

// The key lines of one record, in their fixed order. Reading stops at the first line that is not
// the next key with a value of its kind; that line is given back so that it may start the next
// record, and the values not read keep the defaults they came with.
class RecordScan
{
public:
    RecordScan(GobLines& lines, int version) : lines(lines), version(version) { }

    // Everything after the first "=", UTF-8 where it is valid and Latin-1 elsewhere.
    void text(const char* key, QString& value)
    {
        QByteArray bytes;
        if (valueOf(key, bytes))
            value = decodedUtf8OrLatin1(bytes);
    }
    template<typename T> void number(const char* key, T& value)
    {
        QByteArray bytes;
        if (valueOf(key, bytes) && !leadingNumber(bytes, value))
            mismatch();
    }
    // Files of version 2 and older hold the line-width codes of old view files.
    void width(const char* key, LineWidth& value)
    {
        int code = value;
        number(key, code);
        if (matching)
            value = version <= 2 ? lineWidthFromQEL3(code) : static_cast<LineWidth>(code);
    }
    // "coordinates", "clip", "iOrder" and "isFixed"; files before version 3 have no "coordinates".
    void commonKeys(int& coordinates, int& clip, int& order, int& fixed)
    {
        if (version >= 3)
            number("coordinates", coordinates);
        number("clip", clip);
        number("iOrder", order);
        number("isFixed", fixed);
    }
    // n point lines of two numbers each, read only after every key matched. False, with the
    // offending line given back, when a line is no point or the file ends first.
    bool points(int n, std::vector<double>& x, std::vector<double>& y)
    {
        if (!matching)
            return false;
        x.clear();
        y.clear();
        x.reserve(size_t(std::min(n, maxReservedPoints)));
        y.reserve(size_t(std::min(n, maxReservedPoints)));
        QByteArray line;
        for (int i = 0; i < n; ++i) {
            if (!lines.next(line))
                return false;
            double px = 0, py = 0;
            if (!pointOf(line, px, py)) {
                lines.giveBack(line);
                return false;
            }
            x.push_back(px);
            y.push_back(py);
        }
        return true;
    }
    int fileVersion() const { return version; }

private:
    bool valueOf(const char* key, QByteArray& value)
    {
        if (!matching)
            return false;
        QByteArray line;
        if (!lines.next(line)) {
            matching = false;
            return false;
        }
        const int length = int(std::strlen(key));
        if (line.size() <= length || line.at(length) != '=' || !line.startsWith(key)) {
            lines.giveBack(line);
            matching = false;
            return false;
        }
        value = line.mid(length + 1);
        pending = line;
        return true;
    }
    void mismatch()
    {
        lines.giveBack(pending);
        matching = false;
    }

    GobLines& lines;
    int version;
    bool matching = true;
    QByteArray pending;
};

// The flags every record carries, with the defaults of a record that does not reach them.
struct CommonKeys
{
    int coordinates = 1;
    int clip = 1;
    int order = 1;
    int fixed = 0;

    void read(RecordScan& scan) { scan.commonKeys(coordinates, clip, order, fixed); }
    bool postData() const { return order != 0; }
    bool clipping() const { return clip != 0; }
    bool dragging() const { return fixed == 0; }
};

// Where the records of one file go.
struct Targets
{
    RView* view;
    // The list's window, and the canvas for records in page coordinates.
    RWindow* window;
    RWindow* canvas;

    RWindow* owner(const CommonKeys& keys) const { return keys.coordinates == 0 ? canvas : window; }
};

RGObject* readAnnotation(RecordScan& scan, const Targets& to)
{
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
    const bool isCdt = QFileInfo(path).suffix().toLower() == QLatin1String("cdt");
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
    CommonKeys keys;
    int smooth = 0, lineStyle = lsSolid, startType = tmNone, endType = tmNone, count = 0, strokeCount = -1;
    double lineColor = 0, fillColor = -1, startSize = 1, endSize = 1;
    LineWidth lineWidth = lwMedium;
    keys.read(scan);
    scan.number("doSmooth", smooth);
    scan.number("LineColor", lineColor);
    scan.number("LineType", lineStyle);
    scan.width("LineWidth", lineWidth);
    scan.number("FillColor", fillColor);
    if (scan.fileVersion() >= 4) {
        scan.number("SymbolTypeAtStart", startType);
        scan.number("SymbolSizeAtStart", startSize);
        scan.number("SymbolTypeAtEnd", endType);
        scan.number("SymbolSizeAtEnd", endSize);
    }
    scan.number("nPts", count);
    scan.number("nStrokePts", strokeCount);
    // Fewer than two points leave their lines to be skipped like any other.
    std::vector<double> x, y;
    if (count < 2 || !scan.points(count, x, y))
        return nullptr;
    return new RPath(to.owner(keys), type, ptDefault, x.data(), y.data(), count, std::min(strokeCount, count),
                     fillColor, lineColor, lineWidth, static_cast<LineStyle>(lineStyle), smooth != 0,
                     static_cast<RPathTerminalType>(startType), startSize, static_cast<RPathTerminalType>(endType),
                     endSize, keys.postData(), keys.clipping(), keys.dragging());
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
    QString path;
    ~TemporaryCopy()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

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
        target->gObjList.removeOne(file);
        delete file;
        return false;
    }
    view.addUndoStep(memo);
    return true;
}

} // namespace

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
    TemporaryCopy copy;
    if (validateEOLFileFormat(source, tmpDir) == 1)
        copy.path = source;
    int version = 0;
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
        const int at = target->gObjList.indexOf(legend);
        if (!hadLegend && at >= 0 && at < added)
            target->gObjList.move(at, added);
    }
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
