#include "util/Formatting.h"

#include "util/QEL.h"

#include <QTime>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const QChar perMille(0x2030);

// Unicode of the symbol font's characters 1..127; 0 keeps the character.
const char16_t symbolTable[128]
    = {0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
       0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
       0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0x2030, 0,
       0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
       0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0,
       0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C,
       0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03DB, 0x03A9, 0x039E, 0x03A8, 0x0396,
       0,      0,      0,      0,      0,      0,      0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03D5, 0x03B3,
       0x03B7, 0x03B9, 0x03C6, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4,
       0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0,      0,      0,      0,      0};

bool isPrintable(char c)
{
    return c >= 33 && c <= 126;
}

} // namespace

QChar toQChar(QChar c, int font)
{
    const ushort u = c.unicode();
    if (font != 1 || u < 1 || u > 127 || symbolTable[u] == 0)
        return c;
    return QChar(static_cast<ushort>(symbolTable[u]));
}

QString toQString(const QString& text)
{
    QString result;
    result.reserve(text.size());
    const int n = text.size();
    int font = 0;
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&') && i + 1 < n && text.at(i + 1) == QLatin1Char('#')) {
            const int end = text.indexOf(QLatin1Char(';'), i + 2);
            if (end >= 0) {
                const QString code = text.mid(i + 2, end - i - 2);
                bool ok = false;
                const ushort u
                    = code.startsWith(QLatin1Char('x')) ? code.mid(1).toUShort(&ok, 16) : code.toUShort(&ok, 10);
                if (ok)
                    result.append(QChar(u));
                i = end + 1;
                continue;
            }
        }
        if (c == QLatin1Char('~') && i + 1 < n) {
            const QChar code = text.at(i + 1);
            if (code == QLatin1Char('#') || code == QLatin1Char('$') || code == QLatin1Char('%')) {
                if (code == QLatin1Char('#'))
                    font = 0;
                else if (code == QLatin1Char('$'))
                    font = 1;
                else
                    result.append(perMille);
                i += 2;
                continue;
            }
            if (code == QLatin1Char('^') || code == QLatin1Char('_')) {
                if (i + 2 < n)
                    result.append(toQChar(text.at(i + 2), font));
                i += 3;
                continue;
            }
        }
        result.append(toQChar(c, font));
        ++i;
    }
    return result;
}

QString plainUnitsText(const QString& units)
{
    if (!units.contains(QLatin1Char('~')) && !units.contains(QLatin1String("&#")))
        return units;
    QString result;
    result.reserve(units.size());
    bool symbol = false;
    auto append = [&](QChar c) {
        if (symbol && c == QLatin1Char('m'))
            result.append(QLatin1Char('u'));
        else if (symbol && c == QLatin1Char('W'))
            result.append(QLatin1String("ohm"));
        else
            result.append(toQChar(c, symbol ? 1 : 0));
    };
    const int n = units.size();
    int i = 0;
    while (i < n) {
        const QChar c = units.at(i);
        if (c == QLatin1Char('&') && i + 1 < n && units.at(i + 1) == QLatin1Char('#')) {
            const int end = units.indexOf(QLatin1Char(';'), i + 2);
            if (end >= 0) {
                const QString code = units.mid(i + 2, end - i - 2);
                bool ok = false;
                const uint u = code.startsWith(QLatin1Char('x')) ? code.mid(1).toUInt(&ok, 16) : code.toUInt(&ok, 10);
                if (ok && u > 0 && u < 0x110000)
                    result.append(QString::fromUcs4(&u, 1));
                i = end + 1;
                continue;
            }
        }
        if (c == QLatin1Char('~') && i + 1 < n) {
            const QChar code = units.at(i + 1);
            if (code == QLatin1Char('#') || code == QLatin1Char('$')) {
                symbol = code == QLatin1Char('$');
                i += 2;
                continue;
            }
            if (code == QLatin1Char('%')) {
                result.append(QLatin1String("1e-3"));
                i += 2;
                continue;
            }
            if (code == QLatin1Char('^') || code == QLatin1Char('_')) {
                if (i + 2 < n)
                    append(units.at(i + 2));
                i += 3;
                continue;
            }
        }
        append(c);
        ++i;
    }
    return result;
}

