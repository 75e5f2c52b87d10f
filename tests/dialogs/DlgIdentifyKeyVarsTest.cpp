/*
 * Runs the key variable dialog on a real collection on disk and checks the marks in its two lists,
 * the group it stores in the settings file, and whether a derived variable survives. A test calls
 * open, which seeds the group, opens the collection and adds the derived variable, and then run,
 * which plays the given steps on the dialog. Afterwards it compares stored or the raw file bytes
 * with what it expects. open has to come first, since coll is null until then. The first character
 * of a row is its mark: a star for associated, a minus for unavailable, a blank for neither.
 */
#include "dialogs/import/DlgIdentifyKeyVars.h"

#include "TestCollections.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RStation.h"
#include "derived/RDrvdVariable.h"
#include "manager/ManagerTestWindow.h"
#include "util/Formatting.h"
#include "util/RConfig.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using V = QELVariable;
using Steps = std::function<void(QDialog&)>;

// Zero-based positions in the collection, used both as rows of the collection list and as the
// numbers stored for a key.
enum Var { Depth = 0, Temperature = 1, Salinity = 2, Oxygen = 3 };
const QString group = QStringLiteral("Key Variables");
const QString temperature = QStringLiteral("Temperature [degC]");
const QString depth = QStringLiteral("Depth in Water Column [m]");
const QString oxygen = QStringLiteral("Oxygen [~$m~#mol/kg]");

template<typename T> T* child(QDialog& form, const char* name)
{
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; the failure
    // names the widget that was not found.
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

void click(QDialog& form, const char* name)
{
    child<QAbstractButton>(form, name)->click();
}

QListWidget* keys(QDialog& form)
{
    return child<QListWidget>(form, "keyList");
}

QListWidget* colls(QDialog& form)
{
    return child<QListWidget>(form, "collList");
}

int keyRow(QDialog& form, const QString& label)
{
    for (int i = 0; i < keys(form)->count(); ++i)
        if (keys(form)->item(i)->text().mid(2) == toQString(label))
            return i;
    ADD_FAILURE() << label.toStdString();
    return -1;
}

QChar keyMark(QDialog& form, const QString& label)
{
    return keys(form)->item(keyRow(form, label))->text().at(0);
}

QByteArray bytes(const QString& path)
{
    QFile file(path);
    // The placeholder keeps an absent file distinct from an empty one, so a before and after
    // comparison also notices a file being created.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Depth, temperature, salinity and oxygen in a QELCF6 collection on disk, opened through the
// manager; the view holds a quality-flag variable of the temperature.
class KeyVarsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath("keys.qel");
        ASSERT_EQ(fixture::createFromSpecs(path,
                                           {{"Depth", "m", V::FLOAT, 1},
                                            {"Temperature", "degC", V::FLOAT, 2},
                                            {"Salinity", "", V::FLOAT, 3},
                                            {"Oxygen", "umol/kg", V::FLOAT, 1}},
                                           QELCF6),
                  QEL::NoErr);
        RCollection made(path);
        ASSERT_EQ(made.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&made, 100);
        // One inner list per variable with a value for each of two samples: depths 5 and 20,
        // temperatures 15 and 10, and so on.
        ASSERT_EQ(fixture::appendStation(made, st, "C1", {{5, 20}, {15, 10}, {35, 35.1}, {250, 240}}, 2), QEL::NoErr);
        // Kept so that the tests can read and seed the file after this local collection is gone.
        settings = made.settingsFilePath();
    }
    // The stored group (none for an empty list), then the collection opened.
    void open(const QList<std::pair<QString, QString>>& entries, QEL::AccessMode mode = QEL::ReadWrite)
    {
        {
            // The block ends the config object before the manager opens the collection, which must
            // find the group already written. Clearing first removes entries left by an earlier
            // round of the same test.
            RConfig config(settings, nullptr, group);
            config.clearGroup();
            for (const auto& [key, value] : entries)
                config.setEntry(key, value);
            config.write();
        }
        ASSERT_TRUE(window.manager.openCollection(path, "$FullScreenMap$", mode));
        coll = window.manager.collection();
        ASSERT_NE(coll, nullptr);
        QEL::Status status = QEL::NoErr;
        QString message;
        // Takes temperature as its input, so it depends on the variable whose association the
        // tests change.
        auto* flags = new RDrvdVariable(status, message, coll, "QF Temperature", "", DRVDVART::QUALITYFLAG, 0,
                                        {Temperature}, {}, {}, {}, nullptr);
        ASSERT_EQ(status, QEL::NoErr) << message.toStdString();
        flagVar = coll->appendDerivedVar(flags, QEL::missINT32);
        ASSERT_NE(coll->derivedVar(flagVar), nullptr);
        // Taken last, so that whatever opening and appending may have written belongs to the
        // starting state.
        before = bytes(settings);
    }
    int run(const Steps& steps)
    {
        // Capturing steps by reference is fine since exec runs within this call. Returning false
        // confirms nothing on the script's behalf; the result comes from the button the steps
        // clicked.
        window.dialogScripts["DlgIdentifyKeyVars"] << [&](QDialog& form) {
            steps(form);
            return false;
        };
        DlgIdentifyKeyVars dialog(&window, coll, &changed);
        return dialog.exec();
    }
    QMap<QString, QString> stored() const
    {
        // A new config object reads the file again, so the map shows what reached the disk and not
        // what the dialog holds in memory.
        const RConfig config(settings, nullptr, group);
        QMap<QString, QString> out;
        for (const QString& key : config.groupEntryKeys())
            out.insert(key, config.getEntry(key));
        return out;
    }

    QTemporaryDir dir;
    ManagerTestWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    QString path;
    QString settings;
    QByteArray before;
    RCollection* coll = nullptr;
    int flagVar = -1;
    // Starts as true so that a false after OK proves the dialog wrote it.
    bool changed = true;
};

} // namespace

