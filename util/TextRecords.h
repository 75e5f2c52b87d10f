#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

// Small text records: action record lines of logs and histories, hand-built JSON fragments,
// media types and links between vocabulary codes (SDN:<list>::<code>) and the vocabulary server.

// "<local ISO date-time>\t<user>@<host>\t<category>\t<text>"; an empty user means userName().
// Tabs and line breaks inside the fields become blanks, so that no field can forge another.
QString logMessage(const QString& category, const QString& text, const QString& user);
// logMessage of each text, the time and the names taken once for all.
QStringList logMessages(const QString& category, const QStringList& texts, const QString& user);
// The text with its tabs and line breaks turned into blanks: one field of a record line.
QString singleLineField(QString field);

// Escapes a text for use inside a JSON string.
QString jsonEscaped(const QString& text);
// "key":"value", both escaped.
QString jsonStrEntry(const QString& key, const QString& value);
// "msg":"text".
QString jsonMsgEntry(const QString& text);
// [v1,v2,...] with at most 6 significant digits per value.
QString jsonArrayFromDoubleList(const QList<double>& values);
QString jsonArrayFromDoubleVals(const double* values, int count);
// [v1+offset,...].
QString jsonArrayFromIntList(const QList<int>& values, int offset);
QString jsonArrayFromIntVals(const int* values, int count, int offset);
// ["s1","s2",...], each escaped.
QString jsonArrayFromStrList(const QStringList& values);
QString jsonDoubleArrayEntry(const QString& key, const QList<double>& values);
QString jsonIntArrayEntry(const QString& key, const QList<int>& values, int offset);
QString jsonStrArrayEntry(const QString& key, const QStringList& values);
// {"id":"..","x_coords":[..],"y_coords":[..]}.
QString jsonPolygon(const QString& id, const QList<int>& xs, const QList<int>& ys);
// Appends item to a comma-separated list text; nothing for an empty item.
void jsonAppendToArray(QString& list, const QString& item);
// The array's integers plus offset, checked against minValue and maxValue (-1: no maximum).
// A bad value stops the reading, adds a "msg" member to messages and gives false.
bool intListFromJsonArray(const QJsonArray& array, QList<int>& values, int offset, int minValue, int maxValue,
                          const QString& name, QString& messages);

// Media type of a lower-case file extension; empty for an empty extension.
QString mediaTypeFromFileExt(const QString& extension);
QString mediaTypeFromFilePath(const QString& path);
// The percent-encoded file URL of a local path.
QString filePathToLocalUrl(const QString& path);

bool containsVocabCode(const QString& text);
// The vocabulary-server address of every code in text, in text order; root ends in "/".
QStringList vocabURLsFromCodes(const QString& text, const QString& root);
// SDN:<list>::<code> of a vocabulary resource address; empty when it has too few pieces.
QString codeFromRdfResource(const QString& address);
// Whether a metadata entry is shown as a link (DOIs, addresses, CDI and EDMO codes).
bool containsURL(const QString& key, const QString& value);
// Whether a column label names a time since a reference date.
bool containsDateKeyWords(const QString& label);
