// An Argo profile in a collection of the Argo template, with TEOS-10 variables derived in the
// manager, exported to netCDF from the Export menu and read back with python3-netcdf4: the texts
// of the file are plain, variables without units name none, and a derived value's flag is the
// one the sample dock shows.

#include "JourneyFixture.h"

#include "manager/RCollectionManager.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

namespace {

const char* const derivedNames[] = {"Absolute Salinity", "Conservative Temperature", "Potential Density Anomaly"};

// In the manager: the three TEOS-10 variables chosen in their group and added, OK.
void addTeosVariables(QDialog& form)
{
    auto* tree = form.findChild<QTreeWidget*>("choicesTree");
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* group = nullptr;
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        if (tree->topLevelItem(g)->text(0) == "Physical Properties (TEOS-10)")
            group = tree->topLevelItem(g);
    ASSERT_NE(group, nullptr);
    for (const char* name : derivedNames) {
        QTreeWidgetItem* item = nullptr;
        for (int k = 0; k < group->childCount() && !item; ++k)
            if (group->child(k)->text(0).startsWith(name) && !group->child(k)->text(0).contains("EOS80"))
                item = group->child(k);
        ASSERT_NE(item, nullptr) << name;
        tree->setCurrentItem(item);
        journey::clickText(form, "Add");
    }
    journey::clickText(form, "OK");
}

// The inputs by their role: the adjusted pressure, temperature and salinity.
bool identifyInput(QDialog& form)
{
    const QString role = form.findChild<QLabel*>("txtLabel")->text();
    const QString wanted = role.contains("alinity") ? "Practical Salinity (adjusted)"
        : role.contains("emperature")               ? "Temperature (adjusted)"
                                                    : "Pressure (adjusted)";
    auto* list = form.findChild<QListWidget*>("listWidget");
    for (int k = 0; list && k < list->count(); ++k)
        if (list->item(k)->text().contains(wanted)) {
            list->setCurrentRow(k);
            break;
        }
    journey::clickText(form, "OK");
    return false;
}

bool clickOk(QDialog& form)
{
    journey::clickText(form, "OK");
    return false;
}

bool selectAll(QDialog& form)
{
    journey::clickText(form, "Select All");
    journey::clickText(form, "OK");
    return false;
}

} // namespace

class NetCdfExport : public Journey
{
protected:
    QString copyOfSample(const QString& name)
    {
        QDir().mkpath(dir + "in");
        const QString path = dir + "in/" + QFileInfo(name).fileName();
        EXPECT_TRUE(QFile::copy(sharedDataDir() + "samples/" + name, path)) << name.toStdString();
        return path;
    }
};

