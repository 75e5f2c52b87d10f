#pragma once

#include <vector>

// A time series with one northern- and one southern-hemisphere value per time,
// read from a text table; values between rows come from a local linear fit in
// time, blended between the hemispheres by latitude.
class RNSHistory
{
public:
    RNSHistory() = default;
    explicit RNSHistory(const char* path);

    // Replaces the table by the file's rows; the number of rows read, 0 when the file cannot be opened.
    int load(const char* path);
    // True when the table is not empty and t lies between its first and last time.
    bool isValidTime(double t) const;
    // The value at time t and latitude (degrees), or -1e10 outside the table or the globe.
    double value(double t, double latitude) const;

    int rowCount() const { return int(times.size()); }

private:
    std::vector<double> times;
    std::vector<double> north;
    std::vector<double> south;
};
