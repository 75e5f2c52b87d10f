/*
 * Runs the matching criteria dialog over a throwaway collection on disk and checks what it shows,
 * what it writes to the collection's settings file and what it puts into a sample matcher. A test
 * builds a Target, may seed its settings with save(), and passes its steps to run(), which queues
 * them as the answer to the dialog and returns the result of exec(). The steps work on the widgets
 * by object name and end with a click on OK or Cancel. Afterwards the settings are read back,
 * either as raw bytes or through the finder's load as one compact string. Bytes taken before the
 * run must be read before the dialog opens, since OK writes into the same file.
 */
#include "dialogs/import/DlgMatchingCriteria.h"

#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RSampleMatcher.h"
#include "collops/RStationFinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using V = QELVariable;

// A file that cannot be opened gives an empty array, so a missing file and an empty one compare
// equal. Comparisons of before and after therefore also hold when neither exists.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A QELCF6 collection on disk, with EDMO-code and LOCAL_CDI_ID meta variables when asked.
struct Target
{
    // The collection is first created on disk and then opened from there. The checks are EXPECT
    // because ASSERT returns from the function, which a constructor does not allow; a failure is
    // recorded and construction goes on.
    explicit Target(bool withEdmo = false, bool withCdi = false)
    {
        const QString path = dir.filePath("Target.qel");
        // The optional variables go behind the mandatory ones. The dialog is expected to enable
        // its EDMO and CDI checks only for a collection that has them.
        QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
        if (withEdmo)
            metas.append(new V("EDMO_code", "", V::METAEDMOCODE, 0, V::INTEGER));
        if (withCdi)
            metas.append(new V("LOCAL_CDI_ID", "", V::METALOCALCDIID, 0, V::TEXT, 80));
        EXPECT_EQ(testcoll::createCollection(path, QELCF6, metas,
                                             testcoll::makeVars({{"Depth", "m", V::BASIC, 1, V::FLOAT}})),
                  QEL::NoErr);
        collection = std::make_unique<RCollection>(path);
        EXPECT_EQ(collection->open(QEL::ReadWrite), QEL::NoErr);
    }
    QString settings() const { return collection->settingsFilePath(); }
    // What the file holds, in the argument order of the finder's load.
    QString stored() const
    {
        bool c, s, t, e, l, ti, lo, la;
        double tt, lot, lat;
        QMap<QString, QString> aliases;
        RStationFinder::load(settings(), c, s, t, e, l, ti, tt, lo, lot, la, lat, aliases);
        QStringList pairs;
        // QMap iterates in ascending key order, so the pairs come out sorted by alias however they
        // were entered, and the string can be compared literally.
        for (auto it = aliases.cbegin(); it != aliases.cend(); ++it)
            pairs << it.key() + ">" + it.value();
        // The six flags stand together: cruise, station, type, EDMO, CDI, time. Then come the time
        // tolerance and a flag with its tolerance for longitude and for latitude. "111001 1 1 0.1
        // 1 0.1 []" thus means EDMO and CDI off, the others on, tolerances 1, 0.1 and 0.1, and no
        // aliases.
        return QStringLiteral("%1%2%3%4%5%6 %7 %8 %9 %10 %11 [%12]")
            .arg(c).arg(s).arg(t).arg(e).arg(l).arg(ti).arg(tt).arg(lo).arg(lot).arg(la).arg(lat)
            .arg(pairs.join(", "));
    }
    // Seeds the settings with the default values except for the two identifier flags and the
    // aliases. A failing ASSERT leaves only this helper; the calling test carries on.
    void save(bool edmo, bool cdi, QMap<QString, QString> aliases = {}) const
    {
        ASSERT_TRUE(RStationFinder::save(settings(), true, true, true, edmo, cdi, true, 1, true, 0.1, true, 0.1, aliases));
    }

    // Members are destroyed in reverse order, so the collection goes before the directory that
    // holds its files is removed. Keep this order.
    QTemporaryDir dir;
    std::unique_ptr<RCollection> collection;
};