bool cleanString(QString& text)
{
    if (!text.contains(QLatin1Char('~')))
        return false;
    QString result;
    result.reserve(text.size());
    const int n = text.size();
    bool symbolFont = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('~') && i + 1 < n) {
            const QChar code = text.at(++i);
            if (code == QLatin1Char('#'))
                symbolFont = false;
            else if (code == QLatin1Char('$'))
                symbolFont = true;
            else if (code == QLatin1Char('%'))
                result.append(QLatin1String("%0"));
            continue;
        }
        // The symbol font's m is the micro sign of units such as umol.
        result.append(symbolFont && c == QLatin1Char('m') ? QChar(QLatin1Char('u')) : c);
    }
    text = result;
    return true;
}

QString toSubOrSuperscript(const QString& text, const QString& marker)
{
    QString plain = text;
    plain.remove(QLatin1String("~^")).remove(QLatin1String("~_"));
    QString result;
    const int n = plain.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = plain.at(i);
        if (c == QLatin1Char('~')) {
            result.append(c);
            if (i + 1 < n)
                result.append(plain.at(++i));
            continue;
        }
        result.append(marker).append(c);
    }
    return result;
}

QString powerTenLabel(int exponent)
{
    QString result = QStringLiteral("10");
    for (const QChar c : QString::number(exponent))
        result.append(QLatin1String("~^")).append(c);
    return result;
}

QString powerTenLabel(const QString& number)
{
    int pos = number.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (pos < 0)
        return number;
    bool ok = false;
    const int exponent = number.mid(pos + 1).toInt(&ok, 10);
    if (!ok)
        return number;
    return number.left(pos) + QChar(0x00B7) + powerTenLabel(exponent);
}

bool chopTrailingZeros(QString& text)
{
    const int point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return false;
    int end = text.size();
    while (end > point && text.at(end - 1) == QLatin1Char('0'))
        --end;
    if (end == text.size())
        return false;
    text.truncate(end);
    return true;
}

namespace {
// Whole within 1e-8; a magnitude too small for the fixed form is never taken for 0.
bool isWhole(double magnitude)
{
    return (magnitude == 0 || magnitude >= 1e-5) && magnitude - std::floor(magnitude) < 1e-8;
}
} // namespace

int formattedNumber(char* buffer, int size, double value, int decimals, bool dropZeros)
{
    if (size < 1)
        return -1;
    buffer[0] = '\0';
    if (value == QEL::missDOUBLE)
        return 0;
    // Qt's own reading of a negative precision is left to the text form.
    if (decimals < 0)
        return -1;
    const double magnitude = std::fabs(value);
    const int count = dropZeros && isWhole(magnitude) ? 0 : decimals;
    int n = 0;
    // The text form rounds an exact half away from zero where printf rounds it to even: a value
    // exactly halfway at the last digit is moved off the half, away from zero. Zero has no sign.
    double v = value == 0 ? 0.0 : value;
    const bool general = value != 0 && count > 0 && (magnitude < 1e-5 || magnitude > 1e6);
    int place = count;
    if (general) {
        int exponent = int(std::floor(std::log10(magnitude)));
        if (std::pow(10.0, exponent) > magnitude)
            --exponent;
        else if (std::pow(10.0, exponent + 1) <= magnitude)
            ++exponent;
        place = count + 2 - exponent;
    }
    if (v != 0 && place >= -22 && place <= 22) {
        const double scale = std::pow(10.0, std::abs(place));
        const double scaled = place >= 0 ? v * scale : v / scale;
        const bool exact = place >= 0 ? std::fma(v, scale, -scaled) == 0.0 : std::fma(scaled, scale, -v) == 0.0;
        if (exact && std::fabs(scaled) < 9e15 && std::fabs(scaled - std::trunc(scaled)) == 0.5)
            v = std::nextafter(v, v > 0 ? HUGE_VAL : -HUGE_VAL);
    }
    if (general)
        n = std::snprintf(buffer, size_t(size), "%.*g", count + 3, v);
    else
        n = std::snprintf(buffer, size_t(size), "%.*f", count, v);
    if (n < 0 || n >= size) {
        buffer[0] = '\0';
        return -1;
    }
    if (!dropZeros)
        return n;
    const char* point = static_cast<const char*>(std::memchr(buffer, '.', size_t(n)));
    if (!point)
        return n;
    // The zeros of the fraction go, the point stays, an exponent is kept as it is.
    const char* exponent = static_cast<const char*>(std::memchr(point, 'e', size_t(buffer + n - point)));
    const int end = int((exponent ? exponent : buffer + n) - buffer);
    int cut = end;
    while (buffer + cut - 1 > point && buffer[cut - 1] == '0')
        --cut;
    if (cut == end)
        return n;
    std::memmove(buffer + cut, buffer + end, size_t(n - end + 1));
    return n - (end - cut);
}

