// One sample of the work station as an HTML page, zipped with the information files its values
// link to.

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "util/FileOperations.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/ZipDevice.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextStream>
#include <QUrl>

namespace {

const char* const styleBlock = "<style type=\"text/css\">\n"
                               "body { margin: 6px; font-family: Verdana, Arial, sans-serif; }\n"
                               "h2, h3 { color:#4070AA; }\n"
                               "th { text-align: left; }\n"
                               "td, th { padding: 2px 6px 2px 6px; font-size: 12px; }\n"
                               "tr:nth-child(even) { background-color: #f4f4f4; }\n"
                               "</style>\n";
const char* const tableEnd = "</table>\n</p><br>\n\n";
const char* const pageEnd = "</body>\n</html>\n";

// The title goes in as it stands, so callers pass it already escaped for HTML.
QString head(const QString& title)
{
    return QStringLiteral("<!DOCTYPE html>\n<html>\n\n<head>\n<title>#%1</title>\n%2</head>\n\n<body>\n\n")
        .arg(title, QLatin1String(styleBlock));
}

QString twoCells(const QString& a, const QString& b)
{
    // Both texts are filled in by one call, which leaves place markers inside them alone. With two
    // chained calls, a "%2" in a label would be replaced by the value. The cells are not escaped
    // here; callers do that.
    return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n").arg(a, b);
}

QString infoLink(const QString& relativePath)
{
    // Slashes stay, so that the link still leads into a directory; blanks, quotes and letters
    // beyond ASCII are encoded. "infos/a b.html" becomes "infos/a%20b.html", and a quote in a name
    // cannot end the attribute.
    return QStringLiteral("<a href=\"%1\">&#x1F6C8;</a>")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(relativePath, "/")));
}

// A file name from collection text: what file names cannot hold becomes "_", the suffix always kept.
QString fileNameFrom(const QString& text, const QString& suffix)
{
    QString name = text;
    validateFileName(name);
    // Limits the name with its suffix to 255 characters: ".html" leaves 250 for the text. Cutting
    // the text before the suffix is added keeps the file type intact.
    const int room = 255 - int(suffix.size());
    if (name.size() > room)
        name.truncate(room);
    return name + suffix;
}

// A reference is taken only as a plain relative path below the misc directory.
bool isSafeReference(const QString& ref, const QString& miscDir)
{
    if (ref.isEmpty())
        return false;
    // The prefix makes resolvedFilePaths treat the text as a reference and apply its checks. The
    // result must be the same text again: "a.txt | b.txt" is split, yields only "a.txt" and is
    // refused. A missing file passes, since existence is not asked for.
    const QStringList paths
        = RCollection::resolvedFilePaths(QStringLiteral("lf:") + ref, QELVariable::BASIC, miscDir, true, false);
    return paths.size() == 1 && paths.first() == ref;
}

// The target of the href attribute after from; empty when there is none. from moves past it.
QString hrefTarget(const QString& html, int& from)
{
    // In <a href="x.html"> the attribute is found at 3, the quotes at 8 and 15, the target is the
    // 6 characters between them, and from becomes 16. When nothing is found, from stays as it was,
    // so a further call gives an empty text again.
    const int at = html.indexOf(QLatin1String("href="), from);
    if (at < 0)
        return QString();
    const int open = html.indexOf(QLatin1Char('"'), at + 5);
    if (open < 0)
        return QString();
    const int close = html.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return QString();
    from = close + 1;
    return html.mid(open + 1, close - open - 1);
}

} // namespace

