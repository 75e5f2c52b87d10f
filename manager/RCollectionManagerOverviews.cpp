/*
 * Writes a set of default overview views for a collection, together with a command file that loads
 * each view and exports it as an image. createDefaultViewFiles drives the work: it settles the
 * views directory, writes a station map, then writes one view after another for batches of numeric
 * variables until none are left. The batch writers take the variable list by reference and remove
 * what they placed, and that is what moves the driver's loop on. Each view is built in the same
 * order: head, windows, footer, closing View tag. If collection names or paths would upset the
 * batch language, the views are still written but the command file is not.
 */
#include "manager/RCollectionManager.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "util/FilePaths.h"
#include "util/RSaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The %1 is replaced by the views directory, which must already end in a separator because none is
// added here.
const char* const commandFileName = "%1create_overview_images.cmd";
const char* const mapOverviewName = "OVERVIEW_AllStationsMap";
const char* const viewExtension = ".xview";
// Both group sizes are four rows of cells less the one cell kept for the map: 4 * 4 - 1 = 15 and 7
// * 4 - 1 = 27. They must change together with the column counts in writeVariableOverview.
constexpr int timeSeriesGroup = 15;
constexpr int profileGroup = 27;

// One overview file written in one piece: an existing file is replaced only when the new one is
// complete.
class OverviewFile
{
public:
    explicit OverviewFile(const QString& path) : file(path)
    {
        // The stream gets a device only when the file opened, so callers check isOpen() before
        // they write. The codec is set explicitly to agree with the encoding named in the XML
        // head, whatever the locale is.
        if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            out.setDevice(&file);
            out.setCodec("UTF-8");
        }
    }
    bool isOpen() const { return file.isOpen(); }
    QTextStream& stream() { return out; }
    bool commit()
    {
        // The stream buffers its text, so it is flushed before the file is committed; otherwise
        // the end of the text could be missing. A write error shows up in the status and keeps the
        // commit from happening.
        out.flush();
        return out.status() == QTextStream::Ok && file.commit();
    }

private:
    // Declared before the stream so that it is destroyed after it: the stream may still flush to
    // its device in its destructor.
    RSaveFile file;
    QTextStream out;
};

// At most six significant digits without trailing zeros, so rounding noise from the layout
// arithmetic disappears: 16.9 - 5.15 * 3 is written as 1.45.
QString num(double value)
{
    return QString::asprintf("%g", value);
}

// The collection name as an attribute value; a plain name stays as it is.
QString attributeText(const QString& text)
{
    return text.toHtmlEscaped();
}

// Leaves the View element open; whoever calls this must write the closing tag after the footer.
// The longitudes -243 to 117 span the full 360 degrees, and the map windows repeat the same limits
// in their geometry.
void writeHead(QTextStream& out, const QString& collectionName)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    out << QStringLiteral("<View xview=\"0.18\" collection=\"%1\">\n").arg(attributeText(collectionName));
    out << "<GeographicMap>\n";
    out << "<MapDomain lat_min=\"-90\" lon_max=\"117\" lon_min=\"-243\" lat_max=\"90\"/>\n";
    out << "</GeographicMap>\n";
}

// The small station map of a variable overview: its window lines up to its geometry.
void writeSmallMap(QTextStream& out, bool timeSeries)
{
    out << "<MapWindow>\n";
    out << "<Symbol color=\"1\" size=\"0.4\" small_size=\"0.1\" type=\"0\"/>\n";
    out << "<Window>\n";
    // The map has to fit below row 2 and to the left of column 1 of the data grid. For time series
    // it ends at 0.75 + 6.5 = 7.25 while column 1 starts at 8.6; for profiles it ends at 4 while
    // column 1 starts at 5.25. Its top at 5.5 stays under row 2, which starts at 6.6.
    if (timeSeries)
        out << "<Geometry y_projection=\"100\" x_offset_bb=\"0.75\" x_length_bb=\"6.5\" y_offset_bb=\"1.0\" "
               "x_right=\"117\" y_top=\"90\" y_length_bb=\"4.5\" y_bottom=\"-90\" x_projection=\"100\" "
               "x_left=\"-243\"/>\n";
    else
        out << "<Geometry y_projection=\"100\" x_offset_bb=\"0.5\" x_length_bb=\"3.5\" y_offset_bb=\"1.0\" "
               "x_right=\"117\" y_top=\"90\" y_length_bb=\"4.50\" y_bottom=\"-90\" x_projection=\"100\" "
               "x_left=\"-243\"/>\n";
    out << "</Window>\n";
    out << "</MapWindow>\n";
}

