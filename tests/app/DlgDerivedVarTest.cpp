#include "MenuWindowFixture.h"
#include "Shots.h"

#include "app/RDockWidget.h"
#include "app/RDockWidgetTable.h"
#include "collops/RKeyVarInfo.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "derived/RMacro.h"
#include "dialogs/variables/DlgDerivedVar.h"
#include "dialogs/variables/DlgIdentifyVar.h"
#include "util/Formatting.h"
#include "util/RConfig.h"
#include "util/XChoice.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using D = DRVDVART::VarType;
using V = QELVariable;

template<typename W> W* child(QDialog& form, const char* name)
{
    W* w = form.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QTreeWidget* tree(QDialog& form)
{
    return child<QTreeWidget>(form, "choicesTree");
}

QListWidget* defined(QDialog& form)
{
    return child<QListWidget>(form, "definedList");
}

QTreeWidgetItem* groupItem(QDialog& form, const QString& group)
{
    const QList<QTreeWidgetItem*> found = tree(form)->findItems(group, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

QTreeWidgetItem* kindItem(QDialog& form, D kind)
{
    const QString text = toQString(RDrvdVariable::drvdVarInfo(kind).name);
    const QList<QTreeWidgetItem*> found = tree(form)->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    for (QTreeWidgetItem* item : found)
        if (item->parent())
            return item;
    return nullptr;
}

// The row of the variable of the id in the list of defined variables.
void selectDefined(QDialog& form, RCollection* collection, int id)
{
    defined(form)->setCurrentRow(collection->dataVarIdList(false, true).indexOf(id));
}

// What a derived variable is, by id: kind, inputs and parameters.
QString describe(RCollection* collection)
{
    QStringList lines;
    for (RDrvdVariable* var : collection->derivedVarPtrList()) {
        QStringList parts;
        for (int i : var->inputVarIDs())
            parts << QString::number(i);
        parts << "|";
        for (int i : var->iParams())
            parts << QString::number(i);
        parts << "|";
        for (double f : var->fParams())
            parts << QString::number(f, 'g', 10);
        parts << "|";
        for (const QString& text : var->sParams())
            parts << text;
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(var->varID())
                     .arg(int(var->drvdType()))
                     .arg(parts.join(' '), var->nameLabel(false));
    }
    return lines.join('\n');
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// File dialogs answered from a queue of paths; none left cancels.
class ManagerWindow : public MenuWindow
{
public:
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool, const QString&) override
    {
        fileDialogs << QStringLiteral("%1 | %2 | %3 | %4").arg(caption).arg(mode).arg(filters, startDir);
        if (fileAnswers.isEmpty())
            return false;
        path = fileAnswers.takeFirst();
        return true;
    }
    // Stands in for the expression editor when set.
    bool editExpression(RCollection* collection, QString& name, QString& units, int& decimals, QString& expression,
                        QVector<int>* inputIds, bool* saveAs) override
    {
        return expressionEditor
            ? expressionEditor(name, units, decimals, expression, *inputIds, *saveAs)
            : MenuWindow::editExpression(collection, name, units, decimals, expression, inputIds, saveAs);
    }
    QStringList fileDialogs;
    QStringList fileAnswers;
    std::function<bool(QString&, QString&, int&, QString&, QVector<int>&, bool&)> expressionEditor;
};

class DerivedVarManagerTest : public MenuWindowTest
{
protected:
    ManagerWindow* startManaged()
    {
        auto* w = new ManagerWindow;
        w->boxSink = &lastBoxes;
        return TestMainWindow::start(w) ? w : nullptr;
    }

    // A window over three stations of pressure, temperature and salinity, with two scatter windows,
    // pressure, temperature and salinity known as key variables.
    ManagerWindow* startOver(const QString& name)
    {
        ManagerWindow* w = startManaged();
        if (!w)
            return nullptr;
        const QString path = dir + name;
        EXPECT_EQ(fixture::createFromSpecs(path,
                                           {{"Pressure", "dbar", V::DOUBLE, 1},
                                            {"Temperature", "degC", V::DOUBLE, 3},
                                            {"Salinity", "", V::DOUBLE, 3}},
                                           QELCF6),
                  QEL::NoErr);
        {
            RCollection coll(path);
            EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
            RStation st(&coll, 10);
            for (int i = 0; i < 3; ++i) {
                const std::vector<double> p = {10, 100, 500, 1000};
                const std::vector<double> t = {18.0 - i, 12.0, 6.5, 3.9};
                const std::vector<double> s = {35.1, 35.0, 34.8, 34.9};
                EXPECT_EQ(fixture::appendStation(coll, st, QStringLiteral("C%1").arg(i + 1), {p, t, s}, 4), QEL::NoErr);
                EXPECT_EQ(st.readMetaData(i), QEL::NoErr);
                st.setMetaValue(V::METALONGITUDE, -20.0 + 5 * i, '0');
                st.setMetaValue(V::METALATITUDE, 40.0 + i, '0');
                EXPECT_EQ(st.writeMetaData(i), QEL::NoErr);
            }
        }
        RView* view = open(w, path);
        if (!view)
            return nullptr;
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        RKeyVarInfo* keys = w->collection()->keyVarInfo();
        keys->setVarID(KVPressure, 0);
        keys->setVarID(KVTemperature, 1);
        keys->setVarID(KVSalinity, 2);
        keys->save();
        view->setModified(false);
        return w;
    }

    // A variable of the kind made as a view file would give it; its id.
    static int addVariable(RCollection* collection, D kind, const QVector<int>& inputs, const QVector<int>& iParams,
                           const QVector<double>& fParams)
    {
        QEL::Status status = QEL::NoErr;
        QString message;
        const RDrvdVarInfo info = RDrvdVariable::drvdVarInfo(kind);
        auto* var = new RDrvdVariable(status, message, collection, info.name, info.units, kind, 3, inputs, iParams,
                                      fParams, {}, nullptr);
        EXPECT_EQ(status, QEL::NoErr) << message.toStdString();
        var->updateLabels();
        return collection->appendDerivedVar(var, QEL::missINT32);
    }

    // Runs the manager over the current view; the steps answer it and end it by its buttons.
    int runManager(MenuWindow* w, const std::function<void(QDialog&)>& steps)
    {
        w->dialogScripts["DlgDerivedVar"] << [&steps](QDialog& form) {
            steps(form);
            return false;
        };
        DlgDerivedVar dialog(w, w->collection(), &w->currentView()->dataWins);
        return dialog.exec();
    }

    QString settingsPath(MenuWindow* w) { return w->collection()->settingsFilePath(); }
};

} // namespace

TEST_F(DerivedVarManagerTest, GroupsAndRememberedGroup)
{
    MenuWindow* w = startOver("groups.qel");
    ASSERT_NE(w, nullptr);
    QStringList groups, expanded;
    ASSERT_EQ(runManager(w,
                         [&](QDialog& form) {
                             for (int i = 0; i < tree(form)->topLevelItemCount(); ++i) {
                                 QTreeWidgetItem* item = tree(form)->topLevelItem(i);
                                 groups << item->text(0);
                                 if (item->isExpanded())
                                     expanded << item->text(0);
                             }
                             EXPECT_EQ(form.windowTitle(), "Derived Variables");
                             EXPECT_EQ(form.size(), QSize(700, 500));
                             form.show();
                             saveShot(form, "derived-manager.png");
                             // A kind of another group becomes the remembered group as the dialog goes.
                             tree(form)->setCurrentItem(kindItem(form, D::AOU));
                             child<QPushButton>(form, "cancelButton")->click();
                         }),
              0);
    EXPECT_EQ(groups,
              QStringList({"Carbon", "Expressions, Derivatives, Integrals", "Gases", "Metadata",
                           "Physical Properties (EOS80)", "Physical Properties (TEOS-10)", "Special", "Time"}));
    EXPECT_EQ(expanded, QStringList {"Physical Properties (TEOS-10)"});

    // Next time Gases opens; a group item current when the dialog goes changes nothing.
    ASSERT_EQ(runManager(w,
                         [&](QDialog& form) {
                             EXPECT_TRUE(groupItem(form, "Gases")->isExpanded());
                             EXPECT_FALSE(groupItem(form, "Physical Properties (TEOS-10)")->isExpanded());
                             tree(form)->setCurrentItem(groupItem(form, "Time"));
                             EXPECT_FALSE(child<QPushButton>(form, "addButton")->isEnabled());
                             child<QPushButton>(form, "okButton")->click();
                         }),
              0);
    EXPECT_EQ(RConfig(settingsPath(w), nullptr, "Recent").getEntry("DerivedVarGroup"), "Gases");

    // A group that no longer exists leaves all collapsed.
    {
        RConfig recent(settingsPath(w), nullptr, "Recent");
        recent.setEntry("DerivedVarGroup", "Vanished Group");
    }
    ASSERT_EQ(runManager(w,
                         [&](QDialog& form) {
                             for (int i = 0; i < tree(form)->topLevelItemCount(); ++i)
                                 EXPECT_FALSE(tree(form)->topLevelItem(i)->isExpanded()) << i;
                             child<QPushButton>(form, "cancelButton")->click();
                         }),
              0);
}

// A double click on a kind adds a variable of it, on a group nothing; OK then accepts, and
// command 54 records the undo step and marks the view modified.
TEST_F(DerivedVarManagerTest, AddThroughTheCommand)
{
    MenuWindow* w = startOver("add.qel");
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    // The reference pressure.
    w->textAnswers = QStringList {"0"};
    w->dialogScripts["DlgDerivedVar"] << [w](QDialog& form) {
        emit tree(form)->itemDoubleClicked(groupItem(form, "Gases"), 0);
        EXPECT_EQ(defined(form)->count(), 0);
        emit tree(form)->itemDoubleClicked(kindItem(form, D::TEOS_POTDENSITY), 0);
        EXPECT_EQ(defined(form)->count(), 1);
        child<QPushButton>(form, "okButton")->click();
        return false;
    };
    w->processMenuID(54);
    ASSERT_NE(w->collection()->derivedVar(32000), nullptr);
    EXPECT_EQ(w->collection()->derivedVar(32000)->drvdType(), D::TEOS_POTDENSITY);
    EXPECT_TRUE(view->modified);
    EXPECT_EQ(view->undoMemos(), QStringList {"Edit Derived Variable(s)"});

    // OK without a change: nothing to record.
    const QStringList memos = view->undoMemos();
    view->setModified(false);
    w->dialogScripts["DlgDerivedVar"] << [](QDialog& form) {
        child<QPushButton>(form, "okButton")->click();
        return false;
    };
    w->processMenuID(54);
    EXPECT_FALSE(view->modified);
    EXPECT_EQ(view->undoMemos(), memos);
}

// Cancel puts back what there was, as new copies; what the edits wrote into the settings file stays.
TEST_F(DerivedVarManagerTest, CancelRestoresTheSet)
{
    MenuWindow* w = startOver("cancel.qel");
    ASSERT_NE(w, nullptr);
    RCollection* coll = w->collection();
    const int density = addVariable(coll, D::TEOS_POTDENSITY, {0, 1, 2}, {}, {1000});
    const int ph = addVariable(coll, D::PH_TCO2TALK, {0, 1, 2, 1, 2}, {3, 0}, {XCHOICE0, XCHOICE0});
    const int ratio = addVariable(coll, D::RATIO, {density, 1}, {}, {0.001});
    const QString before = describe(coll);
    w->textAnswers = QStringList {"0", "2000"};
    w->dialogScripts["DlgCarbonProperties"] << [](QDialog& form) {
        auto* constants = child<QComboBox>(form, "cbConstants");
        constants->setCurrentIndex(constants->findText("DOE Handbook 1994"));
        child<QPushButton>(form, "pbOK")->click();
        return false;
    };
    ASSERT_EQ(runManager(w,
                         [&](QDialog& form) {
                             emit tree(form)->itemDoubleClicked(kindItem(form, D::TEOS_POTTEMP), 0);
                             selectDefined(form, coll, ph);
                             EXPECT_TRUE(child<QPushButton>(form, "editButton")->isEnabled());
                             child<QPushButton>(form, "editButton")->click();
                             EXPECT_EQ(coll->derivedVar(ph)->iParam(0, -1), 0);
                             selectDefined(form, coll, density);
                             child<QPushButton>(form, "editButton")->click();
                             EXPECT_EQ(coll->derivedVar(density)->fParam(0, -1), 2000);
                             child<QPushButton>(form, "deleteButton")->click();
                             child<QPushButton>(form, "cancelButton")->click();
                         }),
              0);
    EXPECT_EQ(describe(coll), before);
    EXPECT_NE(coll->derivedVar(ratio), nullptr);
    EXPECT_EQ(RConfig(settingsPath(w), nullptr, "Carbon Parameter Settings").getIntEntry("EquConstants", -1), 0);
}

// Deleting a variable takes its dependants along without a question; the section coordinate
// stays.
TEST_F(DerivedVarManagerTest, DeleteTakesDependants)
{
    MenuWindow* w = startOver("delete.qel");
    ASSERT_NE(w, nullptr);
    RCollection* coll = w->collection();
    const int density = addVariable(coll, D::TEOS_POTDENSITY, {0, 1, 2}, {}, {0});
    const int ratio = addVariable(coll, D::RATIO, {density, 1}, {}, {0.001});
    const int other = addVariable(coll, D::TEOS_POTTEMP, {0, 1, 2}, {}, {0});
    const int section = addVariable(coll, D::SECTION_COORDINATE, {}, {}, {});
    ASSERT_EQ(section, 200000);
    w->asked.clear();
    ASSERT_EQ(runManager(w,
                         [&](QDialog& form) {
                             selectDefined(form, coll, density);
                             form.show();
                             saveShot(form, "derived-manager-defined.png");
                             selectDefined(form, coll, section);
                             EXPECT_EQ(defined(form)->currentRow(), 3);
                             EXPECT_FALSE(child<QPushButton>(form, "deleteButton")->isEnabled());
                             EXPECT_FALSE(child<QPushButton>(form, "editButton")->isEnabled());
                             child<QPushButton>(form, "deleteButton")->click();
                             EXPECT_NE(coll->derivedVar(section), nullptr);
                             selectDefined(form, coll, density);
                             EXPECT_TRUE(child<QPushButton>(form, "deleteButton")->isEnabled());
                             child<QPushButton>(form, "deleteButton")->click();
                             child<QPushButton>(form, "okButton")->click();
                         }),
              1);
    EXPECT_EQ(coll->derivedVar(density), nullptr);
    EXPECT_EQ(coll->derivedVar(ratio), nullptr);
    EXPECT_NE(coll->derivedVar(other), nullptr);
    EXPECT_NE(coll->derivedVar(section), nullptr);
    EXPECT_EQ(w->asked, QStringList {"DlgDerivedVar"});
}

// Carbonate edits: no change writes nothing; an identification given up leaves variable and
// settings file as they were; a finished one stores settings and parameters.
TEST_F(DerivedVarManagerTest, CarbonateEdits)
{
    MenuWindow* w = startOver("carbon.qel");
    ASSERT_NE(w, nullptr);
    RCollection* coll = w->collection();
    const int ph = addVariable(coll, D::PH_TCO2TALK, {0, 1, 2, 1, 2}, {3, 0}, {XCHOICE0, XCHOICE0});
    const int anyPair
        = addVariable(coll, D::PH_ANYP, {0, 1, 2, 1, 2}, {0, 0, 3, 0, 0}, {XCHOICE0, XCHOICE0, XCHOICE0, XCHOICE0});
    const QByteArray settingsBefore = fileBytes(settingsPath(w));
    const QString before = describe(coll);

    w->dialogScripts["DlgCarbonProperties"] << [](QDialog& form) {
        child<QPushButton>(form, "pbOK")->click();
        return false;
    };
    // The pair ALK,pH needs the pH variable, which nobody identifies.
    w->dialogScripts["DlgCarbonProperties"] << [](QDialog& form) {
        auto* pairs = child<QComboBox>(form, "cbInputVars");
        pairs->setCurrentIndex(pairs->findText("ALK,pH"));
        child<QPushButton>(form, "pbOK")->click();
        return false;
    };
    QString identificationTitle;
    w->dialogScripts["DlgIdentifyVar"] << [&identificationTitle](QDialog& form) {
        identificationTitle = form.windowTitle();
        child<QPushButton>(form, "cancelButton")->click();
        return false;
    };
    ASSERT_EQ(runManager(w,
                         [&](QDialog& form) {
                             selectDefined(form, coll, ph);
                             child<QPushButton>(form, "editButton")->click();
                             selectDefined(form, coll, anyPair);
                             child<QPushButton>(form, "editButton")->click();
                             child<QPushButton>(form, "okButton")->click();
                         }),
              0);
    EXPECT_EQ(describe(coll), before);
    EXPECT_EQ(fileBytes(settingsPath(w)), settingsBefore);
    EXPECT_TRUE(identificationTitle.startsWith("Settings - pH")) << identificationTitle.toStdString();

    // Identified: the slots, parameters and settings follow the dialog.
    w->dialogScripts["DlgCarbonProperties"] << [](QDialog& form) {
        auto* pairs = child<QComboBox>(form, "cbInputVars");
        pairs->setCurrentIndex(pairs->findText("ALK,pH"));
        auto* pressure = child<QComboBox>(form, "cbPressIn");
        pressure->setCurrentIndex(2);
        pressure->setEditText("5");
        child<QPushButton>(form, "pbOK")->click();
        return false;
    };
    // Alkalinity, then pH.
    QStringList roles;
    for (int id : {1, 2})
        w->dialogScripts["DlgIdentifyVar"] << [id, &roles](QDialog& form) {
            auto& identify = static_cast<DlgIdentifyVar&>(form);
            roles << child<QLabel>(form, "txtLabel")->text();
            identify.setCurrentRow(identify.rowIds().indexOf(id));
            child<QPushButton>(form, "okButton")->click();
            return false;
        };
    ASSERT_EQ(runManager(w,
                         [&](QDialog& form) {
                             selectDefined(form, coll, anyPair);
                             child<QPushButton>(form, "editButton")->click();
                             child<QPushButton>(form, "okButton")->click();
                         }),
              1);
    const RDrvdVariable* edited = coll->derivedVar(anyPair);
    EXPECT_EQ(edited->iParam(1, -1), int(OCSAlkPh));
    EXPECT_EQ(edited->fParam(0, -1), 5.0);
    EXPECT_EQ(edited->inputVarID(3), 1);
    EXPECT_EQ(edited->inputVarID(4), 2);
    EXPECT_EQ(roles,
              QStringList({QString::fromUtf8("Identify: Total Alkalinity [\u03bcmol/kg]"), "Identify: Seawater pH"}));
    RConfig carbon(settingsPath(w), nullptr, "Carbon Parameter Settings");
    EXPECT_EQ(carbon.getIntEntry("InputType", -1), int(OCSAlkPh));
    EXPECT_EQ(carbon.getFloatEntry("Input Pressure [dbar]", -1), 5.0);

    // Constants the program does not know open as the handbook's and come back as such.
    const int unknown = addVariable(coll, D::PH_TCO2TALK, {0, 1, 2, 1, 2}, {7, 0}, {XCHOICE0, XCHOICE0});
    QString shown;
    w->dialogScripts["DlgCarbonProperties"] << [&shown](QDialog& form) {
        shown = child<QComboBox>(form, "cbConstants")->currentText();
        child<QPushButton>(form, "pbOK")->click();
        return false;
    };
    ASSERT_EQ(runManager(w,
                         [&](QDialog& form) {
                             selectDefined(form, coll, unknown);
                             child<QPushButton>(form, "editButton")->click();
                             child<QPushButton>(form, "okButton")->click();
                         }),
              1);
    EXPECT_EQ(shown, "Best Practices Handbook 2007");
    EXPECT_EQ(coll->derivedVar(unknown)->iParam(0, -1), 3);
    EXPECT_EQ(RConfig(settingsPath(w), nullptr, "Carbon Parameter Settings").getIntEntry("EquConstants", -1), 3);
}

// Editing a variable that an isosurface variable shows drops the cached values.
TEST_F(DerivedVarManagerTest, EditClearsIsosurfaceValues)
{
    MenuWindow* w = startOver("iso.qel");
    ASSERT_NE(w, nullptr);
    RCollection* coll = w->collection();
    RView* view = w->currentView();
    ASSERT_NE(view->isoVarSet, nullptr);
    const int density = addVariable(coll, D::TEOS_POTDENSITY, {0, 1, 2}, {}, {0});
    const int key = view->isoVarSet->appendVar(new RIsoVariable(view->isoVarSet, density, 0, 100.0), QEL::missINT32);
    RIsoVariable* iso = view->isoVarSet->var(key);
    ASSERT_NE(iso, nullptr);
    const double atZero = iso->value(0);
    EXPECT_NE(iso->values(), nullptr);
    w->textAnswers = QStringList {"1000"};
    ASSERT_EQ(runManager(w,
                         [&](QDialog& form) {
                             selectDefined(form, coll, density);
                             child<QPushButton>(form, "editButton")->click();
                             child<QPushButton>(form, "okButton")->click();
                         }),
              1);
    EXPECT_EQ(iso->values(), nullptr);
    EXPECT_EQ(coll->derivedVar(density)->fParam(0, 0), 1000);
    // Computed again at the new reference pressure.
    EXPECT_GT(iso->value(0), atZero + 1);
}

// Editing a variable under an isosurface variable asks the surface windows showing that
// isosurface variable to reload, and no other.
TEST_F(DerivedVarManagerTest, EditReloadsTheSurfaceWindowsOfItsIsosurface)
{
    MenuWindow* w = startOver("isoreload.qel");
    ASSERT_NE(w, nullptr);
    RCollection* coll = w->collection();
    RView* view = w->currentView();
    ASSERT_NE(view->isoVarSet, nullptr);
    const int density = addVariable(coll, D::TEOS_POTDENSITY, {0, 1, 2}, {}, {0});
    const int ofDensity
        = view->isoVarSet->appendVar(new RIsoVariable(view->isoVarSet, density, 0, 100.0), QEL::missINT32);
    const int ofTemperature
        = view->isoVarSet->appendVar(new RIsoVariable(view->isoVarSet, 1, 0, 100.0), QEL::missINT32);
    RDataWindow* showing = view->appendDataWindow(nullptr, RDataWindow::SURFACE, 8, 2, 10, 2, ofDensity, false,
                                                  ofTemperature, false, QEL::missINT32, false);
    RDataWindow* other = view->appendDataWindow(nullptr, RDataWindow::SURFACE, 8, 2, 10, 2, ofTemperature, false,
                                                ofTemperature, false, QEL::missINT32, false);
    ASSERT_EQ(showing->xVar, RVarIdentifier(ofDensity, RVarIdentifier::IsoVar));
    for (RDataWindow* window : view->dataWins)
        window->setDone(RDataWindow::EndOfSteps);
    w->textAnswers = QStringList {"1000"};
    ASSERT_EQ(runManager(w,
                         [&](QDialog& form) {
                             selectDefined(form, coll, density);
                             child<QPushButton>(form, "editButton")->click();
                             child<QPushButton>(form, "okButton")->click();
                         }),
              1);
    EXPECT_TRUE(showing->isToDo(RDataWindow::LoadData));
    EXPECT_FALSE(other->isToDo(RDataWindow::LoadData));
}

// OK without a change is the rejected result; the data windows keep their axis variables and
// are asked for nothing.
TEST_F(DerivedVarManagerTest, OkWithoutAChangeLeavesTheWindowsAlone)
{
    MenuWindow* w = startOver("nochange.qel");
    ASSERT_NE(w, nullptr);
    RCollection* coll = w->collection();
    RView* view = w->currentView();
    const int density = addVariable(coll, D::TEOS_POTDENSITY, {0, 1, 2}, {}, {0});
    ASSERT_EQ(view->dataWins.size(), 2);
    view->dataWins[0]->setAxisVariable(RProjector::X, RVarIdentifier(density, RVarIdentifier::DataVar), false);
    view->dataWins[1]->setAxisVariable(RProjector::Y, RVarIdentifier(2, RVarIdentifier::DataVar), true);
    QList<QList<RVarIdentifier>> axes;
    for (RDataWindow* window : view->dataWins) {
        window->setDone(RDataWindow::EndOfSteps);
        axes << QList<RVarIdentifier>({window->xVar, window->yVar, window->zVar});
    }
    const QString before = describe(coll);
    ASSERT_EQ(runManager(w,
                         [&](QDialog& form) {
                             selectDefined(form, coll, density);
                             child<QPushButton>(form, "okButton")->click();
                         }),
              0);
    EXPECT_EQ(describe(coll), before);
    for (int i = 0; i < view->dataWins.size(); ++i) {
        RDataWindow* window = view->dataWins.at(i);
        EXPECT_EQ(QList<RVarIdentifier>({window->xVar, window->yVar, window->zVar}), axes.at(i)) << i;
        EXPECT_FALSE(window->isToDo(RDataWindow::LoadData)) << i;
    }
}

namespace {

// Potential density anomaly at 0 dbar from longitude, latitude, pressure, in-situ temperature
// and practical salinity, one sample a line, as the oceanographers' own library computes it.
QList<double> gswPotentialDensityAnomaly(const QByteArray& samples)
{
    const char* script = "import sys, gsw\n"
                         "for line in sys.stdin:\n"
                         "    lon, lat, p, t, sp = map(float, line.split())\n"
                         "    sa = gsw.SA_from_SP(sp, p, lon, lat)\n"
                         "    ct = gsw.CT_from_t(sa, t, p)\n"
                         "    print(repr(float(gsw.rho(sa, ct, 0.0)) - 1000.0))\n";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script});
    python.write(samples);
    python.closeWriteChannel();
    QList<double> values;
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return values;
    }
    for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            values << line.toDouble();
    return values;
}

} // namespace

