/*
 * Grids the fields of data windows by running two external programs, a mesh generator and then the
 * DIVA solver, which exchange files with this process in a directory claimed for the program run.
 * A list of windows is split into blocks, handled by worker threads and the calling thread, with
 * one subdirectory per window. gridWindow writes the inputs in dimensionless coordinates, passes
 * the mesh topology on to the solver, and replaces the field's estimates once both result files
 * prove complete. Mesh failures are noted per window and reported after the workers have ended.
 */
#include "datawindows/RDivaManager.h"

#include "util/host/RMainWindowServices.h"
#include "collops/RCollection.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RDivaRunThread.h"
#include "derived/RIsoVariable.h"
#include "gobjects/RGObject.h"
#include "gobjects/RGobFile.h"
#include "gobjects/RSegmentedPolygon.h"
#include "import/netcdf/RNcElevationFile.h"
#include "maps/RMapWindow.h"
#include "science/EOS80.h"
#include "util/FileOperations.h"
#include "util/PlaneGeometry.h"
#include "util/RConfig.h"
#include "util/System.h"
#include "views/RView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace {

const QString groupName = QStringLiteral("DIVA");
// Run directories of crashed or killed runs go after a week.
constexpr int staleRunDays = 7;
// Seconds after the start tried when other runs hold the earlier names.
constexpr int runNameAttempts = 120;
// Raster cells along the longer plot side of a domain mask.
constexpr int maskCells = 200;
// Outline pieces shorter than this are specks of the raster, not coastline.
constexpr int minOutlinePoints = 20;
// Lies between land at 0 and water at 1, closer to land, so that the traced outline leans to the
// land side.
constexpr double maskLevel = 0.1;
constexpr int maskLineColor = 12;
// An elevation file coarser than this across the domain gives no outline worth meshing.
constexpr double minElevationIntervals = 20;
// A section's bed polygon is deepened, so that the deepest data keep water around them.
constexpr double sectionDepthFactor = 1.1;
// The same value asks surfaceDepth to derive a depth for surface windows; if it is still there
// afterwards, no elevation mask is made.
constexpr double noMaskDepth = QEL::largeDOUBLE;
// Given to nodes without an error estimate, so that they count as very far from data.
constexpr double missingNormDist = 1000;
// Data weight per unit of signal-to-noise ratio: 4 pi / sqrt(1000).
constexpr double weightPerSnr = 3.14159265358979323846 * 4.0 * 0.03162277660168379;
// Fixed-width fields from year to second let the names sort by start time, and hyphens keep colons
// out of them.
const char* const runNameFormat = "yyyy-MM-dd'T'HH-mm-ss";

// netCDF-C is not thread-safe: every elevation file of the DIVA workers is opened, read and closed
// under this one lock.
QMutex& elevationMutex()
{
    // A function-local static is built on first use, which C++ guarantees to happen once even when
    // several workers arrive together.
    static QMutex mutex;
    return mutex;
}

bool writeBytes(const QString& path, const char* data, qint64 size)
{
    // The flush belongs to the test: without it a full disk could go unnoticed until the file
    // closes, and the external program would read a truncated input.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data, size) == size && file.flush();
}

bool writeText(const QString& path, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return writeBytes(path, bytes.constData(), bytes.size());
}

// The whole file when it holds exactly count doubles; empty otherwise.
std::vector<double> readDoubles(const QString& path, qint64 count)
{
    std::vector<double> values;
    QFile file(path);
    // The size is compared before anything is allocated. A grid of 10 by 20 nodes must come as
    // exactly 1600 bytes, so a result cut short or made for another grid is refused.
    if (!file.open(QIODevice::ReadOnly) || file.size() != count * qint64(sizeof(double)))
        return values;
    values.resize(size_t(count));
    const qint64 bytes = count * qint64(sizeof(double));
    if (file.read(reinterpret_cast<char*>(values.data()), bytes) != bytes)
        values.clear();
    return values;
}

// Names the user gives stay inside the bathymetry folder.
bool isPlainFileName(const QString& name)
{
    // Refuses separators and any name containing two dots in a row, even a harmless one such as
    // a..b.nc.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && name != QLatin1String(".");
}