// A grid of data windows, row by row, the bottom-left cell left to the small map.
void writeVariableOverview(const QString& path, const QString& collectionName, int primaryVarIndex,
                           QList<int>& varIndices, bool timeSeries)
{
    const int columns = timeSeries ? 4 : 7;
    const double x0 = timeSeries ? 1.25 : 1;
    const double dx = timeSeries ? 7.35 : 4.25;
    const double width = timeSeries ? 6 : 3;
    const double height = 3.75;
    const int cells = timeSeries ? timeSeriesGroup : profileGroup;

    OverviewFile file(path);
    QList<int> placed;
    // Takes variables from the front of the list, up to the number of cells; a shorter list leaves
    // the remaining cells out.
    for (int cell = 0; cell < cells && placed.size() < varIndices.size(); ++cell)
        placed << varIndices.at(placed.size());
    // The list is consumed whether or not the file can be written: the command file names it.
    varIndices = varIndices.mid(placed.size());
    if (!file.isOpen())
        return;
    QTextStream& out = file.stream();
    writeHead(out, collectionName);
    writeSmallMap(out, timeSeries);
    for (int i = 0; i < placed.size(); ++i) {
        // Cells run 0 .. columns * 4 - 2; the one at row 3, column 0 belongs to the map.
        const int cell = i < 3 * columns ? i : i + 1;
        const int r = cell / columns;
        const int c = cell % columns;
        const int v = placed.at(i);
        const double x = x0 + dx * c;
        // Row 0 is the top row: the offsets for rows 0 to 3 are 16.9, 11.75, 6.6 and 1.45. A step
        // of 5.15 against a height of 3.75 leaves a gap of 1.4 between rows.
        const double y = 16.9 - 5.15 * r;
        out << QStringLiteral("<!--row=%1, col=%2-->\n").arg(r).arg(c);
        out << "<DataWindow>\n";
        out << "<AxisVariables>\n";
        // Time series have the primary variable along x and the plotted one on y. Profiles swap
        // the two and reverse the primary axis.
        if (timeSeries) {
            out << QStringLiteral("<yAxis is_reversed=\"F\" var_id=\"%1\" var_list=\"1\"/>\n").arg(v);
            out << QStringLiteral("<xAxis is_reversed=\"F\" var_id=\"%1\" var_list=\"1\"/>\n").arg(primaryVarIndex);
        } else {
            out << QStringLiteral("<xAxis is_reversed=\"F\" var_id=\"%1\" var_list=\"1\"/>\n").arg(v);
            out << QStringLiteral("<yAxis is_reversed=\"T\" var_id=\"%1\" var_list=\"1\"/>\n").arg(primaryVarIndex);
        }
        out << "</AxisVariables>\n";
        out << "<Modes window_type=\"0\" window_mode=\"1\" plot_mode=\"0\"/>\n";
        out << "<Symbol small_size=\"1\" type=\"0\" size=\"0.8\" color=\"0\"/>\n";
        out << "<DataMark size=\"0.2\" color=\"17\"/>\n";
        out << "<Window>\n";
        // The axis ranges are the same fixed numbers for every variable and do not come from the
        // data. The command file requests full ranges after loading the view and then saves it
        // again.
        out << QStringLiteral("<Geometry x_offset_bb=\"%1\" x_length_bb=\"%2\" x_left=\"0\" x_right=\"10\" "
                              "y_offset_bb=\"%3\" y_length_bb=\"%4\" y_bottom=\"5000\" y_top=\"0\"/>\n")
                   .arg(num(x), num(width), num(y), num(height));
        out << "<GraphicsObjects>\n";
        out << "<GObject clipping=\"F\" own_coordinates=\"F\" post_data=\"T\" type=\"1\" dragging=\"F\">\n";
        // The label sits at the upper right corner of the window, 3.75 being the window height. It
        // shows the variable number counted from 1, as the file names do, whereas var_id above
        // holds the index counted from 0.
        out << QStringLiteral("<Annotation font_size=\"7\" background_color=\"-1\" frame_type=\"0\" text_color=\"0\" "
                              "frame_color=\"-1\" frame_width=\"0\" angle=\"0\" x_coordinate=\"%1\" "
                              "y_coordinate=\"%2\" text_alignment=\"4\" text=\"var=%3\"/>\n")
                   .arg(num(x + width), num(y + 3.75))
                   .arg(v + 1);
        out << "</GObject>\n";
        out << "</GraphicsObjects>\n";
        out << "</Window>\n";
        out << "</DataWindow>\n";
    }
    RCollectionManager::writeViewFileFooter(out);
    out << "</View>\n";
    file.commit();
}