int shortGeneralNumber(char* buffer, double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-4 && magnitude < 1e6))
        return -1;
    // The decimal exponent from the binary one (log10 of 2 is about 78913 / 2^18), one below at most, then
    // set right by one comparison; the scale that brings the magnitude to six digits before the point is exact.
    static const double powers[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    static const double scales[] = {1e10, 1e9, 1e8, 1e7, 1e6, 1e5, 1e4, 1e3, 1e2, 1e1, 1, 1e-1};
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binary = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    int decade = ((binary * 78913) >> 18) + 5;
    decade += magnitude >= powers[decade + 1];
    if (decade < 1 || decade > 10)
        return -1;
    const double scaled = magnitude * scales[decade];
    // Near a power of ten the inexact small powers may place a value in the neighbouring decade.
    if (!(scaled >= 1e5 && scaled < 1e6))
        return -1;
    uint32_t n = static_cast<uint32_t>(scaled);
    const double fraction = scaled - static_cast<double>(n);
    // Rounded to the nearest of the exact product, whose rounding error decides a half that is not exact; an
    // exact half is left to the text form's own rule.
    if (fraction == 0.5) {
        const double error = std::fma(magnitude, scales[decade], -scaled);
        if (error == 0)
            return -1;
        n += error > 0;
    } else {
        n += fraction > 0.5;
    }
    int exponent = decade - 5;
    if (n == 1000000) {
        n = 100000;
        if (++exponent >= 6)
            return -1;
    }
    // The six digits as the bytes of one word, the first digit lowest; the last digit that is not zero is the
    // highest byte that differs from '0'.
    static const char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                "8081828384858687888990919293949596979899";
    uint16_t high, middle, low;
    std::memcpy(&high, pairs + 2 * (n / 10000), 2);
    std::memcpy(&middle, pairs + 2 * (n / 100 % 100), 2);
    std::memcpy(&low, pairs + 2 * (n % 100), 2);
    const uint64_t digits = uint64_t(high) | uint64_t(middle) << 16 | uint64_t(low) << 32;
    const int last = (63 - __builtin_clzll(digits ^ 0x303030303030ull)) / 8;
    char* p = buffer;
    *p = '-';
    p += value < 0;
    if (exponent >= 0) {
        // The digits before the point, the point, the rest: one word.
        const int whole = 8 * (exponent + 1);
        const uint64_t lowMask = whole >= 64 ? ~0ull : (1ull << whole) - 1;
        const uint64_t text = (digits & lowMask) | uint64_t('.') << whole | (digits & ~lowMask) << 8;
        std::memcpy(p, &text, sizeof text);
        return static_cast<int>(p - buffer) + (last > exponent ? last + 2 : exponent + 1);
    }
    // "0." and the zeros up to the first digit, then the digits.
    std::memcpy(p, "0.000000", 8);
    std::memcpy(p + 1 - exponent, &digits, sizeof digits);
    return static_cast<int>(p - buffer) + 1 - exponent + last + 1;
}

