/*
 * Estimates values at positions the user lists in a text file and writes them to new files derived
 * from the input's name. The 1D run fits through the loaded points of the current data window, the
 * 2D run samples that window's gridded field, the 3D run estimates from the valid samples of the
 * map, and the last run averages samples inside boxes. The runs share one path: check that a
 * collection and view are present, ask for the input, read its lines, open the output, compute,
 * write rows and report. The helpers at the top carry the reading, naming and opening. The 3D run
 * first has loadValidData fill its point set, because the grid spacing and the estimates rest on
 * the points and extents stored there.
 */
#include "manager/RCollectionManager.h"

#include "collops/BoxRetrievalInfo.h"
#include "collops/RBoxRetrieval.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RStation.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RField3D.h"
#include "datawindows/RValidStatSet.h"
#include "dialogs/settings/DlgD3Params.h"
#include "drawing/RProjector.h"
#include "manager/RBoxCandidates.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "science/EOS80.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/GeoHelpers.h"
#include "util/RProgress.h"
#include "util/Regression.h"
#include "util/TextFiles.h"
#include "util/host/RMainWindowServices.h"
#include "util/host/RWindowServices.h"
#include "views/RView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr double miss = QEL::missDOUBLE;

// The input's lines, read whole whatever their length; a carriage-return file through a
// converted copy in the run's folder that is gone afterwards. False, after telling the user,
// when the file cannot be read.
bool readInputLines(RMainWindowServices* w, const QString& title, const QString& path, QList<QByteArray>& lines)
{
    // readPath starts as the user's file and is what gets opened, while path stays untouched so
    // that error messages show the name the user chose.
    QString readPath = path;
    const int eol = validateEOLFileFormat(readPath, w->tmpDirPath());
    if (eol < 0) {
        w->errorMessageBox(QEL::FileOpenErr, title, path);
        return false;
    }
    QFile file(readPath);
    const bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        while (!file.atEnd()) {
            QByteArray line = file.readLine();
            // Both end characters are stripped in whatever number they occur. A blank line stays
            // in the list as an empty entry, so list positions keep matching line positions in the
            // file.
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            lines << line;
        }
        file.close();
    }
    // The condition matters: with any other result readPath can still be the user's own file, and
    // removing it would destroy the input.
    if (eol == 1)
        QFile::remove(readPath);
    if (!ok)
        w->errorMessageBox(QEL::FileOpenErr, title, path);
    return ok;
}

// The input's directory, base name, "_est" and extension; extra goes before "_est".
QString estimateFilePath(const QString& input, const QString& extra = QString())
{
    // With "boxes.txt" and the extra "_Temp" the result is "boxes_Temp_est.txt"; "boxes" without
    // an extension gives "boxes_est". Only the last extension is split off, so "a.b.txt" becomes
    // "a.b_est.txt".
    const QFileInfo info(input);
    const QString suffix = info.suffix();
    return info.dir().filePath(info.completeBaseName() + extra + "_est"
                               + (suffix.isEmpty() ? QString() : "." + suffix));
}

// Null, after telling the user, when the file cannot be made.
FILE* createOutput(RMainWindowServices* w, const QString& title, const QString& path)
{
    // Mode "wb+" empties an existing file, so a repeated run replaces its earlier result. Binary
    // mode keeps '\n' as a single byte on every platform. The caller owns the handle and must
    // close it.
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb+");
    if (!out)
        w->errorMessageBox(QEL::FileOpenErr, title, path);
    return out;
}

// Replaces control characters and those that file systems reserve with '_', one for one, so that a
// variable name can be part of a file name: "a/b:c" becomes "a_b_c".
QString fileNameForm(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = '_';
    return out;
}

// Writes in the local 8-bit encoding. Going through fwrite keeps a '%' in labels or input lines
// from being taken as a format, and the text stays in order with fprintf calls on the same handle.
void writeText(FILE* out, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, bytes.size(), out);
}

RMapWindow* mapWindowOf(RView* view)
{
    return view ? view->mapWin : nullptr;
}