// What one run of a window works with, in the dimensionless coordinates of the programs: a scaled
// coordinate s maps to (s - s0) * f, in which the correlation length is 1.
struct RunGeometry
{
    int nx = 0;
    int ny = 0;
    // Origin and factors of the mapping, then the domain size (wx, wy) and node spacing (dx, dy)
    // in mapped units. They hold usable values only after setup has returned true.
    double xs0 = 0, ys0 = 0;
    double fx = 1, fy = 1;
    double wx = 0, wy = 0;
    double dx = 0, dy = 0;

    bool setup(const RField& field)
    {
        nx = field.nx;
        ny = field.ny;
        // Two nodes per axis are the least that define a spacing, which divides by nx - 1 and ny -
        // 1; the reference scales become divisors too.
        if (nx < 2 || ny < 2 || !field.xNodesT || !field.yNodesT || field.xScaleRef <= 0 || field.yScaleRef <= 0)
            return false;
        xs0 = field.xNodesT[0];
        ys0 = field.yNodesT[0];
        const double xsN = field.xNodesT[nx - 1], ysN = field.yNodesT[ny - 1];
        // The factor takes the sign of the axis direction, so mapped coordinates run upwards from
        // 0 even on a descending axis. Nodes from 10 down to 0 with scale 2 give fx = -0.5, and
        // the far end maps to (0 - 10) * -0.5 = 5.
        fx = std::copysign(1.0 / field.xScaleRef, xsN - xs0);
        fy = std::copysign(1.0 / field.yScaleRef, ysN - ys0);
        wx = (xsN - xs0) * fx;
        wy = (ysN - ys0) * fy;
        dx = (xsN - xs0) / (nx - 1) * fx;
        dy = (ysN - ys0) / (ny - 1) * fy;
        // Zero extents and NaN fail the comparisons, so later code can divide by and compare these
        // sizes freely.
        return wx > 0 && wy > 0 && std::isfinite(wx) && std::isfinite(wy);
    }
    double x(double scaled) const { return (scaled - xs0) * fx; }
    double y(double scaled) const { return (scaled - ys0) * fy; }
};

// The raster of a domain mask: cell centres with one border cell on every side, water 1, else 0.
struct DomainMask
{
    // Counts of inner cells; the coordinate vectors and the raster hold two more along each axis
    // for the border.
    int mx = 0;
    int my = 0;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> cells;

    bool setup(const RDataWindow* window)
    {
        double lx, ox, ly, oy;
        window->geometry(lx, ox, ly, oy);
        if (lx <= 0 || ly <= 0)
            return false;
        // Cells come out nearly square on the plot: 20 by 10 cm gives 200 by 100 cells. A very
        // thin plot, such as 100 by 1 cm, would leave 2 rows and is refused below.
        if (lx > ly) {
            mx = maskCells;
            my = int(maskCells * ly / lx);
        } else {
            my = maskCells;
            mx = int(maskCells * lx / ly);
        }
        if (mx < 4 || my < 4)
            return false;
        const RField& f = window->field;
        x.resize(size_t(mx + 2));
        y.resize(size_t(my + 2));
        const double x0 = f.xNodes[0], x1 = f.xNodes[f.nx - 1];
        const double y0 = f.yNodes[0], y1 = f.yNodes[f.ny - 1];
        // Index 0 and mx + 1 lie half a cell outside the domain. For 0 to 10 with 200 cells the
        // width is 0.05, so x[0] is -0.025 and x[1] is 0.025.
        for (int i = 0; i <= mx + 1; ++i)
            x[size_t(i)] = x0 + (i - 0.5) * (x1 - x0) / mx;
        for (int j = 0; j <= my + 1; ++j)
            y[size_t(j)] = y0 + (j - 0.5) * (y1 - y0) / my;
        // Everything starts as land, and the mask functions set inner cells only. The border
        // therefore stays 0, and water reaching the window edge still gets a closed contour.
        cells.assign(size_t(mx + 2) * size_t(my + 2), 0.0);
        return true;
    }
    double& cell(int i, int j) { return cells[size_t(j) * size_t(mx + 2) + size_t(i)]; }
};