// Looks a widget up by both type and object name. A miss is recorded together with the name, which
// tells the log reader which widget was absent.
template <typename T> T* child(QDialog& form, const char* name)
{
    T* widget = form.findChild<T*>(name);
    EXPECT_TRUE(widget) << name;
    return widget;
}

bool checked(QDialog& form, const char* name)
{
    return child<QCheckBox>(form, name)->isChecked();
}

// QPushButton::click() does nothing on a disabled button, so steps that rely on its effect also
// rely on the button being enabled.
void click(QDialog& form, const char* name)
{
    child<QPushButton>(form, name)->click();
}

// Runs the dialog over the target with the steps as the window's answer.
int run(Target& target, RSampleMatcher* matcher, const QStringList& cruises,
        const std::function<void(QDialog&)>& steps, ScriptedWindow* given = nullptr)
{
    // Used when the caller has no interest in the window. A test that wants to read the message
    // boxes afterwards passes its own, which outlives this call.
    ScriptedWindow own;
    ScriptedWindow& window = given ? *given : own;
    ScriptedWindow::AsMainWindow installed(&window);
    // The steps are captured by reference, which holds because exec() below plays them before this
    // function returns. The script must be queued before that call.
    window.dialogScripts["DlgMatchingCriteria"] << [&](QDialog& form) {
        steps(form);
        return false;
    };
    // The depth label passed here comes back in bold in the explanation on the sample matching
    // page.
    DlgMatchingCriteria dialog(nullptr, target.collection.get(), matcher, cruises, "Depth [m]");
    return dialog.exec();
}

} // namespace

// Compares whole files byte by byte instead of loaded values, so a difference in layout or in
// unrelated entries would show as well.
TEST(DlgMatchingCriteria, DefaultsShownAndWrittenAsTheFinderWritesThem)
{
    Target target;
    const QByteArray before = bytesOf(target.settings());
    QStringList seen;
    EXPECT_EQ(run(target, nullptr, {"C1"},
                  [&](QDialog& form) {
                      EXPECT_EQ(form.windowTitle(), "Matching Criteria");
                      EXPECT_EQ(form.size(), QSize(668, 538));
                      auto* tabs = child<QTabWidget>(form, "tabWidget");
                      EXPECT_EQ(tabs->count(), 1);
                      EXPECT_EQ(tabs->tabText(0), "&Station Matching");
                      // Two digits per check box, the state and then whether it is enabled. The
                      // identifier checks give "00" because this target has neither meta variable.
                      for (const char* name : {"cruiseCheck", "stationCheck", "typeCheck", "edmoCheck", "cdiCheck",
                                               "timeCheck", "lonCheck", "latCheck"})
                          seen << QStringLiteral("%1%2").arg(int(checked(form, name))).arg(
                              int(child<QCheckBox>(form, name)->isEnabled()));
                      for (const char* name : {"timeTolSpin", "lonTolSpin", "latTolSpin"}) {
                          auto* spin = child<QDoubleSpinBox>(form, name);
                          // The maximum is formatted with ten digits because the default of six
                          // would turn 999999999 into 1e+09.
                          seen << QStringLiteral("%1%2 %3-%4 %5").arg(spin->value()).arg(spin->suffix())
                                      .arg(spin->minimum()).arg(spin->maximum(), 0, 'g', 10).arg(spin->singleStep());
                          EXPECT_EQ(spin->decimals(), 4) << name;
                      }
                      EXPECT_TRUE(child<QGroupBox>(form, "aliasGroup")->isEnabled());
                      EXPECT_EQ(child<QLineEdit>(form, "aliasEdit")->text(), "");
                      click(form, "okButton");
                  }),
              QDialog::Accepted);
    EXPECT_EQ(seen, QStringList({"11", "11", "11", "00", "00", "11", "11", "11", "1 days 0.0001-999999999 0.5",
                                 QString::fromUtf8("0.1 \u00b0 0.0001-180 0.05"),
                                 QString::fromUtf8("0.1 \u00b0 0.0001-360 0.05")}));

    // The same eleven values and two empty alias lists, through the finder, into a copy of the file.
    const QString expected = target.dir.filePath("expected.cfg");
    // Without a settings file there is nothing to copy, and the finder starts from no file just as
    // the dialog did.
    if (!before.isEmpty()) {
        // The inner block closes the copy, and so flushes it, before the finder opens the same
        // path.
        QFile copy(expected);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(before);
    }
    QMap<QString, QString> none;
    ASSERT_TRUE(RStationFinder::save(expected, true, true, true, false, false, true, 1, true, 0.1, true, 0.1, none));
    const QByteArray written = bytesOf(target.settings());
    EXPECT_EQ(written, bytesOf(expected));
    // Keeps the comparison above from passing on two unreadable files, which bytesOf would both
    // give as empty.
    EXPECT_TRUE(written.contains("CruiseAliases")) << written.constData();
}

