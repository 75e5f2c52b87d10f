#pragma once

class RGeographicMap;
class RProjector;

// A rectangle on the page in which user coordinates are drawn. Projected coordinates map to canvas
// pixels per axis as pixel = (projected - domain minimum) * pixels per unit + plot pixel origin
// (left, bottom); y pixels per unit is negative because pixels grow downwards.
class RWindow
{
public:
    // A window without projector and with a unit transformation.
    explicit RWindow(RWindow* parent);
    RWindow(const RWindow&) = delete;
    RWindow& operator=(const RWindow&) = delete;
    // Deletes its own projector; a borrowed geographic map is not touched, so the map may go first.
    ~RWindow();

    // Makes the map the window's projector (borrowed) and takes its domain as the projected domain.
    void setGeographicMap(RGeographicMap* map);
    void userDomain(double& xMin, double& xMax, double& yMin, double& yMax) const;
    // The inverse of the pixel transformation.
    void projectedFromPixel(double px, double py, double& x, double& y) const;

    RWindow* parent = nullptr;
    // Borrowed unless the window made it itself.
    RProjector* projector = nullptr;
    // Projected domain of the plot area.
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;
    // Plot area in pixels.
    int left = 0;
    int right = 0;
    int bottom = 0;
    int top = 0;
    double xPixelsPerUnit = 1;
    double yPixelsPerUnit = -1;

private:
    void releaseProjector();

    // Ownership is recorded, not asked of the projector: a borrowed map may already be gone.
    bool ownsProjector = false;
};