// Main road: a command file opens the Argo sample, the manager adds a TEOS-10 potential density,
// whose values agree with the reference library; it is drawn, exported and saved with the view,
// and a fresh view loads it back from that file.
TEST_F(DerivedVarManagerTest, ArgoPotentialDensityEndToEnd)
{
    ManagerWindow* w = startManaged();
    ASSERT_NE(w, nullptr);
    w->keepOpen = true;
    const QString path = copyOfInstalled("SAVE", dir);
    const QString commands = dir + "open.cmd";
    {
        QFile file(commands);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("open_collection " + path.toUtf8() + ", $FullScreenMap$\n");
    }
    ASSERT_TRUE(w->processCommandFile(commands, nullptr, false)) << w->boxes.join('\n').toStdString();
    RCollection* coll = w->collection();
    RView* view = w->currentView();
    ASSERT_NE(coll, nullptr);
    ASSERT_NE(view, nullptr);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    ASSERT_GT(coll->stationCount(), 0);
    // The original pressure, temperature and salinity.
    RKeyVarInfo* keys = coll->keyVarInfo();
    keys->setVarID(KVPressure, 0);
    keys->setVarID(KVTemperature, 2);
    keys->setVarID(KVSalinity, 4);
    view->setModified(false);

    w->textAnswers = QStringList {"0"};
    w->dialogScripts["DlgDerivedVar"] << [](QDialog& form) {
        QTreeWidgetItem* group = groupItem(form, "Physical Properties (TEOS-10)");
        EXPECT_TRUE(group && group->isExpanded());
        tree(form)->setCurrentItem(kindItem(form, D::TEOS_POTDENSITY));
        child<QPushButton>(form, "addButton")->click();
        child<QPushButton>(form, "okButton")->click();
        return false;
    };
    w->processMenuID(54);
    RDrvdVariable* density = coll->derivedVar(32000);
    ASSERT_NE(density, nullptr);
    EXPECT_EQ(density->drvdType(), D::TEOS_POTDENSITY);
    EXPECT_EQ(view->undoMemos(), QStringList {"Edit Derived Variable(s)"});
    EXPECT_TRUE(view->modified);
    ASSERT_TRUE(toQString(RDrvdVariable::drvdVarInfo(D::TEOS_POTDENSITY).name).contains("Anomaly"));

    // Every sample with all three inputs, against the reference.
    QByteArray samples;
    QList<double> ours;
    RStation st(coll, 1000);
    for (int id = 0; id < coll->stationCount(); ++id) {
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        const int n = st.sampleCount();
        // Each array is copied at once: the station's memory area may move on the next request.
        const auto values = [&st, n](const QELVariable* v) {
            const double* a = st.data(v, false);
            return a ? std::vector<double>(a, a + n) : std::vector<double>();
        };
        const std::vector<double> pv = values(coll->dataVar(0));
        const std::vector<double> tv = values(coll->dataVar(2));
        const std::vector<double> spv = values(coll->dataVar(4));
        const std::vector<double> sigmav = values(density);
        if (n == 0 || pv.empty() || tv.empty() || spv.empty() || sigmav.empty())
            continue;
        const double* p = pv.data();
        const double* t = tv.data();
        const double* sp = spv.data();
        const double* sigma = sigmav.data();
        for (int k = 0; k < n; ++k) {
            if (p[k] == QEL::missDOUBLE || t[k] == QEL::missDOUBLE || sp[k] == QEL::missDOUBLE)
                continue;
            samples += QByteArray::number(st.metaLongitude(), 'g', 17) + ' '
                + QByteArray::number(st.metaLatitude(), 'g', 17) + ' ' + QByteArray::number(p[k], 'g', 17) + ' '
                + QByteArray::number(t[k], 'g', 17) + ' ' + QByteArray::number(sp[k], 'g', 17) + '\n';
            ours << sigma[k];
        }
    }
    ASSERT_GT(ours.size(), 100);
    const QList<double> reference = gswPotentialDensityAnomaly(samples);
    ASSERT_EQ(reference.size(), ours.size());
    double worst = 0;
    for (int i = 0; i < ours.size(); ++i)
        worst = std::max(worst, std::fabs(ours.at(i) - reference.at(i)));
    EXPECT_LT(worst, 1e-3);

    // A scatter window of the density against pressure, drawn and exported.
    RDataWindow* scatter
        = view->appendDataWindow(nullptr, RDataWindow::SCATTER, 8, 2, 10, 2, 32000, false, 0, true, -1, false);
    const int number = view->dataWins.indexOf(scatter) + 1;
    view->setFullRanges(number);
    w->drawCanvas(true, 0);
    const QString script = dir + "export.cmd";
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const int dpi = int(view->cnvsWin->xPixelsPerCm * 2.54);
        file.write("set_base_directory " + dir.toUtf8() + "\nexport_graphics " + QByteArray::number(number)
                   + ", scatter.png, " + QByteArray::number(dpi) + "\nsave_view argo.xview\n");
    }
    ASSERT_TRUE(w->processCommandFile(script, nullptr, false)) << w->boxes.join('\n').toStdString();
    const QImage picture(dir + "scatter.png");
    ASSERT_FALSE(picture.isNull());
    saveShot(picture, "argo-scatter.png");
    const QRect plot = scatter->plotRect.translated(-scatter->RWindow::boundingRect.topLeft())
                           .adjusted(3, 3, -3, -3)
                           .intersected(picture.rect());
    ASSERT_FALSE(plot.isEmpty());
    const QRgb background = mostCommonColour(picture, plot, picture.pixel(plot.center()));
    // Grid lines fill whole rows or columns of the plot; data marks do not.
    const auto isDrawn
        = [&](int x, int y) { return picture.pixel(x, y) != background && qAlpha(picture.pixel(x, y)) > 0; };
    QVector<int> rowCounts(picture.height()), columnCounts(picture.width());
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            if (isDrawn(x, y)) {
                ++rowCounts[y];
                ++columnCounts[x];
            }
    int marks = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            if (isDrawn(x, y) && rowCounts[y] < plot.width() / 2 && columnCounts[x] < plot.height() / 2)
                ++marks;
    EXPECT_GT(marks, 50);

    // The view file holds the variable, which the manager reads into a fresh view.
    QFile saved(dir + "argo.xview");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(&saved));
    const QDomElement variable
        = document.documentElement().firstChildElement("DerivedVariables").firstChildElement("Variable");
    ASSERT_FALSE(variable.isNull());
    EXPECT_EQ(variable.attribute("type").toInt(), int(D::TEOS_POTDENSITY));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("load_view $FullScreenMap$\n");
    }
    ASSERT_TRUE(w->processCommandFile(script, nullptr, false)) << w->boxes.join('\n').toStdString();
    ASSERT_NE(w->currentView(), nullptr);
    // The template view keeps the collection's variables: the set is emptied first.
    w->collection()->deleteDerivedVars({});
    ASSERT_EQ(w->collection()->derivedVar(32000), nullptr);
    // A view file of another collection is passed over.
    {
        QDomDocument foreign = document.cloneNode(true).toDocument();
        foreign.documentElement().setAttribute("collection", "Other");
        QFile file(dir + "other.xview");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(foreign.toByteArray());
    }
    w->fileAnswers = QStringList {dir + "other.xview"};
    w->dialogScripts["DlgDerivedVar"] << [](QDialog& form) {
        child<QPushButton>(form, "pbLoadFromView")->click();
        EXPECT_EQ(defined(form)->count(), 0);
        child<QPushButton>(form, "okButton")->click();
        return false;
    };
    w->processMenuID(54);
    EXPECT_EQ(w->collection()->derivedVarPtrList().size(), 0);

    w->fileDialogs.clear();
    w->fileAnswers = QStringList {dir + "argo.xview"};
    w->dialogScripts["DlgDerivedVar"] << [](QDialog& form) {
        child<QPushButton>(form, "pbLoadFromView")->click();
        child<QPushButton>(form, "okButton")->click();
        return false;
    };
    w->processMenuID(54);
    ASSERT_EQ(w->fileDialogs.size(), 1) << w->fileDialogs.join('\n').toStdString();
    EXPECT_TRUE(w->fileDialogs.first().startsWith("Load from View ... | 0 | QEL Views (*.xview) | "))
        << w->fileDialogs.first().toStdString();
    ASSERT_NE(w->collection()->derivedVar(32000), nullptr);
    EXPECT_EQ(w->collection()->derivedVar(32000)->drvdType(), D::TEOS_POTDENSITY);
    w->keepOpen = false;
}