// Characters that the batch language reads as structure: one command per line, "#" starts a
// comment, "," splits arguments, "=" ends the value of "set_var" and "%NAME%" is substituted.
bool safeInCommandFile(const QString& text)
{
    for (const QChar ch : text) {
        // The three code points at the end are Unicode line and paragraph separators and the
        // next-line control, which can also count as line breaks.
        if (ch == '\n' || ch == '\r' || ch == '%' || ch == '#' || ch == ',' || ch == '=' || ch == QChar(0x2028)
            || ch == QChar(0x2029) || ch == QChar(0x85))
            return false;
    }
    return true;
}

// Pads to at least four digits, so that names sort in numeric order: 7 gives 0007. Longer numbers
// are kept whole.
QString zeroPadded(int number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

} // namespace

// Asks the open collection when the path refers to the same file, otherwise a temporary collection
// object, and builds the path from the base directory when neither gives one. The result uses
// forward slashes and ends in a separator; createDefaultViewFiles relies on that when it appends
// file names or cuts the last character.
QString RCollectionManager::overviewViewsDir(const QString& collectionPath) const
{
    QString views;
    if (current && QFileInfo(current->filePath()) == QFileInfo(collectionPath)) {
        views = current->viewsDir();
    } else {
        RCollection probe(collectionPath);
        views = probe.viewsDir();
    }
    if (views.isEmpty()) {
        QString dir, name, ext;
        decomposePathEx(collectionPath, dir, name, ext);
        views = RCollection::baseDirectory(QELCF6, dir, name) + QStringLiteral("views/");
    }
    views = QDir::fromNativeSeparators(views);
    ensureFinalFNS(views);
    return views;
}