// Water is outside the section's bed polygon.
bool sectionMask(RDataWindow* window, DomainMask& mask)
{
    // Returns false when the window offers no usable bed polygon, which leaves the mask all land
    // and unused by the caller.
    RView* view = window->view;
    RCollection* collection = window->collection;
    if (!view || !view->mapWin || !collection || !window->projector)
        return false;
    const QList<QPointF> bed = view->mapWin->section.bathymetryPolygon();
    const int yId = window->yVar.id;
    const bool pressure = !collection->isDepthVariable(yId) && collection->isPressureVariable(yId);
    if (bed.size() < 5 || (!pressure && !collection->isDepthVariable(yId)))
        return false;
    std::vector<double> px, py;
    for (const QPointF& p : bed) {
        // Positions along the section are kept and only depths are stretched: a bed at 4000 m is
        // tested as 4400 m.
        px.push_back(p.x());
        py.push_back(p.y() * sectionDepthFactor);
    }
    for (int j = 1; j <= mask.my; ++j)
        for (int i = 1; i <= mask.mx; ++i) {
            // Copies, as unproject overwrites them. A cell that cannot be unprojected stays land.
            double sx = mask.x[size_t(i)], sy = mask.y[size_t(j)];
            // The cell's position along the section and its depth.
            if (!window->projector->unproject(sx, sy))
                continue;
            // The bed polygon is in depth, so pressure has to be converted before the two are
            // compared.
            if (pressure)
                sy = calDepth(sy, 0);
            if (!myPtInPolygon(px.data(), py.data(), int(px.size()), sx, sy))
                mask.cell(i, j) = 1;
        }
    return true;
}

// The surface depth an elevation mask is made for; 1e10 or -1e10 when there is none.
double surfaceDepth(RDataWindow* window, double bathymetryValue)
{
    // A value set for the window wins. For a surface window the large value instead means that the
    // depth follows from the iso-surface on Z.
    if (window->scope != RDataWindow::SURFACE || bathymetryValue != QEL::largeDOUBLE)
        return bathymetryValue;
    RIsoVariable* iso = window->axisIsoVar(RProjector::Z);
    RCollection* collection = window->collection;
    if (!iso || !collection)
        return QEL::missDOUBLE;
    const double value = iso->surfaceValue();
    // A surface on a depth variable without a value is treated as lying at 1 m; otherwise its
    // value already is the depth.
    if (collection->isDepthVariable(iso->surfaceVarId()))
        return value == QEL::missDOUBLE ? 1.0 : value;
    if (collection->isPressureVariable(iso->surfaceVarId()) && value != QEL::missDOUBLE && value != QEL::largeDOUBLE)
        return calDepth(value, 0);
    // Tells elevationMask that there is no depth to compare with, so no mask is made.
    return QEL::missDOUBLE;
}

// Water is where the sea floor lies deeper than the surface depth.
bool elevationMask(RDataWindow* window, const QString& path, double depth, DomainMask& mask)
{
    if (depth == QEL::missDOUBLE || depth == noMaskDepth)
        return false;
    RProjector* projector = window->projector;
    if (!projector || projector->projectionType(RProjector::X) != RProjector::GeographicMap)
        return false;
    double west, east, south, north;
    projector->domain(west, east, south, north);
    // Declared before the file on purpose: locals are destroyed in reverse order, so the file
    // closes while the lock is still held.
    QMutexLocker locker(&elevationMutex());
    RNcElevationFile file;
    if (file.open(path) != 0)
        return false;
    // Counts the file's grid intervals that fall inside the window. With 3601 nodes over 360
    // degrees, a window 5 degrees wide holds 50 and passes, while one of 1 degree holds 10 and is
    // refused.
    const double lonIntervals = (file.lonNodeCount() - 1) * std::fabs(east - west) / std::fabs(file.lonSpan());
    const double latIntervals = (file.latNodeCount() - 1) * std::fabs(north - south) / std::fabs(file.latSpan());
    if (!(std::min(lonIntervals, latIntervals) > minElevationIntervals))
        return false;
    for (int j = 1; j <= mask.my; ++j)
        for (int i = 1; i <= mask.mx; ++i) {
            double lon = mask.x[size_t(i)], lat = mask.y[size_t(j)];
            // Elevations are negative below sea level. For a surface at 500 m, a floor at -3000
            // gives 500 < 3000 and is water; land at 200 gives 500 < -200 and is not.
            if (projector->unproject(lon, lat) && depth < -file.getElevation(lon, lat))
                mask.cell(i, j) = 1;
        }
    return true;
}

} // namespace