// The reference-value edits ask their questions under the variable's name; a cancelled question,
// the second one too, leaves the variable as it was.
TEST_F(DerivedVarManagerTest, ReferenceValueEdits)
{
    ManagerWindow* w = startOver("reference.qel");
    ASSERT_NE(w, nullptr);
    RCollection* coll = w->collection();
    const QString pressure = RDrvdVariable::refQueryStr.value(RefPressure);
    const QString salinity = RDrvdVariable::refQueryStr.value(RefSalinity);
    const QString temperature = RDrvdVariable::refQueryStr.value(RefTemperature);
    struct
    {
        const char* what;
        D kind;
        QVector<int> inputs;
        QVector<double> given;
        QStringList answers; // a null answer cancels
        QStringList prompts;
        QVector<double> result;
    } cases[] = {
        {"potential temperature", D::POTTEMP, {0, 1, 2}, {0}, {"1000"}, {pressure}, {1000}},
        {"TEOS-10 density", D::TEOS_POTDENSITY, {0, 1, 2}, {0}, {"2000"}, {pressure}, {2000}},
        {"ratio", D::RATIO, {1, 2}, {0.001}, {"0.5"}, {RDrvdVariable::refQueryStr.value(RefDenominatorMinimum)}, {0.5}},
        {"integral", D::INTEGRAL, {0, 1}, {0}, {"50"}, {RDrvdVariable::refQueryStr.value(RefIntegrationStart)}, {50}},
        {"specific volume anomaly",
         D::SPECIFICVOLANOM,
         {0, 1, 2},
         {35, 0},
         {"34.5", "2"},
         {salinity, temperature},
         {34.5, 2}},
        {"second question cancelled",
         D::SPECIFICVOLANOM,
         {0, 1, 2},
         {35, 0},
         {"34.5", QString()},
         {salinity, temperature},
         {35, 0}},
        {"TEOS-10 specific volume anomaly", D::TEOS_SPECIFICVOLANOM, {0, 1, 2}, {35}, {"34"}, {salinity}, {34}},
        {"cancelled", D::POTTEMP, {0, 1, 2}, {0}, {QString()}, {pressure}, {0}},
    };
    for (const auto& k : cases) {
        coll->deleteDerivedVars({});
        const int id = addVariable(coll, k.kind, k.inputs, {}, k.given);
        const QString name = toQString(coll->derivedVar(id)->nameLabel(false));
        w->asked.clear();
        w->textAnswers = k.answers;
        const bool changes = k.result != k.given;
        ASSERT_EQ(runManager(w,
                             [&](QDialog& form) {
                                 selectDefined(form, coll, id);
                                 EXPECT_TRUE(child<QPushButton>(form, "editButton")->isEnabled()) << k.what;
                                 child<QPushButton>(form, "editButton")->click();
                                 child<QPushButton>(form, "okButton")->click();
                             }),
                  changes ? 1 : 0)
            << k.what;
        QStringList prompts;
        for (const QString& prompt : k.prompts)
            prompts << "text: " + name + " | " + prompt;
        EXPECT_EQ(w->asked.filter("text: "), prompts) << k.what;
        EXPECT_EQ(coll->derivedVar(id)->fParams(), k.result) << k.what;
    }
}