void RCollectionManager::createDefaultViewFiles(const QString& collectionPath, const QELCollectionInfo& info)
{
    QString dir, name, ext;
    decomposePathEx(QDir::fromNativeSeparators(collectionPath), dir, name, ext);
    // The trailing slash is dropped because the commands add their own after %COLLDIR%; a bare
    // root "/" is kept.
    const QString collDir = dir.endsWith('/') && dir.size() > 1 ? dir.left(dir.size() - 1) : dir;
    const QString viewsDir = overviewViewsDir(collectionPath);
    QDir().mkpath(viewsDir);

    // The views directory as the command file names it: through the variables where it lies in
    // the collection's directory.
    QString viewsVar;
    const QString rel = relativePathFromAbsolute(viewsDir, dir);
    // An unchanged path means that no relative form exists, so the absolute one is used.
    // Otherwise, for a collection named Atl, a relative path of Atl.Data/views/ becomes
    // %COLLDIR%/%COLLNAME%.Data/views.
    if (rel == viewsDir) {
        viewsVar = viewsDir.left(viewsDir.size() - 1);
    } else {
        viewsVar = QStringLiteral("%COLLDIR%");
        QString rest = rel.endsWith('/') ? rel.left(rel.size() - 1) : rel;
        if (!rest.isEmpty()) {
            if (rest.startsWith(name + QLatin1Char('.')))
                rest = QStringLiteral("%COLLNAME%") + rest.mid(name.size());
            viewsVar += QLatin1Char('/') + rest;
        }
    }

    const QString commandPath = QString::fromLatin1(commandFileName).arg(viewsDir);
    // viewsVar is tested only in its absolute form. The relative form contains % on purpose and
    // would always fail the test.
    const bool commandsAllowed
        = safeInCommandFile(collDir) && safeInCommandFile(name) && (rel != viewsDir || safeInCommandFile(viewsVar));
    std::unique_ptr<OverviewFile> commands;
    if (commandsAllowed) {
        commands = std::make_unique<OverviewFile>(commandPath);
        // Nothing has been written at this point, so a command file that cannot be opened ends the
        // run without any views.
        if (!commands->isOpen())
            return;
    } else {
        // A command file of an earlier run would load views that are no longer there.
        QFile::remove(commandPath);
    }
    // Takes the command text when there is no command file, so that the code below writes views
    // and commands in one pass without testing for it each time.
    QTextStream dummy;
    QString discarded;
    dummy.setString(&discarded);
    QTextStream& out = commands ? commands->stream() : dummy;

    out << "# Creates full-range overview plots (collection assumed open).\n";
    out << "\n";
    out << QStringLiteral("set_var %1 = %2\n").arg(QStringLiteral("COLLDIR "), collDir);
    out << QStringLiteral("set_var %1 = %2\n").arg(QStringLiteral("COLLNAME"), name);
    // Comes after the other two variables because its value may refer to them.
    out << QStringLiteral("set_var %1 = %2\n").arg(QStringLiteral("VIEWSDIR"), viewsVar);
    out << "\n";

    const QString viewsPrefix = QStringLiteral("%VIEWSDIR%/");
    const QString imagePrefix = QStringLiteral("%COLLDIR%/%COLLNAME%_");
    const QString mapName = QString::fromLatin1(mapOverviewName);
    createDefaultMapViewFile(viewsDir + mapName + viewExtension, name);
    out << QStringLiteral("load_view %1%2\n").arg(viewsPrefix, mapName + viewExtension);
    out << QStringLiteral("export_graphics -1, %1%2, 300\n").arg(imagePrefix, mapName + QStringLiteral(".gif"));
    out << "\n";

    const int primary = info.primaryVarID();
    QList<int> vars;
    for (int i = 0; i < info.dataVarCount(); ++i) {
        const QELVariable* v = info.dataVar(i);
        // The primary variable is left out because it already forms the other axis of every
        // window.
        if (v && v->isNumeric() && i != primary)
            vars << i;
    }
    const bool timeSeries = info.dataType() == QELCollection::TimeSeries;
    const int group = timeSeries ? timeSeriesGroup : profileGroup;
    while (!vars.isEmpty()) {
        // Must pick the same last variable that the writer below will place, since the file is
        // named before the list is shortened. Variables 1 to 15 give OVERVIEW_vars_0002-0016;
        // skipped variables in between do not show in the name.
        const int last = vars.at(qMin(group, vars.size()) - 1);
        const QString fileName
            = QStringLiteral("OVERVIEW_vars_%1-%2").arg(zeroPadded(vars.first() + 1), zeroPadded(last + 1));
        const QString viewPath = viewsDir + fileName + viewExtension;
        if (timeSeries)
            createTimeSeriesOverviewViewFile(viewPath, name, primary, vars);
        else
            createProfileOverviewViewFile(viewPath, name, primary, vars);
        // The order matters: the ranges are widened after loading and saved before the export, so
        // the stored view and the image agree.
        out << QStringLiteral("load_view %1%2\n").arg(viewsPrefix, fileName + viewExtension);
        out << "set_axis_full_ranges -1\n";
        out << "set_axis_full_ranges 0\n";
        out << QStringLiteral("save_view %1%2\n").arg(viewsPrefix, fileName + viewExtension);
        out << QStringLiteral("export_graphics -1, %1%2, 300\n").arg(imagePrefix, fileName + QStringLiteral(".gif"));
        out << "\n";
    }
    if (commands)
        commands->commit();
}