// The whole text must be a number apart from surrounding blanks. On failure value is overwritten
// with 0, so callers have to test the result before using it.
bool readDouble(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// Limits are inclusive: 5 gives "0", 5.1 gives "4", 15 still "4" and 15.1 "8". A NaN fails both
// comparisons and also ends at "8". The 3D run marks estimates as poor from the same limit of 5.
const char* RCollectionManager::qualityFlag3D(double normalizedDistance)
{
    return normalizedDistance <= 5 ? "0" : normalizedDistance <= 15 ? "4" : "8";
}

// Reads one target per line and has linest estimate the other axis from the window's points, with
// the primary variable as the independent one. The output holds one row per target in input order;
// the estimate column stays empty outside the index range that linest reports.
void RCollectionManager::run1DEstimation()
{
    RMainWindowServices* w = window();
    if (!current || !currView)
        return;
    RDataWindow* dw = currView->dataWindow(w->currentDataWindowId());
    if (!dw)
        return;
    const QString title = QStringLiteral("1D Estimation...");

    // The loaded points in user coordinates: targets are user values.
    const RField& f = dw->field;
    const int n = std::max(0, f.pointCount);
    // Points that are missing or cannot be unprojected keep miss in both arrays, the marker handed
    // to linest, so the arrays need no compacting.
    std::vector<double> xs(n, miss), ys(n, miss);
    for (int i = 0; i < n; ++i) {
        double x = f.xData[i], y = f.yData[i];
        if (x == miss || y == miss)
            continue;
        if (dw->projector && !dw->projector->unproject(x, y))
            continue;
        xs[i] = x;
        ys[i] = y;
    }
    QString indLabel = dw->axisFullLabel(RProjector::X);
    QString depLabel = dw->axisFullLabel(RProjector::Y);
    QELVariable* primary = current->primaryVar();
    const bool primaryOnX = primary && dw->axisVar(RProjector::X) == primary;
    // The targets are values of the primary variable, so it has to be in xs. Labels are swapped
    // along with the data, or the header would name the columns the wrong way round.
    if (!primaryOnX) {
        std::swap(xs, ys);
        std::swap(indLabel, depLabel);
    }

    QString input;
    if (!getFileNameDlg(w,
                        QStringLiteral("Select File with %1 Coordinates...")
                            .arg(toQString(primary ? primary->nameLabel() : QString())),
                        0, QStringLiteral("All Files (*)"), current->miscDir(), input, false, QString()))
        return;
    QList<QByteArray> lines;
    if (!readInputLines(w, title, input, lines))
        return;
    std::vector<double> targets;
    for (const QByteArray& line : lines) {
        double t;
        // Just the leading number of a line counts and the rest is ignored. Header and blank lines
        // yield no number and drop out, so the output can have fewer rows than the input has
        // lines.
        if (std::sscanf(line.constData(), "%lg", &t) == 1)
            targets.push_back(t);
    }
    const QString output = estimateFilePath(input);
    FILE* out = createOutput(w, title, output);
    if (!out)
        return;
    const int m = static_cast<int>(targets.size());
    std::vector<double> estimates(m, miss), spreads(m, -miss);
    double xMin = 0, xMax = 0;
    // These starting values make the test in the writing loop fail for each index from 0 up: it
    // would accept -2 to -1 only. Estimates are thus left out unless linest sets a range.
    int first = -1, last = -2;
    if (m > 0)
        linest(n, xs.data(), ys.data(), miss, m, targets.data(), estimates.data(), spreads.data(), xMin, xMax, first,
               last);
    writeText(out, indLabel + '\t' + depLabel + '\n');
    for (int i = 0; i < m; ++i) {
        // The range is taken one wider at both ends: first = 3 and last = 7 let rows 2 to 8 show
        // their estimate.
        if (i >= first - 1 && i <= last + 1)
            std::fprintf(out, "%g\t%g\n", targets[i], estimates[i]);
        else
            std::fprintf(out, "%g\t\n", targets[i]);
    }
    std::fclose(out);
    messageBox(w, title, QStringLiteral("Estimates written to file:\n\n%1").arg(shortPath(output, 90, true)), QString(),
               RMainWindowServices::Information);
}

// Samples the displayed field at each x/y pair and at four neighbours around it, from which the
// gradients come. Input lines are repeated in the output with the results appended, so further
// columns of the input survive. Nothing happens unless the window holds an estimated field of at
// least 2 by 2 nodes.
void RCollectionManager::run2DEstimation()
{
    RMainWindowServices* w = window();
    if (!current || !currView)
        return;
    RDataWindow* dw = currView->dataWindow(w->currentDataWindowId());
    if (!dw)
        return;
    const RField& f = dw->field;
    if (!f.estimated || !f.estimate || f.nx < 2 || f.ny < 2)
        return;
    const QString title = QStringLiteral("2D Estimation...");
    RProjector* projector = dw->projector;
    const bool isMap = projector && projector->projectionType(RProjector::X) == RProjector::GeographicMap;
    // The longitude limits are used only for a geographic map, where the projector replaces these
    // defaults.
    double west = 0, east = 360, south = 0, north = 0;
    if (isMap)
        projector->domain(west, east, south, north);

    QString input;
    if (!getFileNameDlg(w, QStringLiteral("Select File with X/Y Coordinates..."), 0, QStringLiteral("All Files (*)"),
                        current->miscDir(), input, false, QString()))
        return;
    QList<QByteArray> lines;
    if (!readInputLines(w, title, input, lines))
        return;
    const QString output = estimateFilePath(input);
    FILE* out = createOutput(w, title, output);
    if (!out)
        return;
    RBusyIndication busy(w->windowServices(), QStringLiteral("Performing 2D Estimation."), false);

    bool tabs = false;
    bool haveHeader = false;
    QString header;
    QStringList texts;
    std::vector<double> px, py;
    for (int k = 0; k < lines.size(); ++k) {
        QString line = QString::fromLocal8Bit(lines[k]);
        // The first line settles the separator for the whole file. In a file without tabs, runs of
        // blanks become one tab, so "10  20 A" turns into three fields; in a tab file empty fields
        // keep their place.
        if (k == 0)
            tabs = columnSeperator(line, 2) == QChar('\t');
        if (!tabs)
            line = line.simplified().replace(' ', '\t');
        const QStringList fields = line.split('\t');
        double x = 0, y = 0;
        // A decimal comma is accepted: "12,5" reads as 12.5. The replacement works on copies, so
        // the line written out later keeps its comma.
        if (fields.size() >= 2 && readDouble(QString(fields[0]).replace(',', '.'), x)
            && readDouble(QString(fields[1]).replace(',', '.'), y)) {
            // The shift has to come before the projection, which expects longitudes in the map's
            // own range.
            if (isMap)
                adjustLongitude(west, east, &x, 1, QEL::LonRelative);
            if (projector)
                projector->project(x, y);
            // The three lists grow together, so index i means the same input line in the
            // coordinates, the texts and the results below.
            px.push_back(x);
            py.push_back(y);
            texts << line;
        } else if (!haveHeader) {
            // The first line that does not start with two numbers serves as header, wherever it
            // stands. Later lines of that kind are dropped.
            header = line;
            haveHeader = true;
        }
    }

    // Steps of 2.5 mm on the page in projected units: the gradients are changes per mm.
    double vx0, vx1, vy0, vy1, xLength, xOffset, yLength, yOffset;
    dw->viewportDomain(vx0, vx1, vy0, vy1, false);
    dw->geometry(xLength, xOffset, yLength, yOffset);
    // An axis 20 long that spans 100 units has 5 units per cm, so a quarter of that, 1.25, is the
    // 2.5 mm step. An axis without length gets a step of 0, which avoids the division.
    const double dx = xLength > 0 ? (vx1 - vx0) / xLength / 4 : 0;
    const double dy = yLength > 0 ? (vy1 - vy0) / yLength / 4 : 0;
    const int n = static_cast<int>(px.size());
    // Five blocks of n positions: the points themselves, then shifted to lower x, higher x, lower
    // y and higher y. Point i of block b is at b * n + i, so with n = 3 the x neighbours of point
    // 1 are at 4 and 7.
    std::vector<double> qx(5 * n), qy(5 * n), qz(5 * n, miss);
    for (int i = 0; i < n; ++i) {
        const double sx[5] = {0, -dx, dx, 0, 0};
        const double sy[5] = {0, 0, 0, -dy, dy};
        for (int b = 0; b < 5; ++b) {
            qx[b * n + i] = px[i] + sx[b];
            qy[b * n + i] = py[i] + sy[b];
        }
    }
    // One call fetches the centres and the neighbours together; qz starts as miss.
    if (n > 0)
        dw->retrieveValues(5 * n, qx.data(), qy.data(), qz.data());

    if (haveHeader)
        writeText(out, header + '\t');
    else
        writeText(out, dw->axisFullLabel(RProjector::X) + '\t' + dw->axisFullLabel(RProjector::Y) + '\t');
    const QString zLabel = dw->axisLabel(RProjector::Z);
    const QString zUnits = dw->axisUnits(RProjector::Z);
    writeText(out,
              QStringLiteral("Dummy\t%1\t%2\t%3\n")
                  .arg(dw->axisFullLabel(RProjector::Z), QStringLiteral("grd~_x(%1) [%2 / mm]").arg(zLabel, zUnits),
                       QStringLiteral("grd~_y(%1) [%2 / mm]").arg(zLabel, zUnits)));
    bool hide = false;
    double maxDistance = 0;
    // Fetches whether distant parts of the field are hidden and from which normalized distance, so
    // that the file gives no value where the window's settings blank the field.
    dw->eraseProperties(hide, maxDistance);
    for (int i = 0; i < n; ++i) {
        const int node = f.nearestFieldIndex(px[i], py[i]);
        double value = miss, gx = miss, gy = miss;
        // The test for a missing node must come first, since node is then used as an index into
        // normDist.
        const bool bad = node == QEL::missINT32 || (hide && f.normDist && f.normDist[node] > maxDistance);
        if (!bad) {
            value = qz[i];
            const double xm = qz[n + i], xp = qz[2 * n + i], ym = qz[3 * n + i], yp = qz[4 * n + i];
            // The two neighbours lie 5 mm apart, so a difference of 10 gives a gradient of 2 per
            // mm. If either one is missing that gradient stays miss, even where the point itself
            // has a value.
            if (xm != miss && xp != miss)
                gx = (xp - xm) / 5;
            if (ym != miss && yp != miss)
                gy = (yp - ym) / 5;
        }
        // The constant 0 after the input line fills the "Dummy" column of the header.
        writeText(out, texts[i]);
        std::fprintf(out, "\t0\t%.8g\t%.8g\t%.8g\n", value, gx, gy);
    }
    std::fclose(out);
    messageBox(w, title, QStringLiteral("Estimates written to file:\n\n%1").arg(shortPath(output, 90, true)), QString(),
               RMainWindowServices::Information);
}

// Loads the map's valid samples of one chosen variable into a point set, derives the grid spacing
// from the scales in the dialog, and estimates the variable at each lon/lat/depth line. Horizontal
// positions are compared and estimated in projected map units, so the samples and the input must
// go through the same map.
void RCollectionManager::run3DEstimation()
{
    RMainWindowServices* w = window();
    if (!current || !currView)
        return;
    RMapWindow* mapWin = mapWindowOf(currView);
    RGeographicMap* map = mapWin ? mapWin->geographicMap() : nullptr;
    if (!mapWin || !map)
        return;
    const QString title = QStringLiteral("3D Point Estimation");
    // The sample count is later the capacity of the point set, so it decides how much memory is
    // requested.
    const int samples = std::max(0, mapWin->validStations.sampleCount(-1));
    double xMin, xMax, yMin, yMax;
    mapWin->viewportDomain(xMin, xMax, yMin, yMax, false);
    if (samples > 15000000
        && yesNoQuery(w, title, QStringLiteral("The dataset is very large!\n\nContinue?"), 16384, false) != 16384)
        return;
    RKeyVarInfo* keys = current->keyVarInfo();
    bool pressure = false;
    // Depth is the preferred vertical variable, with pressure as the substitute when the
    // collection has no depth. The flag then makes the loop convert the input depths to match the
    // loaded samples.
    int verticalId = keys ? keys->varID(KVDepth, RKeyVarInfo::IdentifyCallback()) : QEL::missINT32;
    if (verticalId == QEL::missINT32 || !current->dataVar(verticalId)) {
        verticalId = keys ? keys->varID(KVPressure, RKeyVarInfo::IdentifyCallback()) : QEL::missINT32;
        pressure = true;
    }
    if (verticalId == QEL::missINT32 || !current->dataVar(verticalId))
        return;

    QString input;
    if (!getFileNameDlg(w, QStringLiteral("Select File with Lon/Lat/Depth Coordinates ..."), 0,
                        QStringLiteral("All Files (*)"), current->miscDir(), input, false, QString()))
        return;
    // An empty file ends the run here, before an output file is created.
    if (linesInFile(QFile::encodeName(input).constData()) < 1)
        return;
    QList<QByteArray> lines;
    if (!readInputLines(w, title, input, lines))
        return;
    const QString output = estimateFilePath(input);
    FILE* out = createOutput(w, title, output);
    if (!out)
        return;

    int varId = -1;
    double lonScale = 50, latScale = 50, depthScale = 50;
    // The dialog gets pointers to the variable id and the three scales, so these locals must
    // outlive it. They are read only after it was accepted.
    DlgD3Params dialog(w->mainWidget(), current->dataVarPtrList(true, true), &varId, &lonScale, &latScale,
                       &depthScale);
    int count = 0;
    QELVariable* var = nullptr;
    if (dialog.exec() == QDialog::Accepted && (var = current->dataVar(varId))) {
        RProgress* p = progress();
        if (p)
            p->pushLevel(RProgress::PointEstimation3D, 2, 1);
        RField3D set;
        int loaded = 0;
        // At least one point is requested, even for a map without samples. If the allocation
        // fails, loaded stays 0 and the estimation is skipped.
        if (set.allocateSet(2, 2, 2, std::max(1, samples)))
            loaded = loadValidData(&set, &mapWin->validStations, map, verticalId, varId);
        bool aborted = p && p->increment(false);
        if (loaded > 0 && !aborted) {
            const bool lineProgress = p && lines.size() > 500;
            if (lineProgress)
                p->pushLevel(RProgress::PointEstimation3D, lines.size(), 1);
            // Points of a single depth: a vertical range of 1 around it, the depth scale all of it
            // (the per-cent form would divide by zero and nothing could be estimated).
            const double zRange = set.zMax - set.zMin;
            if (!(zRange > 0)) {
                set.zMin -= 0.5;
                set.zMax += 0.5;
            }
            // Expresses the depth scale as a share of the data's range: 50 over a range of 1000
            // gives 5 per cent. zRange still holds the range from before the widening, so a single
            // depth is recognised here too.
            const double zPercent = zRange > 0 ? std::fabs(depthScale * 100 / zRange) : 100;
            set.generateGrid(lonScale * 0.1, latScale * 0.1, zPercent);
            writeText(out,
                      QStringLiteral("Longitude\tLatitude\tDepth\t%1\tQF\tNormalized Distance\tNumber of data "
                                     "used\n")
                          .arg(var->fullLabel()));
            double west, east, south, north;
            map->domain(west, east, south, north);
            for (int k = 0; k < lines.size(); ++k) {
                // A copy is taken because breakLine works on a writable buffer. It has to live
                // until the row is written, as the output prints the fields again.
                QByteArray line = lines[k];
                line.replace('\t', ' ');
                char* fields[10];
                const int nf = breakLine(line.data(), " ", fields, 10);
                double lon, lat, depth;
                if (nf >= 3 && std::sscanf(fields[0], "%lg", &lon) == 1 && std::sscanf(fields[1], "%lg", &lat) == 1
                    && std::sscanf(fields[2], "%lg", &depth) == 1) {
                    // On a map that starts at 0 or east of it, -30 becomes 330 before the general
                    // adjustment to the map's range.
                    if (west >= 0 && lon < 0)
                        lon += 360;
                    adjustLongitude(west, east, &lon, 1, QEL::LonRelative);
                    double x = lon, y = lat;
                    map->project(x, y);
                    const double u = (x - xMin) / (xMax - xMin), v = (y - yMin) / (yMax - yMin);
                    // Written as a negated test so that a NaN, as from a viewport of zero width,
                    // counts as outside. Such lines still get a row, with -1.e10 as value and
                    // distance, flag 1 and no data used.
                    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) {
                        std::fprintf(out, "%s\t%s\t%s\t-1.e10\t1\t-1.e10\t0\t!outside map domain\n", fields[0],
                                     fields[1], fields[2]);
                    } else {
                        // The samples' vertical coordinate is pressure in this case, so the input
                        // depth must be converted with the latitude of the point before the two
                        // can be compared.
                        const double z = pressure ? calPress(depth, lat) : depth;
                        double sdv = 0, normDist = 0;
                        int used = 0;
                        const double estimate = set.estimateValue(x, y, z, 1, 1, 1, &sdv, &normDist, &used);
                        // The coordinates are printed as they were read, so the row can be matched
                        // with the input although lon may have been shifted.
                        std::fprintf(out, "%s\t%s\t%s\t%g\t%s\t%g\t%d%s\n", fields[0], fields[1], fields[2], estimate,
                                     qualityFlag3D(normDist), normDist, used, normDist > 5 ? "\t!poor estimate" : "");
                    }
                    ++count;
                }
                if (lineProgress && (k + 1) % 500 == 0 && p->increment(500, false))
                    break;
            }
            // Each level is popped under the condition it was pushed with; leaving the loop early
            // comes through here as well.
            if (lineProgress)
                p->popLevel();
        }
        set.freeSet();
        if (p)
            p->popLevel();
    }
    std::fclose(out);
    messageBox(w, title,
               QStringLiteral("%1 estimates written to file:\n\n%2").arg(count).arg(shortPath(output, 90, true)),
               QString(), RMainWindowServices::Information);
}