// The aggregated variable's sources are replaced as the dialog gives them, fewer too; the
// expression edit asks the main window, which does not edit expressions here.
TEST_F(DerivedVarManagerTest, AggregateAndExpressionEdits)
{
    ManagerWindow* w = startOver("aggregate.qel");
    ASSERT_NE(w, nullptr);
    RCollection* coll = w->collection();
    const int aggregate = addVariable(coll, D::AGGREGATEDVAR, {1, 2}, {0, 0, 1}, {1, 1, 0, 0});
    QEL::Status status = QEL::NoErr;
    QString message;
    auto* expression = new RDrvdVariable(status, message, coll, "Twice", "degC", D::EXPRESSION, 2, {1}, {}, {},
                                         {QString(), "#1 2 *"}, nullptr);
    ASSERT_EQ(status, QEL::NoErr) << message.toStdString();
    const int twice = coll->appendDerivedVar(expression, QEL::missINT32);
    w->dialogScripts["DlgAggregatedVar"] << [](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Aggregated Variable");
        form.findChild<QTableWidget*>("tblInpVars")->selectRow(0);
        child<QPushButton>(form, "pbDelete")->click();
        form.findChild<QLineEdit*>("leLabel")->setText("Salinity only");
        child<QPushButton>(form, "okButton")->click();
        return false;
    };
    ASSERT_EQ(runManager(w,
                         [&](QDialog& form) {
                             selectDefined(form, coll, twice);
                             child<QPushButton>(form, "editButton")->click();
                             selectDefined(form, coll, aggregate);
                             child<QPushButton>(form, "editButton")->click();
                             child<QPushButton>(form, "okButton")->click();
                         }),
              1);
    const RDrvdVariable* edited = coll->derivedVar(aggregate);
    EXPECT_EQ(edited->inputVarIDs(), QVector<int>({2}));
    EXPECT_EQ(edited->iParams(), QVector<int>({0, 1}));
    EXPECT_EQ(edited->fParams(), QVector<double>({1, 0}));
    EXPECT_EQ(edited->nameLabel(false), "Salinity only");
    EXPECT_EQ(coll->derivedVar(twice)->sParam(1, QString()), "#1 2 *");
}

