#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

// Numbers to text, label markup, line splitting and small derived texts.
// Label markup: "~^" and "~_" raise or lower the next character, "~#" and "~$"
// select the normal or the symbol font, "~%" is the per-mille sign.

// Markup rendered as plain Unicode, for widgets and file names.
QString toQString(const QString& text);
// Removes the markup in place ("~%" becomes "%0"); true when the text held a tilde.
bool cleanString(QString& text);
// Units as a units parser reads them ("~$m~#mol kg~^-~^1" is "umol kg-1"): markup removed,
// raised characters as plain exponents, the symbol font's mu and Omega as "u" and "ohm", the
// per-mille sign as "1e-3", character references as their characters.
QString plainUnitsText(const QString& units);
// Symbol-font look-up: c unchanged unless font is 1 and c has a symbol in 1..127.
QChar toQChar(QChar c, int font);
// Every character marked with marker ("~^" or "~_"); font switches survive.
QString toSubOrSuperscript(const QString& text, const QString& marker);
// "10" with the exponent's characters as superscripts.
QString powerTenLabel(int exponent);
// "1.5e-3" becomes the mantissa, a middle dot and powerTenLabel(-3); other texts unchanged.
QString powerTenLabel(const QString& number);

// Table and export text of a number; empty for the missing value.
QString formattedNumber(double value, int decimals, bool dropZeros);
// The same as bytes into buffer, for loops that must not allocate: the length written, 0 for the
// missing value, -1 when the text does not fit into size bytes (room for the final zero) or
// decimals is negative.
int formattedNumber(char* buffer, int size, double value, int decimals, bool dropZeros);
// Room for every number formattedNumber writes with up to 30 decimals.
constexpr int numberBufferSize = 352;
// As QString::number(value, 'g', 6) into buffer (16 bytes of room, some written beyond the text), without the general conversion, for the
// magnitudes from 1e-4 to below 1e6 that depths, pressures and most values have: the length written (no final
// zero), or -1 where the caller must ask QString::number (other magnitudes, zero, not finite, or a value
// exactly halfway between two texts of six digits).
int shortGeneralNumber(char* buffer, double value);
// Drops trailing zeros after the point (the point stays); true when something went.
bool chopTrailingZeros(QString& text);
// Fixed-width field of width 1..30 (free width for 0 or less); buffer holds 31 bytes.
void sprintNumber(char* buffer, double value, int width, int decimals);
// Trims a number field in place at its end; returns its first printable character.
char* tStrip(char* text);
// part in per cent of total, truncated; "-" when either is 0.
QString percentString(int part, int total);
// "All 5 stations" or "3 of 5 stations".
QString countInfoString(int selected, int total, const QString& items);
// Decimals that show the first significant digit of value; never below 0.
int defaultDecimalCount(double value);
// 3, 2, 1 or 0 decimals for value in [t1,t2), [t2,t3), [t3,t4), [t4,..); 4 otherwise.
int defaultDecimalCount(double value, double t1, double t2, double t3, double t4);
// Decimals that resolve the range lo..hi.
int precisionFromRange(double lo, double hi);
// Rounding half away from zero that keeps at least one significant digit.
double myround(double value, int decimals);
float myroundf(float value, int decimals);

// The text's value when it is a finite number, else fallback.
double toDouble(const QString& text, double fallback);
// One number from the first length bytes (at most 255) of a fixed-width field.
double readValue(const char* field, int length, double fallback);

// Splits a byte line in place at separator (" " means runs of blanks); fields point into line.
int breakLine(char* line, const char* separator, char** fields, int maxFields);
// Splits at separator outside quotes; a blank separator simplifies line first.
QStringList splitString(QString& line, QChar separator, const QString& quote);
// Removes enclosing open/close characters and undoubles inner double quotes.
void stripEnclosingChars(QString& text, QChar open, QChar close);
// Cuts the text at its first line feed, then at its first carriage return.
void rmNL(char* text);
// Everything after the first "=" of line, without its line end; result must hold line.
void extractRHS(char* result, const char* line);
char* mystrlwr(char* text);
// Replaces every pattern in buffer as long as the text fits into bufferSize bytes.
void replaceInString(char* buffer, const char* pattern, const char* replacement, int bufferSize);

// name, or name_(1), name_(2), ... whichever is not yet in names.
QString uniqueString(const QString& name, const QStringList& names);
// Replaces every key of table by its value, in the table's iteration order.
QString substitutedString(const QString& text, const QHash<QString, QString>& table);
// The same into result, unless the text would grow beyond maxLength characters on the way: then
// false and result unchanged, so that values that repeat themselves cannot take all memory.
bool substitutedString(const QString& text, const QHash<QString, QString>& table, int maxLength, QString& result);
// The text folded as case-blind comparisons fold it, code point by code point: texts that compare
// equal case-blind fold alike, so the folded text can key a case-blind look-up.
QString caseFoldedText(const QString& text);
// First index at or after from whose entry equals text; -1 when none.
int indexOfStr(const QStringList& list, const QString& text, int from, Qt::CaseSensitivity cs);
// Reseeds the process-wide generator from the clock's milliseconds; one draw in hex.
QString randomString();
// 64-bit FNV-1a over the UTF-8 bytes up to the first zero byte: the string pool's key.
uint64_t hashFor(const QString& text);
uint64_t hashFor(const char* text);