TEST_F(KeyVarsDialog, WithoutTheGroupTheCatalogueIsWrittenByOk)
{
    open({});
    EXPECT_EQ(run([&](QDialog& form) {
                  EXPECT_EQ(form.windowTitle(), "Identify Key Variables");
                  EXPECT_EQ(form.size(), QSize(700, 520));
                  // Without a stored group the dialog offers its built-in catalogue of 38 keys,
                  // none of them associated.
                  EXPECT_EQ(keys(form)->count(), 38);
                  for (int i = 0; i < keys(form)->count(); ++i)
                      EXPECT_EQ(keys(form)->item(i)->text().at(0), ' ') << i;
                  EXPECT_EQ(keys(form)->currentRow(), 0);
                  EXPECT_EQ(colls(form)->item(1)->text(), "     2: Temperature [degC]");
                  EXPECT_TRUE(child<QLabel>(form, "readOnlyLabel")->isHidden());
                  // The picture is taken only when the variable names a directory; ordinary runs
                  // skip it.
                  if (qEnvironmentVariableIsSet("QUELARA_GRAB_DIR"))
                      form.grab().save(qEnvironmentVariable("QUELARA_GRAB_DIR") + "/DlgIdentifyKeyVars.png");
                  click(form, "okButton");
              }),
              QDialog::Accepted);
    const QMap<QString, QString> values = stored();
    EXPECT_EQ(values.size(), 38);
    // -1 stands for a key with no association. Writing the catalogue for the first time does not
    // count as a change, so the derived variable stays.
    EXPECT_EQ(values.value(temperature), "-1");
    EXPECT_EQ(values.value("Conductivity [mS/cm]"), "-1");
    EXPECT_FALSE(changed);
    EXPECT_NE(coll->derivedVar(flagVar), nullptr);
}

TEST_F(KeyVarsDialog, StoredValuesShowAsMarks)
{
    // 99 is beyond the collection's variables, so it shows as blank and OK stores it as -1; -2
    // marks a key as unavailable. With a group present only its own entries are listed, here
    // three.
    open({{temperature, "99"}, {depth, "0"}, {oxygen, "-2"}});
    EXPECT_EQ(run([&](QDialog& form) {
                  EXPECT_EQ(keys(form)->count(), 3);
                  EXPECT_EQ(keyMark(form, temperature), ' ');
                  EXPECT_EQ(keyMark(form, depth), '*');
                  EXPECT_EQ(keyMark(form, oxygen), '-');
                  EXPECT_EQ(colls(form)->item(Depth)->text().at(0), '*');
                  EXPECT_EQ(colls(form)->item(Temperature)->text().at(0), ' ');
                  click(form, "okButton");
              }),
              QDialog::Accepted);
    EXPECT_EQ(stored(), (QMap<QString, QString> {{temperature, "-1"}, {depth, "0"}, {oxygen, "-2"}}));
    EXPECT_FALSE(changed);
    // OK also brings the collection's key map in memory in line with the file.
    EXPECT_EQ(coll->keyVarInfo()->keyVarIDMap().value(KVDepth), int(Depth));
}