// The completion of a new variable asks the main window, which runs the settings dialogs.
TEST_F(DerivedVarManagerTest, WindowRunsTheSettingsDialogs)
{
    ManagerWindow* w = startOver("settings.qel");
    ASSERT_NE(w, nullptr);
    QEL::CO2EquConstants constants = QEL::co2BestPractices2007;
    OCSInputType pair = OCSAlkDic;
    double inP = XCHOICE0, inT = XCHOICE0, outP = XCHOICE0, outT = XCHOICE1;
    QEL::pH_Scale inScale = QEL::pHTotal, outScale = QEL::pHTotal;
    QString title;
    w->dialogScripts["DlgCarbonProperties"] << [&title](QDialog& form) {
        title = form.windowTitle();
        auto* constantsBox = child<QComboBox>(form, "cbConstants");
        constantsBox->setCurrentIndex(constantsBox->findText("Millero / Mehrbach"));
        child<QPushButton>(form, "pbOK")->click();
        return false;
    };
    EXPECT_TRUE(w->editCarbonSettings("Settings - pH", w->collection(), D::PH_TCO2TALK, &constants, &pair, &inP, &inT,
                                      &outP, &outT, &inScale, &outScale));
    EXPECT_EQ(title, "Settings - pH");
    EXPECT_EQ(constants, QEL::co2Mehrbach1973Refit1987);
    EXPECT_EQ(outT, XCHOICE1);
    // Unanswered: cancelled, nothing written.
    EXPECT_FALSE(w->editCarbonSettings("Settings - pH", w->collection(), D::PH_TCO2TALK, &constants, &pair, &inP, &inT,
                                       &outP, &outT, &inScale, &outScale));
    EXPECT_EQ(constants, QEL::co2Mehrbach1973Refit1987);

    for (int mode : {0, 1}) {
        QString name = "O", units = "u";
        int decimals = 2;
        QVector<int> ids {1}, iParams {0, 0};
        QVector<double> fParams {1, 0};
        bool addShown = false;
        w->dialogScripts["DlgAggregatedVar"] << [&addShown](QDialog& form) {
            addShown = !child<QPushButton>(form, "pbAdd")->isHidden();
            child<QPushButton>(form, "okButton")->click();
            return false;
        };
        EXPECT_TRUE(w->editAggregatedVar("Converted Variable", w->collection(), &name, &units, &decimals, &ids,
                                         &iParams, &fParams, mode));
        EXPECT_EQ(addShown, mode == 0) << mode;
        EXPECT_EQ(iParams, QVector<int>({0, 0}));
    }
}