// Sets the paths and reads the settings, but creates no directory; that waits for
// ensureRunDirectory. Without a main window the user directory stays empty, which makes the
// manager unavailable.
RDivaManager::RDivaManager(RMainWindowServices* window, const QString& divaProgramPart,
                           const QString& meshProgramPart, RConfig* settings)
    : mainWindow(window)
{
    QString programDir;
    if (mainWindow) {
        includeDir = mainWindow->includeDirectory();
        userDir = mainWindow->userDirectory();
        programDir = mainWindow->programDirectory();
    }
    divaDir = userDir + QStringLiteral("diva/");
    workRootDir = divaDir + QStringLiteral("work/");
    divaProgram = programDir + divaProgramPart;
    meshProgram = programDir + meshProgramPart;
    bathymetryFileName = QString::fromLatin1(dfltDivaBathyFn);
    if (settings) {
        // Asked before the group is selected and read. When the group is missing, the defaults
        // just loaded are written back, so that the settings file shows them to the user.
        const bool present = settings->hasGroup(groupName);
        settings->setGroup(groupName);
        snr = settings->getFloatEntry(QStringLiteral("SignalToNoiseRatio"), dfltDivaSNR);
        poormanErrorFactor = settings->getFloatEntry(QStringLiteral("PoormanErrorFactor"), dfltDivaPoormanErrFac);
        scaleLengthFactor = settings->getFloatEntry(QStringLiteral("ScaleLengthFactor"), dfltDivaScaleLenFac);
        enforceNonnegativity = settings->getIntEntry(QStringLiteral("EnforceNonnegativity"), dfltDivaNonNegativity);
        useSectionPolygon = settings->getIntEntry(QStringLiteral("UseSectionBathymetryPolygon"), dfltDivaUseSecPoly);
        maxThreadCount = settings->getIntEntry(QStringLiteral("MaxDivaThreadCount"), dfltDivaMaxThreadCount);
        bathymetryFileName = settings->getEntry(QStringLiteral("BathymetryFileName"), bathymetryFileName);
        if (!present)
            setDivaAppProperties(settings, snr, poormanErrorFactor, scaleLengthFactor, enforceNonnegativity,
                                 maxThreadCount, useSectionPolygon, bathymetryFileName);
    }
    // Decided once, here: programs or files installed later are noticed by a new manager only.
    available = !userDir.isEmpty() && QFileInfo(divaProgram).isFile()
        && QFileInfo(userDir + QStringLiteral("bathymetry/") + QLatin1String(defaultBathymetryFile)).isFile();
}

QString RDivaManager::programBathymetryFile() const
{
    return bathymetryFileName.isEmpty() ? QString::fromLatin1(defaultBathymetryFile) : bathymetryFileName;
}

QString RDivaManager::windowBathymetryFile(const QString& windowName) const
{
    return windowName.isEmpty() ? programBathymetryFile() : windowName;
}

bool RDivaManager::ensureRunDirectory()
{
    // Claimed at the first run, on the calling thread before any worker starts, so that a
    // program run that never grids with DIVA leaves no directory behind.
    if (runWorkDir.isEmpty() && available && !runClaimTried) {
        // Set before the attempt, so a failed claim is not repeated for every later gridding
        // request.
        runClaimTried = true;
        runWorkDir = claimRunDirectory();
    }
    return !runWorkDir.isEmpty();
}

RDivaManager::~RDivaManager()
{
    cleanup();
}