TEST_F(KeyVarsDialog, OnlyRealChangesDeleteDerivedVariables)
{
    // The dialog compares the final association with the one it started from, not the clicks
    // between. Temperature going from 1 to none and back to 1 is no change; going from 1 to 2 is
    // one and deletes the derived variable.
    const struct
    {
        const char* what;
        int associateWith;
        bool deleted;
        const char* storedValue;
    } cases[] = {
        {"undone and made again", Temperature, false, "1"},
        {"moved to salinity", Salinity, true, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Closes the collection of the previous round before its settings are seeded anew.
        window.manager.closeCollection(true, true);
        open({{temperature, "1"}, {depth, "0"}});
        EXPECT_EQ(run([&](QDialog& form) {
                      keys(form)->setCurrentRow(keyRow(form, temperature));
                      // Making an associated key current also moves the collection list to its
                      // variable, which gives undo the pair it needs.
                      EXPECT_EQ(colls(form)->currentRow(), Temperature);
                      click(form, "undoButton");
                      EXPECT_EQ(keyMark(form, temperature), ' ');
                      // After the undo the key has no association to jump to, so the row chosen
                      // here stays current for the associate button.
                      colls(form)->setCurrentRow(c.associateWith);
                      keys(form)->setCurrentRow(keyRow(form, temperature));
                      click(form, "associateButton");
                      EXPECT_EQ(keyMark(form, temperature), '*');
                      click(form, "okButton");
                  }),
                  QDialog::Accepted);
        EXPECT_EQ(changed, c.deleted);
        EXPECT_EQ(coll->derivedVar(flagVar) == nullptr, c.deleted);
        EXPECT_EQ(stored().value(temperature), c.storedValue);
    }
}

TEST_F(KeyVarsDialog, UndoClearsMarks)
{
    open({{temperature, "1"}, {depth, "0"}, {oxygen, "-2"}});
    run([&](QDialog& form) {
        colls(form)->setCurrentRow(-1);
        keys(form)->setCurrentRow(keyRow(form, temperature));
        // Cleared again because choosing the key has just moved the collection list to
        // temperature.
        colls(form)->setCurrentRow(-1);
        // An association needs its collection variable current to be undone.
        EXPECT_FALSE(child<QWidget>(form, "undoButton")->isEnabled());
        keys(form)->setCurrentRow(keyRow(form, oxygen));
        colls(form)->setCurrentRow(-1);
        // An unavailable mark belongs to the key alone, so it can be undone with no collection
        // variable current.
        ASSERT_TRUE(child<QWidget>(form, "undoButton")->isEnabled());
        click(form, "undoButton");
        EXPECT_EQ(keyMark(form, oxygen), ' ');
        EXPECT_EQ(keyMark(form, temperature), '*');
        click(form, "unavailableButton");
        EXPECT_EQ(keyMark(form, oxygen), '-');
        click(form, "undoAllButton");
        for (int i = 0; i < keys(form)->count(); ++i)
            EXPECT_EQ(keys(form)->item(i)->text().at(0), ' ') << i;
        for (int i = 0; i < colls(form)->count(); ++i)
            EXPECT_EQ(colls(form)->item(i)->text().at(0), ' ') << i;
        click(form, "okButton");
    });
    // Undo all keeps the keys and stores each as -1. Real associations were lost, so this counts
    // as a change.
    EXPECT_EQ(stored(), (QMap<QString, QString> {{temperature, "-1"}, {depth, "-1"}, {oxygen, "-1"}}));
    EXPECT_TRUE(changed);
}

TEST_F(KeyVarsDialog, CancelLeavesTheSettingsFile)
{
    // The empty list checks that cancelling does not write the catalogue either; the second list
    // checks that a stored association survives.
    const QList<QList<std::pair<QString, QString>>> groups = {{}, {{temperature, "1"}}};
    for (const auto& entries : groups) {
        SCOPED_TRACE(entries.size());
        window.manager.closeCollection(true, true);
        open(entries);
        changed = true;
        EXPECT_EQ(run([&](QDialog& form) {
                      // Gives the dialog a pending edit, so that Cancel has something to discard.
                      click(form, "unavailableButton");
                      click(form, "cancelButton");
                  }),
                  QDialog::Rejected);
        EXPECT_EQ(bytes(settings), before);
        EXPECT_TRUE(changed) << "untouched";
    }
}

TEST_F(KeyVarsDialog, ReadOnlyOpeningWritesNothing)
{
    open({{temperature, "1"}}, QEL::ReadOnly);
    ASSERT_NE(coll->accessMode(), QEL::ReadWrite);
    EXPECT_EQ(run([&](QDialog& form) {
                  EXPECT_FALSE(child<QLabel>(form, "readOnlyLabel")->isHidden());
                  EXPECT_EQ(child<QLabel>(form, "readOnlyLabel")->text(),
                            "Read-only collection: key variables cannot be stored.");
                  EXPECT_FALSE(child<QWidget>(form, "okButton")->isEnabled());
                  EXPECT_EQ(keyMark(form, temperature), '*');
                  // Clicking a disabled button does nothing in Qt, so the dialog stays open and
                  // Cancel decides the result.
                  click(form, "okButton");
                  click(form, "cancelButton");
              }),
              QDialog::Rejected);
    EXPECT_EQ(bytes(settings), before);
}