// An expression edit takes what the editor gives: labels, program and inputs, and saves the macro
// when asked; Cancel puts the variable back but leaves the macro file.
TEST_F(DerivedVarManagerTest, ExpressionEditSavesTheMacro)
{
    ManagerWindow* w = startOver("macro.qel");
    ASSERT_NE(w, nullptr);
    RCollection* coll = w->collection();
    QEL::Status status = QEL::NoErr;
    QString message;
    auto* expression = new RDrvdVariable(status, message, coll, "Twice", "degC", D::EXPRESSION, 2, {1}, {}, {},
                                         {QString(), "#1 2 *"}, nullptr);
    ASSERT_EQ(status, QEL::NoErr) << message.toStdString();
    const int id = coll->appendDerivedVar(expression, QEL::missINT32);
    const QString before = describe(coll);
    QString given;
    w->expressionEditor = [&given](QString& name, QString& units, int& decimals, QString& program, QVector<int>& inputs,
                                   bool& saveAs) {
        given = QStringLiteral("%1 | %2 | %3 | %4 | %5").arg(name, units).arg(decimals).arg(program).arg(inputs.size());
        name = "Sum";
        units = "psu";
        decimals = 4;
        program = "#1 #2 +";
        inputs = {1, 2};
        saveAs = true;
        return true;
    };
    const QString macroPath = dir + "Sum.mac";
    w->fileAnswers = QStringList {macroPath};
    ASSERT_EQ(runManager(w,
                         [&](QDialog& form) {
                             selectDefined(form, coll, id);
                             child<QPushButton>(form, "editButton")->click();
                             const RDrvdVariable* edited = coll->derivedVar(id);
                             EXPECT_EQ(edited->nameLabel(false), "Sum");
                             EXPECT_EQ(edited->unitLabel(false), "psu");
                             EXPECT_EQ(edited->decimalCount(), 4);
                             EXPECT_EQ(edited->inputVarIDs(), QVector<int>({1, 2}));
                             EXPECT_EQ(edited->sParam(1, QString()), "#1 #2 +");
                             EXPECT_EQ(edited->sParam(0, QString()), macroPath);
                             ASSERT_NE(edited->macro(), nullptr);
                             EXPECT_EQ(edited->macro()->expression, "#1 #2 +");
                             EXPECT_FALSE(edited->macro()->modified);
                             child<QPushButton>(form, "cancelButton")->click();
                         }),
              0);
    EXPECT_EQ(given, "Twice | degC | 2 | #1 2 * | 1");
    ASSERT_EQ(w->fileDialogs.size(), 1);
    EXPECT_EQ(w->fileDialogs.first(), "Save QEL macro | 3 | QEL Macro Files (*.mac) | ");
    EXPECT_TRUE(QFile::exists(macroPath));
    EXPECT_EQ(describe(coll), before);

    // A program that does not compile changes nothing.
    w->expressionEditor = [](QString&, QString&, int&, QString& program, QVector<int>&, bool&) {
        program = "#1 +";
        return true;
    };
    EXPECT_EQ(runManager(w,
                         [&](QDialog& form) {
                             selectDefined(form, coll, id);
                             child<QPushButton>(form, "editButton")->click();
                             child<QPushButton>(form, "okButton")->click();
                         }),
              0);
    EXPECT_EQ(describe(coll), before);
}

