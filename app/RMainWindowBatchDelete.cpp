// The "delete_stations_matching" block of command files: stations whose meta values equal a
// value line are deleted, and the value lines that never matched are kept in a file.

#include "app/RMainWindow.h"

#include "collection/QELVarPtrList.h"
#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "maps/RMapWindow.h"
#include "util/Formatting.h"
#include "util/RMessageList.h"
#include "util/RSaveFile.h"
#include "util/TextFiles.h"
#include "views/RView.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QVector>

#include <cstring>
#include <vector>

namespace {

// A typed value as the meta variable stores it: a FLOAT value is compared as the float it
// becomes, every other type exactly.
double storedValue(const QELVariable* var, double value)
{
    // The missing marker is kept at full double precision, since narrowing it would turn it into a
    // different number. An ordinary value such as 0.1 becomes about 0.100000001490116, the nearest
    // float.
    if (var->valueType() == QELVariable::FLOAT && value != QEL::missDOUBLE)
        value = double(float(value));
    // 0 and -0 are one value.
    return value == 0 ? 0.0 : value;
}

// Keys are compared byte by byte, so equal numbers must arrive with equal bits; callers fold -0
// into 0 first. The fixed width makes a length prefix unnecessary.
void appendNumber(QByteArray& key, double value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The byte count goes in front so that neighbouring texts can't run together: without it "ab","c"
// and "a","bc" would give the same key.
void appendText(QByteArray& key, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const int n = bytes.size();
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
    key.append(bytes);
}

} // namespace

bool RMainWindow::processCmdDeleteStations(const QString& cmdFilePath, FILE* file, const QString& names,
                                           int& lineNumber, RMessageList& messages, RView* view,
                                           RCollection* collection)
{
    // The report lines go in as they are; only errors carry the error form.
    messages.lines << collection->signature(true, true, true) << QString();

    // Named after the caller's file, not after a converted copy of it.
    const QFileInfo cmdInfo(cmdFilePath);
    const QString neverMatchedPath
        = cmdInfo.absolutePath() + QLatin1Char('/') + cmdInfo.completeBaseName() + QStringLiteral("_never_matched.log");
    const bool hadNeverMatched = QFileInfo(neverMatchedPath).isFile();
    QStringList neverMatched = hadNeverMatched ? fileContents(neverMatchedPath) : QStringList();

    const QELVarPtrList metaVars = collection->metaVarPtrList();
    QList<QELVariable*> vars;
    QStringList labels;
    QByteArray nameBytes = names.toUtf8();
    char* text = nameBytes.data();
    while (*text && (static_cast<unsigned char>(*text) <= ' ' || *text == 127))
        ++text;
    tStrip(text);
    const QStringList parts = QString::fromUtf8(text).split(QLatin1Char(','));
    for (QString name : parts) {
        name = name.trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            stripEnclosingChars(name, QLatin1Char('"'), QLatin1Char('"'));
        QELVariable* var = metaVars.var(name, Qt::CaseInsensitive);
        if (!var) {
            messages.appendErrorMsg(QStringLiteral("l: %1. No meta variable = %2").arg(lineNumber).arg(name));
            return false;
        }
        vars << var;
        labels << name;
    }
    const int k = vars.size();
    const QString header = labels.join(QLatin1Char('\t')) + QStringLiteral("\tmatching station count\tmatched");
    QString deletion = QStringLiteral("( %1 ): ").arg(labels.join(QStringLiteral(" && ")));

    // The value lines, and the lines that share one key.
    QStringList rawLines;
    QStringList conditions;
    QHash<QByteArray, QVector<int>> linesOfKey;
    QString line;
    while (readBatchLine(file, line)) {
        ++lineNumber;
        if (line.contains(QLatin1String("delete_stations_end")))
            break;
        const QStringList values = line.split(QLatin1Char('\t'));
        if (values.size() != k) {
            messages.appendErrorMsg(QStringLiteral("l: %1. Not enough values").arg(lineNumber));
            return false;
        }
        QByteArray key;
        QStringList trimmed;
        for (int i = 0; i < k; ++i) {
            const QString value = values[i].trimmed();
            trimmed << value;
            bool ok = !value.isEmpty();
            if (vars[i]->isNumeric()) {
                const double number = value.toDouble(&ok);
                appendNumber(key, storedValue(vars[i], number));
            } else {
                appendText(key, value);
            }
            if (!ok) {
                messages.appendErrorMsg(QStringLiteral("l: %1. Bad value item = %2").arg(lineNumber).arg(i + 1));
                return false;
            }
        }
        linesOfKey[key] << rawLines.size();
        rawLines << line;
        conditions << QStringLiteral("( %1 )").arg(trimmed.join(QStringLiteral(" && ")));
    }

    // Each station once, looked up by its key among the value lines.
    QVector<int> counts(rawLines.size(), 0);
    std::vector<char> matched(size_t(qMax(0, collection->stationCount())), 0);
    int totalMatches = 0;
    if (!rawLines.isEmpty()) {
        RStation station(collection, 1);
        QByteArray key;
        const int n = collection->stationCount();
        for (int id = 0; id < n; ++id) {
            if (station.readMetaData(id) != QEL::NoErr)
                continue;
            key.clear();
            for (QELVariable* var : vars) {
                if (var->isNumeric()) {
                    const double value = station.metaValue(var);
                    appendNumber(key, value == 0 ? 0.0 : value);
                } else {
                    appendText(key, station.metaStringValue(var, nullptr, -1));
                }
            }
            const auto hit = linesOfKey.constFind(key);
            if (hit == linesOfKey.constEnd())
                continue;
            for (int i : hit.value())
                ++counts[i];
            totalMatches += hit.value().size();
            matched[size_t(id)] = 1;
        }
    }

    messages.lines << header << QString();
    int matchedLines = 0;
    for (int i = 0; i < rawLines.size(); ++i) {
        const bool hit = counts[i] > 0;
        if (hit) {
            neverMatched.removeOne(rawLines[i]);
            if (matchedLines > 0)
                deletion += QStringLiteral(" || ");
            deletion += conditions[i];
            ++matchedLines;
        }
        messages.lines << rawLines[i] + QStringLiteral("\t%1\t%2").arg(counts[i]).arg(hit ? "y" : "n");
    }
    messages.lines << QString() << QStringLiteral("Total entry match count:    \t%1").arg(matchedLines)
                   << QStringLiteral("Total entry non-match count:\t%1").arg(rawLines.size() - matchedLines)
                   << QStringLiteral("Total station match count:  \t%1").arg(totalMatches);

    if (totalMatches > 0) {
        QVector<int> ids;
        for (size_t id = 0; id < matched.size(); ++id)
            if (matched[id])
                ids << int(id);
        const int deleted = collection->deleteStations(ids.constData(), ids.size(), true, true, deletion);
        messages.lines << QStringLiteral("Requested station deletes:  \t%1").arg(ids.size())
                       << QStringLiteral("Actual station deletes:     \t%1").arg(deleted);
        if (view && view->mapWin)
            view->mapWin->setToDo(RMapWindow::SelectStations);
        drawCanvas(true, 0);
        // Rewritten through a temporary file, so that a failed write keeps the old lines.
        QByteArray kept;
        for (const QString& line : qAsConst(neverMatched))
            kept += line.toUtf8() + '\n';
        QString failure;
        if (hadNeverMatched && !RSaveFile::writeFile(neverMatchedPath, kept, &failure)) {
            messages.appendErrorMsg(QStringLiteral("l: %1. %2 could not be written. %3")
                                        .arg(lineNumber)
                                        .arg(QDir::toNativeSeparators(neverMatchedPath), failure)
                                        .trimmed());
            return false;
        }
    }
    return true;
}
