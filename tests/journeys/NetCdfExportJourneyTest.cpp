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

namespace {

const char* const derivedNames[] = {"Absolute Salinity", "Conservative Temperature", "Potential Density Anomaly"};

} // namespace

class NetCdfExport : public Journey
{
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
        w->dialogScripts[form] << journey::clickOk;
    ASSERT_TRUE(choose({"Import", "Argo Formats", "Profiles"}));
    ASSERT_GT(w->currentCollection()->stationCount(), 0) << w->asked.join('\n').toStdString();

    // SA, CT and sigma-0 added in the manager.
    w->dialogScripts["DlgDerivedVar"] << [](QDialog& form) {
        journey::addTeosVariables(form, {derivedNames[0], derivedNames[1], derivedNames[2]});
        return false;
    };
    for (int i = 0; i < 12; ++i)
        w->dialogScripts["DlgIdentifyVar"] << [](QDialog& form) {
            journey::identifyAdjustedInput(form);
            return false;
        };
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
    w->dialogScripts["DlgSelectItems"] << journey::selectAll << journey::selectAll;
    w->dialogScripts["DlgExportFileProperties"] << journey::clickOk;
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
