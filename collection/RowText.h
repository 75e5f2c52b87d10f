#pragma once

#include "collection/PStation.h"
#include "collection/QELStation.h"
#include "util/Formatting.h"

#include <QString>

#include <charconv>
#include <cmath>

// The rows of a table of a million lines for the clipboard: numbers and dates are written into a
// character buffer and appended in blocks, instead of being made as strings one by one. Every text
// stays what the string functions give; values outside the plain forms below are handed to them.
class RowText
{
public:
    explicit RowText(QString& text) : text(text) { }

    void put(char c)
    {
        room(1);
        *end++ = c;
    }
    void put(QChar c)
    {
        if (c.unicode() < 128) {
            put(char(c.unicode()));
        } else {
            flush();
            text += c;
        }
    }
    // As QString::number(value, 'g', 6).
    void putNumber(double value) { putNumber(value, 6); }
    // As QString::number(value, 'g', digits), digits 1 to 15.
    void putNumber(double value, int digits)
    {
        if (digits == 6) {
            room(16);
            const int n = shortGeneralNumber(end, value);
            if (n >= 0) {
                end += n;
                return;
            }
        }
        if (std::isfinite(value) && digits >= 1 && digits <= 15 && !halfway(value, digits)) {
            room(32);
            end = std::to_chars(end, buffer + sizeof buffer, value, std::chars_format::general, digits).ptr;
            return;
        }
        flush();
        text += QString::number(value, 'g', digits);
    }
    // As QString::number(value, 'f', decimals).
    void putFixed(double value, int decimals)
    {
        if (std::isfinite(value) && std::fabs(value) < 1e15 && decimals >= 0 && decimals <= 15
            && !fixedHalfway(value, decimals)) {
            room(40);
            end = std::to_chars(end, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
            return;
        }
        flush();
        text += QString::number(value, 'f', decimals);
    }
    void putInteger(int value)
    {
        room(12);
        end = std::to_chars(end, buffer + sizeof buffer, value).ptr;
    }
    // The station's date and time as QELStation::metaStringIsoDateTime gives them.
    void putIsoDateTime(const QELStation& station)
    {
        const PStation* meta = station.implementation();
        const double year = meta->metaValue(QELVariable::YEARID);
        if (year == QEL::missDOUBLE || !(year >= 0 && year < 10000)) {
            // No year gives no date; other years are padded the string functions' way.
            flush();
            text += station.metaStringIsoDateTime();
            return;
        }
        const double month = meta->metaValue(QELVariable::MONTHID);
        const double day = meta->metaValue(QELVariable::DAYID);
        const double hour = meta->metaValue(QELVariable::HOURID);
        const double minute = meta->metaValue(QELVariable::MINUTEID);
        const double seconds = meta->metaValue(QELVariable::SECONDID);
        room(24);
        const int y = static_cast<int>(std::trunc(year));
        putTwo(y / 100);
        putTwo(y % 100);
        if (month >= 1.0 && month <= 12.0) {
            put('-');
            putTwo(int(std::trunc(month)));
            if (day >= 1.0 && day <= 31.0) {
                put('-');
                putTwo(int(std::trunc(day)));
            }
        }
        if (hour >= 0.0 && hour < 24.0) {
            put('T');
            putTwo(int(std::trunc(hour)));
            if (minute >= 0.0 && minute < 60.0) {
                put(':');
                putTwo(int(std::trunc(minute)));
                if (seconds >= 0.0 && seconds < 60.0) {
                    put(':');
                    putTwo(int(std::trunc(seconds)));
                }
            }
        }
    }
    void putString(const QString& s)
    {
        flush();
        text += s;
    }
    // Rows of numbers alone gather in the buffer while a row's worth of room remains.
    void endRow()
    {
        put('\n');
        if (buffer + sizeof buffer - end < 96)
            flush();
    }
    void flush()
    {
        if (end != buffer)
            text.append(QLatin1String(buffer, int(end - buffer)));
        end = buffer;
    }

private:
    // Whether the value lies outside 1e-4 .. 1e6 or exactly halfway between two values of that many
    // significant digits: rounding such a half differs between the two formatters (to even against
    // away from zero), and the plain forms are the bulk anyway.
    static bool halfway(double value, int digits)
    {
        static const double powers[] = {1e-4, 1e-3, 1e-2, 1e-1, 1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
        static const double scales[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
        const double magnitude = std::fabs(value);
        if (!(magnitude >= powers[0] && magnitude < powers[10]))
            return true;
        int e = 0;
        while (magnitude >= powers[e + 1])
            ++e;
        // All the digits before the point; the product is exact only when no bit was lost.
        const double scale = scales[digits + 3 - e];
        const double scaled = magnitude * scale;
        return std::fma(magnitude, scale, -scaled) == 0 && scaled - std::floor(scaled) == 0.5;
    }

    // The same for fixed notation with decimals after the point.
    static bool fixedHalfway(double value, int decimals)
    {
        static const double scales[] = {1,   1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double magnitude = std::fabs(value);
        const double scaled = magnitude * scales[decimals];
        return std::fma(magnitude, scales[decimals], -scaled) == 0 && scaled - std::floor(scaled) == 0.5;
    }

    void room(int n)
    {
        if (buffer + sizeof buffer - end < n)
            flush();
    }

    void putTwo(int v)
    {
        put(char('0' + v / 10));
        put(char('0' + v % 10));
    }

    QString& text;
    // Above the room a row's numbers and date take.
    char buffer[512];
    char* end = buffer;
};