QString RDivaManager::claimRunDirectory() const
{
    if (!QDir().mkpath(workRootDir))
        return QString();
    const QDateTime start = QDateTime::currentDateTime();
    for (int k = 0; k < runNameAttempts; ++k) {
        // The name moves on one second per attempt: if a directory for 12-00-00 exists, 12-00-01
        // is tried next.
        const QString path = workRootDir + start.addSecs(k).toString(QLatin1String(runNameFormat));
        // mkdir fails on an existing name, so two runs never share a directory.
        if (::mkdir(QFile::encodeName(path).constData(), 0755) == 0)
            return path + QLatin1Char('/');
        // Any error other than an existing name, such as missing permission, would hit the
        // following names as well.
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

// The members take the new values even without settings; then they last only as long as this
// manager.
void RDivaManager::setDivaAppProperties(RConfig* settings, double newSnr, double newPoormanErrorFactor,
                                        double newScaleLengthFactor, int newEnforceNonnegativity,
                                        int newMaxThreadCount, int newUseSectionPolygon,
                                        const QString& newBathymetryFileName)
{
    snr = newSnr;
    poormanErrorFactor = newPoormanErrorFactor;
    scaleLengthFactor = newScaleLengthFactor;
    enforceNonnegativity = newEnforceNonnegativity;
    maxThreadCount = newMaxThreadCount;
    useSectionPolygon = newUseSectionPolygon;
    // The constructor passes this very member as the argument, so this may be a self-assignment,
    // which QString permits.
    bathymetryFileName = newBathymetryFileName;
    if (!settings)
        return;
    settings->setGroup(groupName);
    settings->setEntry(QStringLiteral("SignalToNoiseRatio"), snr);
    settings->setEntry(QStringLiteral("PoormanErrorFactor"), poormanErrorFactor);
    settings->setEntry(QStringLiteral("ScaleLengthFactor"), scaleLengthFactor);
    settings->setEntry(QStringLiteral("EnforceNonnegativity"), enforceNonnegativity);
    settings->setEntry(QStringLiteral("UseSectionBathymetryPolygon"), useSectionPolygon);
    settings->setEntry(QStringLiteral("MaxDivaThreadCount"), maxThreadCount);
    settings->setEntry(QStringLiteral("BathymetryFileName"), bathymetryFileName);
    settings->write();
}

void RDivaManager::divaAppProperties(double& outSnr, double& outPoormanErrorFactor, double& outScaleLengthFactor,
                                     int& outEnforceNonnegativity, int& outMaxThreadCount,
                                     int& outUseSectionPolygon, QString& outBathymetryFileName) const
{
    outSnr = snr;
    outPoormanErrorFactor = poormanErrorFactor;
    outScaleLengthFactor = scaleLengthFactor;
    outEnforceNonnegativity = enforceNonnegativity;
    outMaxThreadCount = maxThreadCount;
    outUseSectionPolygon = useSectionPolygon;
    outBathymetryFileName = bathymetryFileName;
}

void RDivaManager::cleanup()
{
    if (available && !runWorkDir.isEmpty())
        removeDirAndOldOthers(runWorkDir, staleRunDays);
}

// Splits the windows into contiguous (first, count) blocks whose sizes differ by at most one, the
// larger ones first. Ten windows on 4 threads give c = 4, per = 2, extra = 2 and the blocks (0,3),
// (3,3), (6,2), (8,2).
QVector<QPair<int, int>> RDivaManager::divaBlocks(int windowCount, int threadCount)
{
    QVector<QPair<int, int>> blocks;
    if (windowCount <= 0)
        return blocks;
    // At least one block and no more blocks than windows, so no worker starts with nothing to do.
    const int c = std::min(std::max(threadCount, 1), windowCount);
    const int per = std::max(1, windowCount / c);
    int extra = windowCount - c * per;
    int first = 0;
    for (int worker = 0; worker < c - 1; ++worker) {
        int count = per;
        if (extra > 0) {
            ++count;
            --extra;
        }
        blocks.append(qMakePair(first, count));
        first += count;
    }
    blocks.append(qMakePair(first, windowCount - first));
    return blocks;
}

void RDivaManager::runDiva(QList<RDataWindow*>* windows)
{
    if (!windows || windows->isEmpty())
        return;
    // Must precede the workers, which then merely read runWorkDir.
    ensureRunDirectory();
    const QVector<QPair<int, int>> blocks = divaBlocks(windows->size(), maxThreadCount);
    // One slot per window, sized up front. Each thread writes the slots of its own block, so the
    // vector needs no lock as long as it is not resized.
    std::vector<QString> failedKinds(size_t(windows->size()));
    std::vector<std::unique_ptr<RDivaRunThread>> workers;
    // Leaves out the last block, which the calling thread grids itself instead of waiting idle.
    for (int b = 0; b + 1 < blocks.size(); ++b) {
        workers.push_back(
            std::make_unique<RDivaRunThread>(this, windows, blocks[b].first, blocks[b].second, &failedKinds));
        workers.back()->start(QThread::InheritPriority);
    }
    gridBlock(windows, blocks.last().first, blocks.last().second, failedKinds);
    // Deleting a worker waits for it.
    workers.clear();
    showMeshFailures(failedKinds);
}

void RDivaManager::runDiva(QList<RDataWindow*>* windows, int first, int count)
{
    if (!windows)
        return;
    ensureRunDirectory();
    // Sized for the whole list although only part is gridded, since slots are addressed by window
    // index.
    std::vector<QString> failedKinds(size_t(windows->size()));
    gridBlock(windows, first, count, failedKinds);
    showMeshFailures(failedKinds);
}

bool RDivaManager::runDiva(RDataWindow* window, const QString& tag)
{
    ensureRunDirectory();
    std::vector<QString> failedKinds(1);
    const bool done = gridWindow(window, tag, failedKinds[0]);
    showMeshFailures(failedKinds);
    return done;
}

void RDivaManager::gridBlock(QList<RDataWindow*>* windows, int first, int count, std::vector<QString>& failedKinds)
{
    // Clips the range to the list: first -2 and count 5 give end 3, so windows 0 to 2 are gridded.
    const int end = std::min(first + count, int(windows->size()));
    // The list index doubles as the directory tag, which keeps workers of one call out of each
    // other's files.
    for (int i = std::max(first, 0); i < end; ++i)
        gridWindow(windows->at(i), QString::number(i), failedKinds[size_t(i)]);
}

void RDivaManager::showMeshFailures(const std::vector<QString>& failedKinds)
{
    // Message boxes belong to the application's main thread; a call from another thread, or
    // without an application, reports nothing.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    QStringList shown;
    for (const QString& kind : failedKinds) {
        // Several windows failing for the same kind of domain lead to one message.
        if (kind.isEmpty() || shown.contains(kind))
            continue;
        shown << kind;
        messageBox(mainWindow, QStringLiteral("DIVA Gridding"), QStringLiteral("DIVA mesh generation failed!"),
                   QStringLiteral("Try choosing '(none)' under Domain Selection > %1 on the\nDIVA Settings page of "
                                  "the data window's Properties dialog.")
                       .arg(kind),
                   RMainWindowServices::Warning);
    }
}

// Runs one window through both programs and returns true only with a complete new field. Until the
// final loop the field is only read, so an earlier failure leaves its estimates alone and the
// estimation step pending.
bool RDivaManager::gridWindow(RDataWindow* window, const QString& tag, QString& failedDomainKind)
{
    failedDomainKind.clear();
    // The tag becomes a directory name, hence the same test as for user-given file names.
    if (!available || runWorkDir.isEmpty() || !window || window->field.pointCount <= 0 || !isPlainFileName(tag))
        return false;
    RField& field = window->field;
    RunGeometry g;
    if (!g.setup(field))
        return false;

    // Files left by an earlier run under this tag are cleared, or an old result could be taken for
    // that of a run which wrote none.
    const QString dir = runWorkDir + tag + QLatin1Char('/');
    if (QFileInfo(dir).isDir())
        deleteOldFiles(dir + QStringLiteral("*.*"), -1);
    else if (!QDir().mkpath(dir))
        return false;

    double windowSnr, bathymetryValue;
    int nonNegative, sectionPolygon;
    QString bathymetryFile;
    window->divaProperties(windowSnr, nonNegative, bathymetryFile, bathymetryValue, sectionPolygon);
    double zLo = 0, zHi = 0;
    // A thousandth of the upper Z limit, added before taking logarithms so that zeros stay usable:
    // an upper limit of 40 gives 0.04.
    const double offset = window->userFullRange(RProjector::Z, zLo, zHi, false) ? 0.001 * std::fabs(zHi) : 0.0;
    // A signal-to-noise ratio of 40 gives a weight of about 15.9, the same for every data point of
    // the window.
    const double weight = weightPerSnr * windowSnr;

    // A hundredth of the larger side but at least 2, capped by a hundredth of both sides together,
    // and finally not below 0.4. Sides of 300 and 100 give 3; sides of 10 and 5 are capped to 0.15
    // and raised to 0.4.
    const double meshSize
        = std::max(0.4, std::min(std::max({2.0, g.wx / 100, g.wy / 100}), (g.wx + g.wy) / 100));
    if (!writeText(dir + QStringLiteral("meshgen.prm"), QString::asprintf("0\n%g\n2.0\n5\n", meshSize)))
        return false;
    // The origin lies one step before the first node, which puts that node at 1e-6. Steps a
    // millionth short of the true spacing keep the last node from overrunning the far edge.
    if (!writeText(dir + QStringLiteral("fort.13"),
                   QString::asprintf("%g\n%g\n%g\n%g\n%d\n%d\n-1.e10\n", 1e-6 - 0.999999 * g.dx,
                                     1e-6 - 0.999999 * g.dy, 0.999999 * g.dx, 0.999999 * g.dy, g.nx, g.ny)))
        return false;

    // The domain outline: the sea part of the window, traced from a raster mask when one applies.
    const bool hasZ = window->isValid(RProjector::Z);
    const bool section = window->isSectionWindow() && hasZ;
    const bool map = RDataWindow::isLogicalMap(window->scope, window->xVar.id, window->yVar.id, window->collection)
        && hasZ;
    DomainMask mask;
    bool masked = false;
    if ((section || map) && mask.setup(window)) {
        // The bed polygon comes first where it applies. The elevation file is a second choice for
        // maps, unless the window's setting contains (none).
        if (sectionPolygon && section)
            masked = sectionMask(window, mask);
        if (!masked && map && !bathymetryFile.contains(QLatin1String("(none)"))) {
            // Filled in before the name test, because an empty window setting stands for the
            // program-wide file and would otherwise be refused.
            bathymetryFile = windowBathymetryFile(bathymetryFile);
            if (isPlainFileName(bathymetryFile))
                masked = elevationMask(window, userDir + QStringLiteral("bathymetry/") + bathymetryFile,
                                       surfaceDepth(window, bathymetryValue), mask);
        }
    }
    QString outline;
    int polygonCount = 0;
    if (masked) {
        RContour contour(mask.x.data(), mask.mx + 2, mask.y.data(), mask.my + 2, mask.cells.data(),
                         RContourSpec(maskLevel, maskLineColor));
        contour.removeShortPolygons(minOutlinePoints);
        std::unique_ptr<RGobFile> gob = RGObject::openGobForWrite(dir + QStringLiteral("domain.gob"), true);
        if (!gob)
            return false;
        contour.saveAsGObjPolygon(gob->stream(), nullptr, nullptr);
        if (!gob->close())
            return false;
        for (const RSegmentedPolygon* polygon : contour.polygons()) {
            // The traced polygons are closed by repeating the first point, which is not written: a
            // square of 5 points is listed with 4, like the plain rectangle below.
            const int n = int(polygon->points.size()) - 1;
            if (n < 1)
                continue;
            ++polygonCount;
            outline += QString::asprintf("%d\n", n);
            for (int k = 0; k < n; ++k) {
                const QPointF& p = polygon->points[k];
                // Two mappings in a row: window coordinates to the field's scaled ones, then to
                // the dimensionless ones that data and grid also use.
                const double xs = transformCoord(p.x(), field.nx, field.xNodes, field.xNodesT, field.xScale,
                                                 field.xScaleRef);
                const double ys = transformCoord(p.y(), field.ny, field.yNodes, field.yNodesT, field.yScale,
                                                 field.yScaleRef);
                outline += QString::asprintf("%g %g\n", g.x(xs), g.y(ys));
            }
        }
    }
    // Without a mask, or when no outline survived the removal of short ones, the domain is the
    // full rectangle. The polygon count goes in front, as it is known only now.
    if (polygonCount > 0)
        outline = QString::asprintf("%d\n", polygonCount) + outline;
    else
        outline = QString::asprintf("%d\n4\n0 0\n%g 0\n%g %g\n0 %g\n", 1, g.wx, g.wx, g.wy, g.wy);
    if (!writeText(dir + QStringLiteral("domain.checked"), outline))
        return false;

    // Four consecutive doubles per accepted point: x, y, value and weight, written as raw binary.
    std::vector<double> records;
    records.reserve(size_t(field.pointCount) * 4);
    for (int i = 0; i < field.pointCount; ++i) {
        double z = field.zData[i];
        if (!field.valid[i] || z == QEL::missDOUBLE || (nonNegative && z < 0))
            continue;
        // With offset 0.04 a value of 0 becomes about -1.398. Should the offset be 0 as well, the
        // infinite logarithm is dropped by the next test.
        if (nonNegative)
            z = std::log10(offset + z);
        if (!std::isfinite(z))
            continue;
        records.push_back(g.x(field.xt[i]));
        records.push_back(g.y(field.yt[i]));
        records.push_back(z);
        records.push_back(weight);
    }
    if (records.empty())
        return false;
    if (!writeBytes(dir + QStringLiteral("fort.20"), reinterpret_cast<const char*>(records.data()),
                    qint64(records.size() * sizeof(double))))
        return false;

    if (spawnQuietProcess(meshProgram, QStringList(), "0", dir + QStringLiteral("generopt.log"), dir) != 0)
        return false;
    // This file comes from the mesh generator, so its absence means that no mesh was made. The
    // domain is named as the cause only if a mask shaped it, because only then can the user switch
    // it off.
    QFile meshInfo(dir + QStringLiteral("fort.23"));
    if (!meshInfo.open(QIODevice::ReadOnly)) {
        if (masked)
            failedDomainKind = section ? QStringLiteral("Section") : QStringLiteral("Map > File");
        return false;
    }
    int topology[3];
    // All three numbers are required, since the solver script below repeats them as its topology.
    if (std::sscanf(meshInfo.readAll().constData(), "%d\n%d\n%d", &topology[0], &topology[1], &topology[2]) != 3)
        return false;
    meshInfo.close();

    const QString script = QString::asprintf("thread %d\n", std::max(1, idealThreadCount()))
        + QStringLiteral("coord 1\n0\nmathpr 1\n2\n0\n2\ntopolo 1\n")
        + QString::asprintf("%d\n%d\n%d\ndatapr 1\n1\n", topology[0], topology[1], topology[2])
        + QStringLiteral("solver 1\n0\nstores 1\n3\nesterr 1\n11\nstopex\n");
    // All inputs must be in place before the solver starts, as it is given nothing but the
    // directory to find them in.
    if (!writeText(dir + QStringLiteral("fort.10"), script)
        || !writeText(dir + QStringLiteral("fort.12"), QString::asprintf("%g\n%g\n", 0.001, 0.0010119288512538814))
        || !writeText(dir + QStringLiteral("fort.15"), QStringLiteral("1\n")))
        return false;
    if (spawnQuietProcess(divaProgram, QStringList(), "0 0", dir + QStringLiteral("diva.log"), dir) != 0)
        return false;

    // Both results whole or nothing: a short file must not leave a half-replaced field.
    const qint64 nodes = qint64(g.nx) * g.ny;
    const std::vector<double> estimates = readDoubles(dir + QStringLiteral("fort.83"), nodes);
    const std::vector<double> errors = readDoubles(dir + QStringLiteral("fort.86"), nodes);
    // The grid has at least 4 nodes, so an empty vector can only mean a file that is missing,
    // unreadable or of the wrong size.
    if (estimates.empty() || errors.empty())
        return false;
    for (size_t k = 0; k < size_t(nodes); ++k) {
        const double v = estimates[k];
        // Undoes the logarithm and the offset: -1.398 returns to 0.04 - 0.04 = 0. Missing nodes
        // pass through unchanged, since raising 10 to the missing value would turn them into
        // ordinary numbers.
        field.estimate[k] = nonNegative && v != QEL::missDOUBLE ? std::pow(10.0, v) - offset : v;
        field.normDist[k] = errors[k] == QEL::missDOUBLE ? float(missingNormDist) : float(errors[k] * poormanErrorFactor);
    }
    field.estimated = true;
    // Marked done last, so that a failed run is still pending and can be tried again.
    window->setDone(RDataWindow::FieldEstimation);
    return true;
}