// Fills the set with each sample that has both a vertical and a data value, at its station's map
// position, until the capacity is reached. Also sets the point count and the extents, which the
// caller needs for its grid. Returns the number loaded, or 0 when the input is unusable or the
// user stops.
int RCollectionManager::loadValidData(RField3D* set, RValidStatSet* stations, RGeographicMap* map, int verticalVarId,
                                      int valueVarId)
{
    if (!current || !set || !stations)
        return 0;
    QELVariable* vertical = current->dataVar(verticalVarId);
    QELVariable* value = current->dataVar(valueVarId);
    if (!vertical || !value)
        return 0;
    RProgress* p = progress();
    const int count = stations->size();
    const bool withProgress = p && count > 500;
    // One progress step stands for 500 stations, so 2600 stations make 5 steps. Up to 500 stations
    // go without a level of their own.
    if (withProgress)
        p->pushLevel(RProgress::PointEstimation3D, count / 500, 1);
    RStation station(current, 1000);
    int loaded = 0;
    double xMin = 1e300, xMax = -1e300, yMin = 1e300, yMax = -1e300, zMin = 1e300, zMax = -1e300;
    bool aborted = false;
    for (int i = 0; i < count && !aborted; ++i) {
        // Capacity is tested first, so once the set is full the remaining stations are passed over
        // without being read.
        if (loaded < set->capacity3D && station.readData(stations->stationId(i)) == QEL::NoErr) {
            const double* z = station.data(vertical, true);
            const double* v = station.data(value, true);
            double x = station.metaLongitude(map, nullptr);
            double y = station.metaLatitude();
            // Without a map, longitude and latitude are stored as they are. A position that cannot
            // be projected excludes the station with all its samples.
            const bool placed = !map || map->project(x, y);
            const int samples = station.sampleCount();
            // A station lacking either variable gives a null array and contributes nothing. The
            // capacity is checked again for each sample, because one station can fill the set
            // midway.
            for (int s = 0; placed && z && v && s < samples && loaded < set->capacity3D; ++s) {
                if (z[s] == miss || v[s] == miss)
                    continue;
                set->xData[loaded] = x;
                set->yData[loaded] = y;
                set->zData[loaded] = z[s];
                set->value3D[loaded] = v[s];
                // Error and weight are 1 throughout, so the samples enter the set on equal terms.
                set->error3D[loaded] = 1;
                set->weight3D[loaded] = 1;
                set->valid[loaded] = 1;
                xMin = std::min(xMin, x);
                xMax = std::max(xMax, x);
                yMin = std::min(yMin, y);
                yMax = std::max(yMax, y);
                zMin = std::min(zMin, z[s]);
                zMax = std::max(zMax, z[s]);
                ++loaded;
            }
        }
        if (withProgress && (i + 1) % 500 == 0 && p->increment(false))
            aborted = true;
    }
    if (withProgress)
        p->popLevel();
    set->pointCount3D = loaded;
    // With nothing loaded the extents are left alone; otherwise the set would receive the inverted
    // starting values of 1e300 and -1e300.
    if (loaded > 0) {
        set->xMin = xMin;
        set->xMax = xMax;
        set->yMin = yMin;
        set->yMax = yMax;
        set->zMin = zMin;
        set->zMax = zMax;
    }
    // A stopped load reports 0, which keeps the caller from estimating with part of the stations,
    // although the set's own count tells what was stored.
    return aborted ? 0 : loaded;
}

