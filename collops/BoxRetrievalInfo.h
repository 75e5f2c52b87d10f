#pragma once

// The box and the results of one box retrieval. Longitudes and latitudes in degrees, the
// vertical coordinate in the vertical variable's units; widths are full widths.
struct BoxRetrievalInfo
{
    // The box of a box definition line: centre longitude, latitude and vertical, then their widths.
    static BoxRetrievalInfo ofBox(const double* box, int valueVar, int verticalVar)
    {
        BoxRetrievalInfo info;
        info.valueVarId = valueVar;
        info.verticalVarId = verticalVar;
        info.centreLongitude = box[0];
        info.centreLatitude = box[1];
        info.centreVertical = box[2];
        info.widthLongitude = box[3];
        info.widthLatitude = box[4];
        info.widthVertical = box[5];
        return info;
    }

    int valueVarId = -1;
    int verticalVarId = -1;
    // Outputs: samples in the final means and samples rejected as high outliers.
    int usedCount = 0;
    int rejectedCount = 0;
    double centreLongitude = 0;
    double centreLatitude = 0;
    double centreVertical = 0;
    double widthLongitude = 0;
    double widthLatitude = 0;
    double widthVertical = 0;
    // Outputs: weighted means (-1e10 without samples) and the standard deviation of the used
    // values (1e10 when it cannot be had).
    double meanLongitude = 0;
    double meanLatitude = 0;
    double meanVertical = 0;
    double meanValue = 0;
    double standardDeviation = 0;
};