// Both flags are saved as on before each run, so a "00" can only come from the missing meta
// variable. With EDMO alone the dialog shows "11 00", and OK stores "111101": the fourth flag
// stays and the fifth is cleared.
TEST(DlgMatchingCriteria, IdentifierChecksNeedTheirMetaVariables)
{
    const struct
    {
        bool edmo;
        bool cdi;
        const char* shown; // check state and enabled, EDMO then LOCAL_CDI_ID
        const char* stored;
    } cases[] = {
        {false, false, "00 00", "111001 1 1 0.1 1 0.1 []"},
        {true, false, "11 00", "111101 1 1 0.1 1 0.1 []"},
        {false, true, "00 11", "111011 1 1 0.1 1 0.1 []"},
        {true, true, "11 11", "111111 1 1 0.1 1 0.1 []"},
    };
    for (const auto& c : cases) {
        // A fresh target for each case, since OK rewrites the settings and the set of meta
        // variables is fixed at creation.
        Target target(c.edmo, c.cdi);
        target.save(true, true);
        QString shown;
        run(target, nullptr, {}, [&](QDialog& form) {
            const auto state = [&](const char* name) {
                return QStringLiteral("%1%2").arg(int(checked(form, name))).arg(
                    int(child<QCheckBox>(form, name)->isEnabled()));
            };
            shown = state("edmoCheck") + " " + state("cdiCheck");
            // The station defaults leave both as they are.
            child<QCheckBox>(form, "cruiseCheck")->setChecked(false);
            // The check and the tolerance are moved off their defaults first; otherwise the
            // button's effect could not be seen.
            child<QDoubleSpinBox>(form, "lonTolSpin")->setValue(3);
            click(form, "dfltStationButton");
            EXPECT_TRUE(checked(form, "cruiseCheck"));
            EXPECT_EQ(child<QDoubleSpinBox>(form, "lonTolSpin")->value(), 0.1);
            EXPECT_EQ(state("edmoCheck") + " " + state("cdiCheck"), shown);
            click(form, "okButton");
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(target.stored(), c.stored);
    }
}

// Ends with Cancel, so the same run also shows that none of the changes made to the widgets reach
// the settings file.
TEST(DlgMatchingCriteria, TolerancesFollowTheirChecksAndBounds)
{
    Target target;
    const QByteArray before = bytesOf(target.settings());
    EXPECT_EQ(run(target, nullptr, {},
                  [&](QDialog& form) {
                      auto* lon = child<QDoubleSpinBox>(form, "lonTolSpin");
                      auto* lat = child<QDoubleSpinBox>(form, "latTolSpin");
                      auto* time = child<QDoubleSpinBox>(form, "timeTolSpin");
                      for (QDoubleSpinBox* spin : {lon, lat, time}) {
                          // QDoubleSpinBox::setValue clamps to the range, so 0 becomes the minimum
                          // of 0.0001 and a tolerance cannot reach zero.
                          spin->setValue(0);
                          EXPECT_EQ(spin->value(), 0.0001) << spin->objectName().toStdString();
                      }
                      lat->setValue(400);
                      EXPECT_EQ(lat->value(), 360);
                      lon->setValue(200);
                      EXPECT_EQ(lon->value(), 180);
                      child<QCheckBox>(form, "latCheck")->setChecked(false);
                      child<QCheckBox>(form, "timeCheck")->setChecked(false);
                      // Longitude keeps its check and serves as the control: only the tolerances
                      // whose checks went off are disabled.
                      EXPECT_TRUE(lon->isEnabled());
                      EXPECT_FALSE(lat->isEnabled());
                      EXPECT_FALSE(time->isEnabled());
                      // No cruises: the aliases stay out of reach whatever the cruise check says.
                      auto* cruise = child<QCheckBox>(form, "cruiseCheck");
                      // The check starts out on, so the first value changes nothing and the next
                      // two give one toggle in each direction.
                      for (bool on : {true, false, true}) {
                          cruise->setChecked(on);
                          EXPECT_FALSE(child<QGroupBox>(form, "aliasGroup")->isEnabled());
                      }
                      click(form, "cancelButton");
                  }),
              QDialog::Rejected);
    EXPECT_EQ(bytesOf(target.settings()), before);
}

// The map runs from alias to cruise label. Associating an alias that exists already therefore
// moves it to the other cruise, while one cruise can be the value of several aliases.
TEST(DlgMatchingCriteria, CruiseAliases)
{
    Target target;
    // "a2" is given before "a1" so that the order of entry and the sorted order differ; the dialog
    // is expected to show "a1".
    target.save(false, false, {{"a2", "C2"}, {"a1", "C2"}, {"b", "C1"}});
    const QByteArray before = bytesOf(target.settings());
    ScriptedWindow window;
    // Cancel forgets every alias change, also after a refused label.
    EXPECT_EQ(run(
                  target, nullptr, {"C1", "C2"},
                  [&](QDialog& form) {
                      auto* alias = child<QLineEdit>(form, "aliasEdit");
                      auto* combo = child<QComboBox>(form, "cruiseCombo");
                      EXPECT_EQ(combo->currentText(), "C1");
                      EXPECT_EQ(alias->text(), "") << "the first cruise's alias is not shown";
                      combo->setCurrentText("C2");
                      EXPECT_EQ(alias->text(), "a1") << "the alias that sorts first";
                      // Associating an empty text removes the alias that was shown. From a1, a2
                      // and b only a2 and b remain.
                      alias->clear();
                      click(form, "associateButton");
                      const auto& aliases = static_cast<DlgMatchingCriteria&>(form).cruiseAliases();
                      EXPECT_EQ(aliases, (QMap<QString, QString> {{"a2", "C2"}, {"b", "C1"}}));
                      // Going to the other cruise and back makes the dialog fill the edit again,
                      // now with a2, the first alias left for C2.
                      combo->setCurrentText("C1");
                      combo->setCurrentText("C2");
                      EXPECT_EQ(alias->text(), "a2");
                      // The refused label must leave the map as it was and only bring up the
                      // message checked after the run.
                      alias->setText("x|y");
                      click(form, "associateButton");
                      EXPECT_EQ(aliases, (QMap<QString, QString> {{"a2", "C2"}, {"b", "C1"}}));
                      // With cruises present the group follows the cruise check, unlike in the run
                      // without cruises above.
                      child<QCheckBox>(form, "cruiseCheck")->setChecked(false);
                      EXPECT_FALSE(child<QGroupBox>(form, "aliasGroup")->isEnabled());
                      click(form, "cancelButton");
                  },
                  &window),
              QDialog::Rejected);
    EXPECT_EQ(window.boxes,
              QStringList({"Matching Criteria: Cruise labels containing '|' cannot be used as aliases. (2)"}));
    EXPECT_EQ(bytesOf(target.settings()), before);

    // An alias names one cruise; a cruise may have several.
    EXPECT_EQ(run(target, nullptr, {"C1", "C2"},
                  [&](QDialog& form) {
                      // The combo box starts at C1, so a2 moves there from C2. The earlier Cancel
                      // dropped the removal of a1, which is why it is still in the stored list at
                      // the end.
                      child<QLineEdit>(form, "aliasEdit")->setText("a2");
                      click(form, "associateButton");
                      child<QComboBox>(form, "cruiseCombo")->setCurrentText("C2");
                      child<QLineEdit>(form, "aliasEdit")->setText("c");
                      click(form, "associateButton");
                      click(form, "okButton");
                  }),
              QDialog::Accepted);
    EXPECT_EQ(target.stored(), "111001 1 1 0.1 1 0.1 [a1>C2, a2>C1, b>C1, c>C2]");
}

// The second page exists only when a matcher is passed. The starting values 0, 3, 1 and 0.5 all
// differ from the defaults 1, 2, 0 and 0.01, so a reset by the button shows in each of them.
TEST(DlgMatchingCriteria, SampleMatchingGoesIntoTheGivenMatcher)
{
    Target target;
    // Not handed to the dialog: the run without a matcher must succeed, and these values must come
    // back as they were set.
    RSampleMatcher untouched;
    untouched.setProperties(false, 3, 1, 0.5);
    EXPECT_EQ(run(target, nullptr, {}, [&](QDialog& form) { click(form, "okButton"); }), QDialog::Accepted);
    bool add;
    double lb, off, fac;
    untouched.properties(add, lb, off, fac);
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(add).arg(lb).arg(off).arg(fac), "0 3 1 0.5");

    RSampleMatcher matcher;
    matcher.setProperties(false, 3, 1, 0.5);
    QStringList seen;
    EXPECT_EQ(run(target, &matcher, {},
                  [&](QDialog& form) {
                      auto* tabs = child<QTabWidget>(form, "tabWidget");
                      EXPECT_EQ(tabs->count(), 2);
                      EXPECT_EQ(tabs->tabText(1), "S&ample Matching");
                      EXPECT_EQ(tabs->currentIndex(), 0);
                      EXPECT_TRUE(child<QLabel>(form, "explanationLabel")->text().contains("<b>Depth [m]</b> value Z"));
                      // Reads the widgets anew on each call, so the same lambda gives the state
                      // before and after the default button.
                      const auto values = [&] {
                          return QStringLiteral("%1 %2 %3 %4")
                              .arg(int(checked(form, "addNonMatchingCheck")))
                              .arg(child<QDoubleSpinBox>(form, "lbSpin")->value())
                              .arg(child<QDoubleSpinBox>(form, "offSpin")->value())
                              .arg(child<QDoubleSpinBox>(form, "facSpin")->value());
                      };
                      seen << values();
                      click(form, "dfltSampleButton");
                      seen << values();
                      child<QDoubleSpinBox>(form, "lbSpin")->setValue(5.25);
                      // A negative offset does not get through: the matcher ends up with 0. The
                      // lower bound of 5.25 is taken as entered, and the other two values stay at
                      // the defaults set just before.
                      child<QDoubleSpinBox>(form, "offSpin")->setValue(-1);
                      click(form, "okButton");
                  }),
              QDialog::Accepted);
    EXPECT_EQ(seen, QStringList({"0 3 1 0.5", "1 2 0 0.01"}));
    matcher.properties(add, lb, off, fac);
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4").arg(add).arg(lb).arg(off).arg(fac), "1 5.25 0 0.01");

    // Cancel leaves the matcher as it was.
    EXPECT_EQ(run(target, &matcher, {},
                  [&](QDialog& form) {
                      // The value 9 must be dropped, leaving the 5.25 that the accepted run put
                      // into the same matcher.
                      child<QDoubleSpinBox>(form, "lbSpin")->setValue(9);
                      click(form, "cancelButton");
                  }),
              QDialog::Rejected);
    matcher.properties(add, lb, off, fac);
    EXPECT_EQ(lb, 5.25);
}