// Averages each chosen variable over each box of the input and writes one result file per variable
// beside the input. Small runs also write a table of the individual samples for each box. The
// candidate stations are found once from the boxes, and a single retrieval object serves all
// variables and boxes.
void RCollectionManager::runBoxAveraging()
{
    RMainWindowServices* w = window();
    if (!current || !currView)
        return;
    const int depthId = current->keyVarInfo() ? current->keyVarInfo()->varID(KVDepth, RKeyVarInfo::IdentifyCallback())
                                              : QEL::missINT32;
    if (depthId == QEL::missINT32 || !current->dataVar(depthId))
        return;
    const QString title = RProgress::text(RProgress::BoxAveraging);
    QString input;
    if (!getFileNameDlg(w, QStringLiteral("Select QEL Box Definition File ..."), 0,
                        QStringLiteral("QEL Box Definition Files (*)"), QDir::toNativeSeparators(current->miscDir()),
                        input, false, QString()))
        return;
    QList<QByteArray> lines;
    if (!readInputLines(w, title, input, lines))
        return;
    if (lines.isEmpty())
        return;
    const QList<int> ids = current->dataVarIdList(true, true);
    QList<int> chosen;
    if (!w->selectItems(QStringLiteral("Select Variables for Box-Averaging"),
                        current->dataVarLabels(true, true, false, false), ids, &chosen, -1)
        || chosen.isEmpty())
        return;

    // The work is the number of variable and box pairs: 3 variables with 4000 lines make 12000, or
    // 12 progress steps of 1000.
    const int work = chosen.size() * lines.size();
    RProgress* p = progress();
    const bool withProgress = p && work > 1000;
    if (withProgress)
        p->pushLevel(RProgress::BoxAveraging, work / 1000, 1);
    // Each pair may get a table file of its own, so the tables are limited to runs of at most 5000
    // pairs.
    const bool sampleFiles = work <= 5000;
    const QString sampleDir = current->miscDir() + "boxaveraging/";
    if (sampleFiles) {
        QDir dir(sampleDir);
        if (!dir.exists())
            QDir().mkpath(sampleDir);
        // Empties the folder, hidden files included, so nothing else should be kept there. Larger
        // runs leave it as it is.
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(name);
    }

    RMapWindow* mapWin = mapWindowOf(currView);
    RValidStatSet* stations = mapWin ? &mapWin->validStations : nullptr;
    // The map stays null when the view has no geographic map; the retrieval is then given none.
    RGeographicMap* map = nullptr;
    if (mapWin && mapWin->projector && mapWin->projector->projectionType(RProjector::X) == RProjector::GeographicMap)
        map = mapWin->geographicMap();
    RBoxCandidates candidates(current, stations);
    // The box of each line, the line skipped unless it holds six numbers.
    std::vector<std::array<double, 6>> boxes(static_cast<size_t>(lines.size()));
    // Keeps boxes aligned with the input lines, while readableBoxes holds the usable ones alone
    // for the station search.
    std::vector<char> readable(boxes.size());
    std::vector<std::array<double, 6>> readableBoxes;
    for (size_t k = 0; k < boxes.size(); ++k) {
        double* b = boxes[k].data();
        readable[k] = std::sscanf(lines[static_cast<int>(k)].constData(), "%lg %lg %lg %lg %lg %lg", &b[0], &b[1],
                                  &b[2], &b[3], &b[4], &b[5])
            == 6;
        if (readable[k])
            readableBoxes.push_back(boxes[k]);
    }
    // One retrieval for the run: the boxes meet the same stations again. The stations of all boxes are
    // read at the start of each variable, in their stored order, when the inventory tells that their
    // samples fit what the retrieval keeps.
    RBoxRetrieval retrieval(current);
    // Remains negative unless insideAny supplies a sample count, and without that count the
    // stations are not read ahead.
    int64_t nearSamples = -1;
    const std::vector<int> near = candidates.insideAny(readableBoxes, &nearSamples);

    int running = 0;
    for (int varId : chosen) {
        QELVariable* var = current->dataVar(varId);
        if (!var)
            continue;
        const QString varName = fileNameForm(var->nameLabel());
        // A result file that cannot be made skips its variable.
        FILE* out = std::fopen(QFile::encodeName(estimateFilePath(input, "_" + varName)).constData(), "wb+");
        if (!out)
            continue;
        if (nearSamples >= 0)
            retrieval.readAhead(near, nearSamples, depthId, varId);
        bool stop = false;
        for (int k = 0; k < lines.size() && !stop; ++k) {
            if (readable[static_cast<size_t>(k)]) {
                const double* b = boxes[static_cast<size_t>(k)].data();
                BoxRetrievalInfo info = BoxRetrievalInfo::ofBox(b, varId, depthId);
                // The number in the table's name is the line position counted from 1, skipped
                // lines included: the box on the third line goes to "#3_" followed by the variable
                // name. An empty name is passed when no tables are wanted.
                const QString table
                    = sampleFiles ? QStringLiteral("%1#%2_%3.dat").arg(sampleDir).arg(k + 1).arg(varName) : QString();
                const int used = retrieval.retrieve(&candidates.inside(b[0], b[1], b[3], b[4]), map, &info, 3.0, table);
                if (used > 0)
                    std::fprintf(out, "%g\t%g\t%g\t%g\t%g\t%g\t%g\t%g\t%d\t%d\n", b[0], b[1], b[2], info.meanLongitude,
                                 info.meanLatitude, info.meanVertical, info.meanValue, info.standardDeviation,
                                 info.usedCount, info.rejectedCount);
                else
                    std::fprintf(out, "%g\t%g\t%g\t%g\t%g\t-1\t%g\t%g\t0\t0\n", b[0], b[1], b[2], miss, miss, miss,
                                 -miss);
            }
            // Unreadable lines count as well, since the number of progress steps was derived from
            // all lines.
            ++running;
            if (withProgress && running % 1000 == 0 && p->increment(false))
                stop = true;
        }
        std::fclose(out);
    }
    if (withProgress)
        p->popLevel();
    QString text = QStringLiteral("Box averages written to directory\n  ")
        + QDir::toNativeSeparators(QFileInfo(input).absolutePath());
    // Asked for after the last retrieval, so it covers the tables of the whole run. A failure
    // changes the wording and turns the message into a warning, while the averages are still
    // reported as written.
    const QString tableFailure = retrieval.tableFailure();
    if (sampleFiles)
        text += (tableFailure.isEmpty() ? QStringLiteral("\n\nFiles with individual sample data can be found in:\n  ")
                                        : QStringLiteral("\n\nFiles with individual sample data could not all be "
                                                         "written in:\n  "))
            + QDir::toNativeSeparators(sampleDir);
    messageBox(w, title, text, tableFailure,
               tableFailure.isEmpty() ? RMainWindowServices::Information : RMainWindowServices::Warning);
}
