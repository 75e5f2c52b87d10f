#pragma once

#include "maps/QELMapDomain.h"

#include <QList>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <vector>

class DlgNcEmulation;
class QFrame;
class QLabel;
class QListWidget;
class QPainter;
class QPixmap;
class QPushButton;
class RCollection;
class RGeographicMap;
class RImporter;
class RNetCdfFileReader;
class RPixmapWidget;
class RWindow;

// The wizard's last step: the number of stations, the dimensions in use with their index
// subsets, and the station positions on a small map. Subsetting a dimension or zooming into
// the map reduces the stations; "Full Domain" undoes the zoom.
class DlgNcePage4 : public QWidget
{
    Q_OBJECT

public:
    explicit DlgNcePage4(DlgNcEmulation* wizard);
    ~DlgNcePage4() override;

    // With reset, the longitude and latitude increments anew and the station indexing; then the
    // count, the list and the preview.
    void updateControls(bool reset);
    // Draws the buffered positions with dots of the size and empties the buffers.
    void drawPoints(int& count, double size);

public slots:
    void lbDimension();
    void processSubset();
    void processZoom();
    void zoomFinish(RWindow* pWin, QRectF rect);
    void processFullDomain();

public:
    struct Form
    {
        QLabel* heading = nullptr;
        QLabel* information = nullptr;
        QLabel* listCaption = nullptr;
        QListWidget* dimensionList = nullptr;
        QPushButton* subsetButton = nullptr;
        QFrame* mapFrame = nullptr;
        RPixmapWidget* pictureWidget = nullptr;
        QPushButton* zoomButton = nullptr;
        QPushButton* fullDomainButton = nullptr;
    };
    Form form;
    // Per row, the dimension shown there.
    QList<int> rowDimensions;
    int lonVar = -1;
    int latVar = -1;
    int lonDim = -1;
    int latDim = -1;
    bool mapAvailable = false;
    QELMapDomain fullDomain;
    std::unique_ptr<RGeographicMap> map;
    std::unique_ptr<RWindow> window;
    // The positions drawn by the last preview.
    int drawnDots = 0;

private:
    void buildForm();
    void drawPreview(int stations);
    void lockButtons(bool locked);
    // Buffers one position when it is not missing, drawing a full batch.
    void addPosition(int& count, double size);
    void addPosition(int& count, double size, double lon, double lat);

    DlgNcEmulation* wizard;
    RCollection* collection;
    RImporter* importer;
    RNetCdfFileReader* reader;
    QPixmap* picture = nullptr;
    std::unique_ptr<QPainter> painter;
    std::vector<double> lonBuffer;
    std::vector<double> latBuffer;
};