TEST_F(NetCdfExport, TextsArePlainUnitsNameSomethingAndDerivedFlagsAreTheDocks)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    // A collection of the Argo profile template, as File > New makes it, opened from the File menu.
    QString path = dir + "argo.qel";
    ASSERT_EQ(w->collectionManager()->createCollectionByCollectionTemplate(path, 2, false), QEL::NoErr);
    answerFileDialog(path);
    ASSERT_TRUE(choose({"File", "Open"}));
    ASSERT_NE(w->currentCollection(), nullptr);

    // One profile imported into it, the associations as proposed.
    answerFileDialog(copyOfSample("argo/D4902337_219.nc"));
    for (const char* form : {"DlgAssociateMetaVars", "DlgAssociateDataVars", "DlgImportOptions", "DlgMsgBoxWithDetails"})
        w->dialogScripts[form] << clickOk;
    ASSERT_TRUE(choose({"Import", "Argo Formats", "Profiles"}));
    ASSERT_GT(w->currentCollection()->stationCount(), 0) << w->asked.join('\n').toStdString();

    // SA, CT and sigma-0 added in the manager.
    w->dialogScripts["DlgDerivedVar"] << [](QDialog& form) {
        addTeosVariables(form);
        return false;
    };
    for (int i = 0; i < 12; ++i)
        w->dialogScripts["DlgIdentifyVar"] << identifyInput;
    w->dialogScripts["TextQuery"] << [](QDialog& form) {
        if (auto* edit = form.findChild<QLineEdit*>())
            edit->setText("0");
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(choose({"View", "Derived Variables"}));
    ASSERT_EQ(w->currentCollection()->derivedVarPtrList().size(), 3) << w->asked.join('\n').toStdString();

    // The sample dock's flags of the derived values at a sample where they have values.
    const QStringList rows = dockColumn(RMainWindow::CurrSampleDock, 0);
    QStringList values = dockColumn(RMainWindow::CurrSampleDock, 1);
    for (int step = 0; step < 20 && values.last().trimmed().isEmpty(); ++step) {
        press(Qt::Key_Down);
        values = dockColumn(RMainWindow::CurrSampleDock, 1);
    }
    const QStringList flags = dockColumn(RMainWindow::CurrSampleDock, 2);
    const int sample = view()->currentSample;
    QStringList shownFlags;
    for (const char* name : derivedNames) {
        const int row = rows.indexOf(QRegularExpression(".*" + QString::fromLatin1(name) + ".*"));
        ASSERT_GE(row, 0) << rows.join('\n').toStdString();
        ASSERT_FALSE(values.value(row).trimmed().isEmpty()) << name;
        shownFlags << flags.value(row);
    }
    saveShot(w, "journey-netcdf-derived-dock.png");

    // Exported with every variable.
    answerFileDialog(dir + "argo.nc");
    w->dialogScripts["DlgSelectItems"] << selectAll << selectAll;
    w->dialogScripts["DlgExportFileProperties"] << clickOk;
    ASSERT_TRUE(choose({"Export", "Station Data", "NetCDF File"}));
    ASSERT_TRUE(QFileInfo(dir + "argo.nc").isFile()) << boxesText().toStdString();

    QString errors;
    const QString dumped = journey::runTool(
        "/usr/bin/python3", {QDir::cleanPath(testDataDir() + "../import/netcdf/nc_export_dump.py"), dir + "argo.nc"},
        &errors);
    const QJsonObject file = QJsonDocument::fromJson(dumped.toUtf8()).object();
    const QJsonArray variables = file.value("vars").toArray();
    ASSERT_FALSE(variables.isEmpty()) << errors.toStdString();
    QHash<QString, QJsonObject> byLongName;
    int withoutUnits = 0;
    for (const QJsonValue& item : variables) {
        const QJsonObject var = item.toObject();
        QHash<QString, QString> attributes;
        for (const QJsonValue& a : var.value("attrs").toArray())
            attributes.insert(a.toArray().at(0).toString(), a.toArray().at(1).toVariant().toString());
        const QString name = var.value("name").toString();
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
            EXPECT_FALSE(it.value().contains('~')) << name.toStdString() << " " << it.key().toStdString() << ": "
                                                   << it.value().toStdString();
            EXPECT_NE(it.value().toStdString(), "?") << name.toStdString() << " " << it.key().toStdString();
        }
        if (attributes.value("long_name").startsWith("Upwelling radiance")) {
            EXPECT_FALSE(attributes.contains("units")) << name.toStdString();
            ++withoutUnits;
        }
        byLongName.insert(attributes.value("long_name"), var);
    }
    EXPECT_EQ(withoutUnits, 2) << "the template's original and adjusted upwelling radiance";
    // The markup as the characters it draws; the flags as the dock shows them.
    const QStringList plainNames = {"Absolute Salinity SA", "Conservative Temperature \u0398",
                                    "Potential Density Anomaly \u03c30"};
    for (int k = 0; k < plainNames.size(); ++k) {
        SCOPED_TRACE(derivedNames[k]);
        QString longName;
        for (auto it = byLongName.cbegin(); it != byLongName.cend(); ++it)
            if (it.key().startsWith(derivedNames[k]))
                longName = it.key();
        EXPECT_EQ(longName.toStdString(), plainNames.at(k).toStdString());
        const QJsonObject qc = byLongName.value("Quality flag of " + longName);
        const QJsonArray row = qc.value("values").toArray().at(0).toArray();
        ASSERT_GT(row.size(), sample);
        EXPECT_EQ(QString(QChar(row.at(sample).toInt())).toStdString(), shownFlags.at(k).toStdString());
    }

    // The side file names them alike.
    const QString side = QString::fromUtf8(journey::readAll(dir + "argo_nc_variables.txt"));
    EXPECT_FALSE(side.contains('~'));
    EXPECT_FALSE(side.contains("\t?\t"));
    EXPECT_TRUE(side.contains("\tConservative Temperature \u0398\t")) << side.toStdString();
}