void RCollectionManager::createDefaultMapViewFile(const QString& path, const QString& collectionName)
{
    OverviewFile file(path);
    if (!file.isOpen())
        return;
    QTextStream& out = file.stream();
    writeHead(out, collectionName);
    out << "<MapWindow>\n";
    out << "<Symbol color=\"1\" size=\"0.8\" small_size=\"0.1\" type=\"0\"/>\n";
    out << "<Window>\n";
    out << "<Geometry y_projection=\"100\" x_offset_bb=\"2\" x_length_bb=\"24\" y_offset_bb=\"2.5\" x_right=\"117\" "
           "y_top=\"90\" y_length_bb=\"17\" y_bottom=\"-90\" x_projection=\"100\" x_left=\"-243\"/>\n";
    out << "<GraphicsObjects>\n";
    out << "<GObject clipping=\"F\" own_coordinates=\"F\" post_data=\"T\" type=\"1\" dragging=\"T\">\n";
    // The station count and, below, the collection name are written as formula text, not as values
    // worked out here. They are placed just outside the map, which runs from x = 2 to 26.
    out << "<Annotation font_size=\"16\" background_color=\"-1\" frame_type=\"0\" text_color=\"0\" "
           "frame_color=\"-1\" frame_width=\"0\" angle=\"0\" y_coordinate=\"17.0\" x_coordinate=\"26.2\" "
           "text_alignment=\"4\" text=\"=collectionStationCount() Stations\"/>\n";
    out << "</GObject>\n";
    out << "<GObject clipping=\"F\" own_coordinates=\"F\" post_data=\"T\" type=\"1\" dragging=\"T\">\n";
    out << "<Annotation font_size=\"24\" background_color=\"-1\" frame_type=\"0\" text_color=\"0\" "
           "frame_color=\"-1\" frame_width=\"0\" angle=\"0\" y_coordinate=\"17.0\" x_coordinate=\"1.8\" "
           "text_alignment=\"6\" text=\"=collectionName()\"/>\n";
    out << "</GObject>\n";
    out << "</GraphicsObjects>\n";
    out << "</Window>\n";
    out << "</MapWindow>\n";
    writeViewFileFooter(out);
    out << "</View>\n";
    file.commit();
}

// Removes up to 15 entries from the front of varIndices, even when the file cannot be opened; the
// profile variant below removes up to 27.
void RCollectionManager::createTimeSeriesOverviewViewFile(const QString& path, const QString& collectionName,
                                                          int primaryVarIndex, QList<int>& varIndices)
{
    writeVariableOverview(path, collectionName, primaryVarIndex, varIndices, true);
}

void RCollectionManager::createProfileOverviewViewFile(const QString& path, const QString& collectionName,
                                                       int primaryVarIndex, QList<int>& varIndices)
{
    writeVariableOverview(path, collectionName, primaryVarIndex, varIndices, false);
}

// Writes only the Canvas element, shared by the map and the variable overviews, and leaves View
// open for the caller to close.
void RCollectionManager::writeViewFileFooter(QTextStream& out)
{
    const char* const gobject
        = "<GObject dragging=\"T\" type=\"1\" clipping=\"F\" own_coordinates=\"F\" post_data=\"T\">\n";
    out << "<Canvas>\n";
    out << "<GraphicsObjects>\n";
    out << gobject;
    out << "<Annotation y_coordinate=\"0.02\" text=\"=collection()   -   =viewName()\" font_size=\"7\" "
           "frame_color=\"-1\" text_color=\"8\" text_alignment=\"6\" frame_type=\"0\" angle=\"0\" "
           "background_color=\"-1\" x_coordinate=\"0.25\" frame_width=\"-1\"/>\n";
    out << "</GObject>\n";
    out << gobject;
    out << "<Annotation y_coordinate=\"0.02\" text=\"=date()T=time()\" font_size=\"7\" frame_color=\"-1\" "
           "text_color=\"8\" text_alignment=\"4\" frame_type=\"0\" angle=\"0\" background_color=\"-1\" "
           "x_coordinate=\"29.5\" frame_width=\"-1\"/>\n";
    out << "</GObject>\n";
    out << "</GraphicsObjects>\n";
    out << "</Canvas>\n";
}