// The docks show a variable the manager added at once, with its value for the current sample, as
// the station reads it.
TEST_F(DerivedVarManagerTest, AddedVariableShowsInTheSampleDock)
{
    ManagerWindow* w = startOver("dock.qel");
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    view->currentChanged(view->mapWin->validStations.stationId(1), 2, false);
    RDockWidget* dock = w->dockWidget(RMainWindow::CurrSampleDock);
    ASSERT_NE(dock, nullptr);
    ASSERT_EQ(dock->table()->rowCount(), 3);
    w->textAnswers = QStringList {"0"};
    w->dialogScripts["DlgDerivedVar"] << [](QDialog& form) {
        emit tree(form)->itemDoubleClicked(kindItem(form, D::TEOS_POTDENSITY), 0);
        child<QPushButton>(form, "okButton")->click();
        return false;
    };
    w->action(54)->trigger();
    RDrvdVariable* density = w->collection()->derivedVar(32000);
    ASSERT_NE(density, nullptr);

    RStation st(w->collection(), 10);
    ASSERT_EQ(st.readData(view->currentStation), QEL::NoErr);
    const double* values = st.data(density, false);
    ASSERT_NE(values, nullptr);
    const double expected = values[view->currentSample];
    ASSERT_NE(expected, QEL::missDOUBLE);
    int row = -1;
    QStringList labels;
    for (int r = 0; r < dock->table()->rowCount(); ++r) {
        labels << dock->valueAt(r, 0);
        if (labels.last().contains("Potential Density Anomaly"))
            row = r;
    }
    ASSERT_GE(row, 0) << labels.join('|').toStdString();
    EXPECT_NEAR(dock->valueAt(row, 1).toDouble(), expected, std::pow(10.0, -density->decimalCount()))
        << dock->valueAt(row, 1).toStdString();
    // Its flag is that of a value, not of a missing one.
    EXPECT_EQ(dock->valueAt(row, 2), dock->valueAt(1, 2));
    w->show();
    saveShot(dock, "sample-dock-density.png");
}