QString formattedNumber(double value, int decimals, bool dropZeros)
{
    if (value == QEL::missDOUBLE)
        return QString();
    char buffer[numberBufferSize];
    if (std::isfinite(value)) {
        const int n = formattedNumber(buffer, numberBufferSize, value, decimals, dropZeros);
        if (n >= 0)
            return QString::fromLatin1(buffer, n);
    }
    const double magnitude = std::fabs(value);
    const int count = dropZeros && isWhole(magnitude) ? 0 : decimals;
    QString text;
    if (value != 0 && count > 0 && (magnitude < 1e-5 || magnitude > 1e6))
        text = QString::number(value, 'g', count + 3);
    else
        text = QString::number(value, 'f', count);
    if (dropZeros && text.contains(QLatin1Char('.'))) {
        const int e = text.indexOf(QLatin1Char('e'));
        if (e < 0) {
            chopTrailingZeros(text);
        } else {
            QString mantissa = text.left(e);
            if (chopTrailingZeros(mantissa))
                text = mantissa + text.mid(e);
        }
    }
    return text;
}

char* tStrip(char* text)
{
    bool isNumber = true;
    const char* lastPoint = nullptr;
    // The point matters only in a number: the first other character ends the look, which on a
    // long text would otherwise cost a table search per character.
    for (char* p = text; *p && isNumber; ++p) {
        if (isPrintable(*p) && !std::strchr("+,-./0123456789", *p))
            isNumber = false;
        if (*p == '.')
            lastPoint = p;
    }
    for (size_t i = std::strlen(text); i > 0; --i) {
        char& c = text[i - 1];
        if (c == ' ' || (isNumber && lastPoint && &c > lastPoint && c == '0'))
            c = '\0';
        else
            break;
    }
    for (char* p = text; *p; ++p)
        if (isPrintable(*p))
            return p;
    return text;
}

void sprintNumber(char* buffer, double value, int width, int decimals)
{
    const int n = (width > 0) ? std::min(width, 30) : 30;
    decimals = std::clamp(decimals, 0, 8);
    std::memset(buffer, ' ', 30);
    buffer[n] = '\0';
    if (value == QEL::missDOUBLE || std::isnan(value)) {
        if (width == -1)
            std::strcpy(buffer, "no data");
        return;
    }
    const double limit = std::min(std::pow(10.0, n - decimals - 2), 1e20);
    char print[64];
    int length = 0;
    if (std::fabs(value) < limit) {
        std::snprintf(print, sizeof(print), "%*.*f", 30, 8, myround(value, decimals));
        char* point = std::strchr(print, '.');
        if (point) {
            point[decimals > 0 ? decimals + 1 : 0] = '\0';
            const char* start = print;
            while (*start == ' ')
                ++start;
            length = static_cast<int>(std::strlen(start));
            if (width <= 0) {
                std::strcpy(buffer, tStrip(print));
                return;
            }
            // Rounding may carry into one more digit than the limit allows; that shows as overflow.
            if (length <= n) {
                std::memcpy(buffer + n - length, start, length);
                return;
            }
        }
    }
    std::memcpy(buffer + n - 3, "+++", 3);
}

QString percentString(int part, int total)
{
    if (part == 0 || total == 0)
        return QStringLiteral("-");
    return QString::number(static_cast<int>(part * 100.0 / total));
}

QString countInfoString(int selected, int total, const QString& items)
{
    if (selected == total)
        return QStringLiteral("All %1 %2").arg(total).arg(items);
    return QStringLiteral("%1 of %2 %3").arg(selected).arg(total).arg(items);
}

int defaultDecimalCount(double value)
{
    const double digits = -std::log10(std::fabs(value));
    if (!std::isfinite(digits))
        return 0;
    return std::max(0, static_cast<int>(digits) + 1);
}

int defaultDecimalCount(double value, double t1, double t2, double t3, double t4)
{
    if (value >= t4)
        return 0;
    if (value >= t3)
        return 1;
    if (value >= t2)
        return 2;
    if (value >= t1)
        return 3;
    return 4;
}

int precisionFromRange(double lo, double hi)
{
    const double width = std::fabs(hi - lo);
    if (!(width >= 1e-12))
        return 15;
    const double digits = std::log10(std::max(1.0, std::fabs(lo + hi) / 2) / width);
    if (!std::isfinite(digits))
        return 15;
    return static_cast<int>(digits) + 4;
}