// Builds the page and its information files in a work directory beside the archive, then zips
// them. It reads the values from the shared work station, so that station must hold the wanted
// sample. Every failure returns false, and the local guard objects then undo the temporary
// changes.
bool RCollection::exportSampleDataAsHtml(int sample, const QString& label, const QString& archivePath,
                                         const QList<int>& varIds, const QString&)
{
    RStation* station = this->station();
    if (!station)
        return false;

    // Interpolated variables describe how each value came about while their parameter 0 is 1.
    QSet<RDrvdVariable*> interpolated;
    for (int id : varIds) {
        QELVariable* v = dataVar(id);
        if (!v || !v->isDerived())
            continue;
        auto* drvd = static_cast<RDrvdVariable*>(v);
        if (drvd->drvdType() == DRVDVART::INTERPOLATEDVAR) {
            drvd->setIParam(0, 1);
            interpolated.insert(drvd);
        }
    }
    // Sets the parameters back on every way out of the function. It holds a reference to the set,
    // which is declared earlier and therefore outlives it.
    struct Restore
    {
        QSet<RDrvdVariable*>& vars;
        ~Restore()
        {
            for (RDrvdVariable* v : vars)
                v->setIParam(0, 0);
        }
    } restore {interpolated};
    if (!interpolated.isEmpty()) {
        // The id is taken before clear() empties the station. The data must be read again because
        // the values were derived before parameter 0 was set.
        const int stationId = station->stationID();
        station->clear();
        station->readData(stationId);
    }

    QString dir, name;
    decomposePath(archivePath, dir, name);
    // The zip calls below add to the archive one after the other, so an older one has to go first.
    // It is gone even when a later step fails.
    QFile::remove(archivePath);
    const QString workDir = dir + randomString() + QLatin1Char('/');
    if (!QDir().mkpath(workDir + QStringLiteral("infos")))
        return false;
    // Declared before the page and its stream, so it is destroyed after them: the file is closed
    // by the time its directory is removed.
    struct Cleanup
    {
        QString dir;
        ~Cleanup() { removeDir(dir); }
    } cleanup {workDir};

    const QString pageName = fileNameFrom(QStringLiteral("sample_data_") + label, QStringLiteral(".html"));
    QFile page(workDir + pageName);
    if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&page);
    // Set before the first output; otherwise the stream would encode the text by the system's
    // locale.
    out.setCodec("UTF-8");
    const QString miscDirectory = miscDir();
    const QString escapedLabel = label.toHtmlEscaped();

    out << head(escapedLabel);
    out << QStringLiteral("<p>\n<h2>Dataset: <span style=\"color:black\">%1</span></h2>\n<h2>Sample: <span "
                          "style=\"color:black\">%2</span></h2>\n</p><br>\n\n")
               .arg(this->name().toHtmlEscaped(), escapedLabel);

    out << "<p>\n<h3>&#149; METADATA</h3>\n<table id=\"MetaData\" class=\"table\">\n"
           "<tr><th>Variable</th><th>Value</th></tr>\n";
    for (int i = 0; i < metaVarCount(); ++i) {
        const QELVariable* v = metaVar(i);
        if (!v)
            continue;
        out << twoCells(v->fullLabel().toHtmlEscaped(),
                        station->metaStringValue(v, nullptr, v->decimalCount()).toHtmlEscaped());
    }
    out << tableEnd;

    out << "<p>\n<h3>&#149; DATA</h3>\n<table id=\"Data\" class=\"table\">\n"
           "<tr><th>Variable</th><th>Value</th><th>Standard Deviation</th><th>QF</th><th>INFO</th></tr>\n";
    // Keys are paths relative to the misc directory, the form copyLocalFiles takes. Files that
    // several values share are entered once.
    QHash<QString, int> toCopy;
    bool infoPages = false;
    for (int id : varIds) {
        QELVariable* v = dataVar(id);
        if (!v)
            continue;
        // The blank is what the QF column shows if stringValue leaves the flag alone. The flag is
        // translated for display only when there is a value.
        char flag = ' ';
        const QString value = station->stringValue(v, sample, &flag, v->decimalCount(), false);
        if (!value.isEmpty())
            flag = shownQfValue(v, flag);
        const QString deviation = station->errorStringValue(v, sample, v->decimalCount());
        QString info;
        QString text = station->infoStringValue(v, sample);
        if (!text.isEmpty()) {
            // Takes the prefix out everywhere, also for the link text. A text with two references,
            // "lf:a.txt | lf:b.txt", becomes "a.txt | b.txt", which isSafeReference refuses, so
            // its cell stays without a link.
            text.remove(QStringLiteral("lf:"));
            auto* drvd = v->isDerived() ? static_cast<RDrvdVariable*>(v) : nullptr;
            if (drvd && interpolated.contains(drvd)) {
                // The program's own description: kept as HTML, its first two link targets copied.
                int from = 0;
                for (int k = 0; k < 2; ++k) {
                    const QString target = hrefTarget(text, from);
                    // The description page lies in infos itself, so its link targets are relative
                    // to that directory. The prefix makes them relative to the misc directory, and
                    // the copy lands where the page expects it.
                    const QString ref = QStringLiteral("infos/") + target;
                    if (!target.isEmpty() && isSafeReference(ref, miscDirectory))
                        toCopy.insert(ref, 1);
                }
                QString rawName = v->nameLabel();
                rawName.replace(QLatin1Char(' '), QLatin1Char('_'));
                const QString infoPage = QStringLiteral("infos/") + fileNameFrom(rawName, QStringLiteral(".html"));
                QFile file(workDir + infoPage);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    QTextStream infoOut(&file);
                    infoOut.setCodec("UTF-8");
                    // The description is written unescaped because it is HTML already; only the
                    // title is escaped. The stream is destroyed before the file and thus writes
                    // its buffer in time.
                    infoOut << head(v->nameLabel().toHtmlEscaped()) << text << pageEnd;
                    infoPages = true;
                }
                info = infoLink(infoPage);
            } else if (isSafeReference(text, miscDirectory)) {
                toCopy.insert(text, 1);
                info = infoLink(text);
            }
        }
        // All five cells are filled in one call, so a "%3" inside a label or value stays as it is.
        // The info cell is not escaped, as it holds the finished link.
        out << QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>\n")
                   .arg(v->fullLabel().toHtmlEscaped(), value.toHtmlEscaped(), deviation.toHtmlEscaped(),
                        QString(QLatin1Char(flag)).toHtmlEscaped(), info);
    }
    out << tableEnd;

    out << "<p>\n<h3>&#149; QF DEFINITION</h3>\n<table id=\"QfDefinition\" class=\"table\">\n"
           "<tr><th>QF</th><th>Description</th></tr>\n";
    // The legend lists the flags of the primary variable's scheme. Without a primary variable the
    // table has just its heading.
    if (const QELVariable* primary = primaryVar()) {
        const QELQualityFlagSet scheme = primary->qfSet();
        for (int i = 0; i < scheme.size(); ++i)
            out << twoCells(QString(QLatin1Char(scheme.qfVal(i))).toHtmlEscaped(),
                            scheme.qfDescription(i).toHtmlEscaped());
    }
    out << tableEnd << pageEnd;
    // Errors show only once the buffered text reaches the file, so the stream is flushed before
    // its status is read. The page is closed before it is zipped.
    out.flush();
    const bool written = out.status() == QTextStream::Ok && page.error() == QFileDevice::NoError;
    page.close();
    if (!written)
        return false;

    if (!addToZipFile(pageName, workDir, false, archivePath))
        return false;
    // The description pages go along even when they link to nothing, so that their links hold.
    if (!toCopy.isEmpty() || infoPages) {
        // The keys keep their directory, so "infos/x.html" lands in infos of the work directory. A
        // file that cannot be copied does not fail the export, and a description page of the same
        // name already written there is kept.
        copyLocalFiles(&toCopy, miscDirectory, workDir);
        if (!addToZipFile(QStringLiteral("infos"), workDir, true, archivePath))
            return false;
    }
    return true;
}
