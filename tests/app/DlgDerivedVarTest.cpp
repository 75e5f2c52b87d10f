#include "MenuWindowFixture.h"

#include "collops/RKeyVarInfo.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "dialogs/variables/DlgDerivedVar.h"
#include "util/Formatting.h"
#include "util/RConfig.h"
#include "util/XChoice.h"
#include "dialogs/variables/DlgIdentifyVar.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>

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
        lines << QStringLiteral("%1 %2 %3 %4").arg(var->varID()).arg(int(var->drvdType())).arg(parts.join(' '), var->nameLabel(false));
    }
    return lines.join('\n');
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DerivedVarManagerTest : public MenuWindowTest
{
protected:
    // A window over three stations of pressure, temperature and salinity, with two scatter windows,
    // pressure, temperature and salinity known as key variables.
    MenuWindow* startOver(const QString& name)
    {
        MenuWindow* w = start();
        if (!w)
            return nullptr;
        const QString path = dir + name;
        EXPECT_EQ(fixture::createFromSpecs(path, {{"Pressure", "dbar", V::DOUBLE, 1}, {"Temperature", "degC", V::DOUBLE, 3},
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
                             form.grab().save("/tmp/wi108shots/derived-manager.png");
                             // A kind of another group becomes the remembered group as the dialog goes.
                             tree(form)->setCurrentItem(kindItem(form, D::AOU));
                             child<QPushButton>(form, "cancelButton")->click();
                         }),
              0);
    EXPECT_EQ(groups, QStringList({"Carbon", "Expressions, Derivatives, Integrals", "Gases", "Metadata",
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
                             form.grab().save("/tmp/wi108shots/derived-manager-defined.png");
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
    const int anyPair = addVariable(coll, D::PH_ANYP, {0, 1, 2, 1, 2}, {0, 0, 3, 0, 0},
                                    {XCHOICE0, XCHOICE0, XCHOICE0, XCHOICE0});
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
    EXPECT_EQ(roles, QStringList({QString::fromUtf8("Identify: Total Alkalinity [\u03bcmol/kg]"), "Identify: Seawater pH"}));
    RConfig carbon(settingsPath(w), nullptr, "Carbon Parameter Settings");
    EXPECT_EQ(carbon.getIntEntry("InputType", -1), int(OCSAlkPh));
    EXPECT_EQ(carbon.getFloatEntry("Input Pressure [dbar]", -1), 5.0);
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
    iso->value(0);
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
}