double myround(double value, int decimals)
{
    double s = std::pow(10.0, decimals);
    double b = value * s;
    if (b == 0)
        return value;
    while (std::fabs(b) < 1e14) {
        if (std::fabs(value) * s > 1) {
            double r = std::trunc(b);
            if (std::fabs(b - r) >= 0.5)
                r += (b > 0) ? 1 : -1;
            // Dividing by the exact power of ten gives the double nearest to the decimal result.
            return r / s;
        }
        ++decimals;
        s = std::pow(10.0, decimals);
        b = value * s;
        if (b == 0)
            return value;
    }
    return value;
}

float myroundf(float value, int decimals)
{
    return static_cast<float>(myround(static_cast<double>(value), decimals));
}

double toDouble(const QString& text, double fallback)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return (ok && std::isfinite(v)) ? v : fallback;
}

double readValue(const char* field, int length, double fallback)
{
    if (!field || length <= 0)
        return fallback;
    char copy[256];
    const int n = std::min(length, 255);
    std::strncpy(copy, field, n);
    copy[n] = '\0';
    float v = 0;
    return std::sscanf(copy, "%f", &v) == 1 ? v : fallback;
}

void rmNL(char* text)
{
    if (char* p = std::strchr(text, '\n'))
        *p = '\0';
    if (char* p = std::strchr(text, '\r'))
        *p = '\0';
}

int breakLine(char* line, const char* separator, char** fields, int maxFields)
{
    if (!line || !*line || maxFields <= 0)
        return 0;
    rmNL(line);
    int count = 0;
    if (std::strcmp(separator, " ") == 0) {
        char* p = line;
        while (count < maxFields) {
            while (*p == ' ')
                ++p;
            if (!*p)
                break;
            fields[count++] = p;
            while (*p && *p != ' ')
                ++p;
            if (!*p)
                break;
            *p++ = '\0';
        }
        return count;
    }
    const char sep = separator[0];
    fields[count++] = line;
    while (char* p = std::strchr(fields[count - 1], sep)) {
        *p = '\0';
        if (count == maxFields)
            break;
        fields[count++] = p + 1;
    }
    return count;
}

