#include "datawindows/RDataWindow.h"

#include "util/host/RMainWindowServices.h"
#include "collection/RowText.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "dialogs/settings/DlgWindowDataCopy.h"
#include "maps/RMapWindow.h"
#include "util/ColumnSeparators.h"
#include "util/QEL.h"
#include "util/RProgress.h"
#include "views/RView.h"

#include <QClipboard>
#include <QGuiApplication>

#include <vector>

namespace {


} // namespace

int RDataWindow::clipboardCopy()
{
    const bool hasZ = isValid(RProjector::Z);
    const int mode = griddingMode();
    const bool gridding = mode >= 0 && hasZ;
    const bool linear = !projector || projector->isLinearProjection();
    int source = 0;
    int coordinates = 0;
    int separator = 0;
    bool labels = true;
    bool metadata = false;
    bool missingZ = true;
    DlgWindowDataCopy dialog(nullptr, &source, &coordinates, &separator, &labels, &metadata, &missingZ, gridding,
                             linear);
    if (dialog.exec() != QDialog::Accepted)
        return 0;

    if (!gridding)
        source = 0;
    if (linear)
        coordinates = 0;
    separator = std::min(4, std::max(0, separator));
    const QChar sep = QChar::fromLatin1(csciSS[separator].separator);
    const int dX = decimalCount(RProjector::X) + 3;
    const int dY = decimalCount(RProjector::Y) + 3;
    const int dZ = decimalCount(RProjector::Z) + 3;
    const bool fromGrid = source == 1 && field.estimate && field.xNodes && field.yNodes;
    const bool misfits = source == 0 && hasZ && (mode == WeightedAverageGridding || mode == DivaGridding);
    const bool unprojected = coordinates == 0 && !linear;
    if (source == 1)
        metadata = false;
    if (!hasZ)
        missingZ = true;
    RMapWindow* map = view ? view->mapWin : nullptr;
    RStation* station = collection ? collection->station() : nullptr;
    if (!map || !station)
        metadata = false;

    const int n = fromGrid ? field.nx * field.ny : (source == 0 ? field.pointCount : 0);
    QString text;
    text.reserve((n + 1) * (metadata ? 90 : 30));
    if (labels) {
        text += field.xLabel + sep + field.yLabel;
        if (hasZ)
            text += sep + field.zLabel;
        if (misfits)
            text += sep + QStringLiteral("Estimated-Measured ") + field.zLabel;
        if (metadata)
            for (const char* label : {"Sample ID:SHORT", "Cruise", "Station", "Type", "yyyy-mm-ddThh:mm:ss.sss",
                                      "Longitude [degrees East]", "Latitude [degrees North]"})
                text += sep + QLatin1String(label);
        text += QLatin1Char('\n');
    }

    RowText row(text);
    const auto putXY = [&](double x, double y) {
        if (unprojected && x != QEL::missDOUBLE && y != QEL::missDOUBLE)
            projector->unproject(x, y);
        row.putFixed(x, dX);
        row.put(sep);
        row.putFixed(y, dY);
    };
    if (fromGrid) {
        int level = 0;
        if (progress && n > 20000)
            level = progress->pushLevel(RProgress::CopyingToClipboard, n / 10000, 1.0);
        int rows = 0;
        for (int j = 0; j < field.ny; ++j)
            for (int i = 0; i < field.nx; ++i) {
                if (level > 0 && ++rows % 10000 == 0)
                    progress->increment(false);
                const double z = field.estimate[i + field.nx * j];
                if (z == QEL::missDOUBLE && !missingZ)
                    continue;
                putXY(field.xNodes[i], field.yNodes[j]);
                row.put(sep);
                row.putFixed(z, dZ);
                row.endRow();
            }
        if (level > 0)
            progress->deleteLevel(level);
    } else if (n > 0) {
        std::vector<double> estimates;
        if (misfits) {
            const int level = progress ? progress->pushLevel(RProgress::CopyingToClipboard, 2, 1.0) : 0;
            estimates.resize(size_t(n), QEL::missDOUBLE);
            for (int i = 0; i < n; ++i)
                estimates[size_t(i)] = field.valueAt(field.xData[i], field.yData[i], nullptr, nullptr);
            if (level > 0)
                progress->deleteLevel(level);
        }
        int level = 0;
        if (progress && n > 10000)
            level = progress->pushLevel(RProgress::CopyingToClipboard, n / 10000, 1.0);
        int lastStation = -1;
        // The station's metadata columns, made once per station: a row appends them in one piece.
        QString stationColumns;
        for (int i = 0; i < n; ++i) {
            if (level > 0 && (i + 1) % 10000 == 0)
                progress->increment(false);
            const double z = hasZ && field.zData ? field.zData[i] : QEL::missDOUBLE;
            if (hasZ && z == QEL::missDOUBLE && !missingZ)
                continue;
            putXY(field.xData[i], field.yData[i]);
            if (hasZ) {
                row.put(sep);
                row.putFixed(z, dZ);
            }
            if (misfits) {
                const double e = estimates[size_t(i)];
                row.put(sep);
                row.putFixed(e != QEL::missDOUBLE && z != QEL::missDOUBLE ? e - z : QEL::missDOUBLE, dZ);
            }
            if (metadata) {
                const int valID = dataPointSet.valID(i);
                const int id = valID >= 0 && valID < map->validStations.size() ? map->validStations.stationId(valID)
                                                                                 : -1;
                // Samples of one station come in a run: its meta data are read once.
                if (id != lastStation) {
                    lastStation = id;
                    const bool read = id >= 0 && station->readMetaData(id) == QEL::NoErr;
                    const QString texts[] = {
                        read ? station->metaStringValue(static_cast<int>(QELVariable::CRUISEID)) : QString(),
                        read ? station->metaStringValue(static_cast<int>(QELVariable::STATIONID)) : QString(),
                        read ? station->metaStringStationType() : QString(),
                        read ? station->metaStringIsoDateTime() : QString(),
                        read ? station->metaStringValue(static_cast<int>(QELVariable::LONGITUDEID)) : QString(),
                        read ? station->metaStringValue(static_cast<int>(QELVariable::LATITUDEID)) : QString()};
                    stationColumns.clear();
                    for (const QString& t : texts)
                        stationColumns += sep + t;
                }
                row.put(sep);
                row.putInteger(i < dataPointSet.sampleIndex.size() ? dataPointSet.sampleIndex[i] + 1 : 0);
                row.putString(stationColumns);
            }
            row.endRow();
        }
        if (level > 0)
            progress->deleteLevel(level);
        // The shared work station was overwritten.
        RMainWindowServices* window = view && view->mainWindow ? view->mainWindow : RMainWindowServices::installed();
        if (metadata && window)
            window->reloadCurrent();
    }
    row.flush();

    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    return text.length();
}