QStringList splitString(QString& line, QChar separator, const QString& quote)
{
    if (separator.isNull())
        return QStringList(line);
    if (separator == QLatin1Char(' '))
        line = line.simplified();
    QStringList fields;
    const int n = line.size();
    const int quoteLength = quote.size();
    bool inQuotes = false;
    int start = 0;
    int i = 0;
    while (i < n) {
        if (quoteLength > 0 && line.midRef(i, quoteLength) == quote) {
            inQuotes = !inQuotes;
            i += quoteLength;
            continue;
        }
        if (!inQuotes && line.at(i) == separator) {
            fields.append(line.mid(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    fields.append(line.mid(start));
    if (fields.size() >= 2) {
        for (QString& field : fields) {
            field = field.trimmed();
            if (quoteLength > 0 && field.size() >= 2 * quoteLength && field.startsWith(quote) && field.endsWith(quote))
                field = field.mid(quoteLength, field.size() - 2 * quoteLength);
        }
    }
    return fields;
}

void stripEnclosingChars(QString& text, QChar open, QChar close)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 2 || trimmed.front() != open || trimmed.back() != close)
        return;
    text = trimmed.mid(1, trimmed.size() - 2);
    text.replace(QLatin1String("\"\""), QLatin1String("\""));
}

void extractRHS(char* result, const char* line)
{
    const char* p = std::strchr(line, '=');
    if (!p) {
        result[0] = '\0';
        return;
    }
    std::strcpy(result, p + 1);
    rmNL(result);
}

char* mystrlwr(char* text)
{
    for (char* p = text; *p; ++p)
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return text;
}

void replaceInString(char* buffer, const char* pattern, const char* replacement, int bufferSize)
{
    const size_t patternLength = std::strlen(pattern);
    if (patternLength == 0 || !std::strstr(buffer, pattern))
        return;
    const std::string copy(buffer);
    const size_t limit = bufferSize > 0 ? static_cast<size_t>(bufferSize) : 0;
    std::string result;
    size_t pos = 0;
    for (size_t hit = copy.find(pattern); hit != std::string::npos; hit = copy.find(pattern, pos)) {
        const std::string piece = copy.substr(pos, hit - pos) + replacement;
        if (result.size() + piece.size() < limit)
            result += piece;
        pos = hit + patternLength;
    }
    const std::string tail = copy.substr(pos);
    if (!tail.empty() && result.size() + tail.size() < limit)
        result += tail;
    std::memcpy(buffer, result.c_str(), result.size() + 1);
}

QString uniqueString(const QString& name, const QStringList& names)
{
    if (name.isEmpty() || !names.contains(name))
        return name;
    for (int i = 1;; ++i) {
        const QString candidate = name + QStringLiteral("_(%1)").arg(i);
        if (!names.contains(candidate))
            return candidate;
    }
}

QString substitutedString(const QString& text, const QHash<QString, QString>& table)
{
    QString result = text;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (!it.key().isEmpty())
            result.replace(it.key(), it.value(), Qt::CaseSensitive);
    return result;
}

bool substitutedString(const QString& text, const QHash<QString, QString>& table, int maxLength, QString& result)
{
    if (text.size() > maxLength)
        return false;
    QString work = text;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const QString& key = it.key();
        if (key.isEmpty() || !work.contains(key, Qt::CaseSensitive))
            continue;
        // Counted with overlaps, so never fewer than replace() makes: the growth is not underrated.
        const qint64 growth = qint64(work.count(key, Qt::CaseSensitive)) * (it.value().size() - key.size());
        if (work.size() + growth > maxLength)
            return false;
        work.replace(key, it.value(), Qt::CaseSensitive);
    }
    result = work;
    return true;
}

namespace {

QString caseFoldedByCodePoints(const QString& text)
{
    QVector<uint> points = text.toUcs4();
    for (uint& point : points)
        point = QChar::toCaseFolded(point);
    return QString::fromUcs4(points.constData(), points.size());
}

// The unit folded, or a value above 0xFFFF when it needs the code point rules (a surrogate, or a
// fold outside the basic plane).
uint foldedUnit(ushort unit)
{
    if (unit < 0x80)
        return unit >= 'A' && unit <= 'Z' ? uint(unit) + 0x20 : unit;
    if (QChar::isSurrogate(unit))
        return 0x10000;
    return QChar::toCaseFolded(uint(unit));
}

} // namespace

QString caseFoldedText(const QString& text)
{
    // Labels are mostly text of the basic plane, often folded already: folded unit by unit, and
    // copied only from the first unit that changes (labels of wide files are folded many times).
    const int n = text.size();
    const QChar* units = text.constData();
    int i = 0;
    uint folded = 0;
    for (; i < n; ++i) {
        folded = foldedUnit(units[i].unicode());
        if (folded > 0xFFFF)
            return caseFoldedByCodePoints(text);
        if (folded != units[i].unicode())
            break;
    }
    if (i == n)
        return text;
    QString result = text;
    QChar* out = result.data();
    out[i] = QChar(ushort(folded));
    for (++i; i < n; ++i) {
        folded = foldedUnit(out[i].unicode());
        if (folded > 0xFFFF)
            return caseFoldedByCodePoints(text);
        out[i] = QChar(ushort(folded));
    }
    return result;
}

int indexOfStr(const QStringList& list, const QString& text, int from, Qt::CaseSensitivity cs)
{
    for (int i = std::max(0, from); i < list.size(); ++i)
        if (list.at(i).compare(text, cs) == 0)
            return i;
    return -1;
}

QString randomString()
{
    std::srand(static_cast<unsigned>(QTime::currentTime().msec()));
    return QString::number(static_cast<unsigned>(std::rand()), 16);
}

uint64_t hashFor(const char* text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    if (!text)
        return hash;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        hash ^= *p;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

uint64_t hashFor(const QString& text)
{
    // Most texts are ASCII, whose UTF-8 bytes are their units: hashed without the conversion.
    const ushort* units = text.utf16();
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int i = 0, n = text.size(); i < n; ++i) {
        const ushort unit = units[i];
        if (unit >= 0x80)
            return hashFor(text.toUtf8().constData());
        if (unit == 0)
            break;
        hash ^= unit;
        hash *= 0x100000001b3ull;
    }
    return hash;
}
