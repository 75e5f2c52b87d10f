/*
 * Runs openNetCdfFile of the importer with a fake reader and a scripted window, and checks which
 * source the emulation comes from. The order is the given or remembered view first, then the
 * choice among the saved views, and last the wizard; a source that is missing or refused leads on
 * to the next one. The window records the dialogs asked, and the fake reader counts its calls.
 * After a success the collection and the importer are tied together and must be taken down in a
 * fixed order.
 */
#include "import/RImporter.h"

#include "FakeNetCdfReader.h"
#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "collops/RCollection.h"
#include "dialogs/import/DlgNcEmulation.h"
#include "dialogs/import/DlgSelectNcEmulation.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

// Answers the saved-view choice as a user would, by its buttons and its list: with no chosen
// view "Define new view" and OK, otherwise a click on the view's entry and OK. A chosen view the
// list does not hold is one whose file went away after the list was made. The wizard is answered
// as the test says.
struct EmulationWindow : ScriptedWindow
{
    // The choice dialog gets its result from clicks on its own buttons, so false is returned after
    // Cancel and after OK alike.
    bool answerDialog(RScriptedDialog& dialog) override
    {
        // Other dialogs, the wizard among them, are left to the base class.
        auto* choice = dynamic_cast<DlgSelectNcEmulation*>(&dialog);
        if (!choice)
            return ScriptedWindow::answerDialog(dialog);
        asked << dialog.dialogName();
        QListWidget* list = choice->form.viewList;
        // Holds the entries of the latest question only.
        offered.clear();
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        // A dialog that the test does not list as accepted is cancelled.
        if (!acceptedDialogs.contains(dialog.dialogName())) {
            choice->form.cancelButton->click();
            return false;
        }
        if (!chosenView.isEmpty()) {
            QList<QListWidgetItem*> items = list->findItems(chosenView, Qt::MatchExactly);
            if (items.isEmpty()) {
                // The entry is put into the list by hand, as no file of that name exists.
                list->addItem(chosenView);
                items << list->item(list->count() - 1);
            }
            list->setCurrentItem(items.first());
            // Setting the current item emits no click signal, so it is sent here as a real click
            // would send it.
            emit list->itemClicked(items.first());
        }
        choice->form.okButton->click();
        return false;
    }
    QString chosenView;
    QStringList offered;
};

const char* const emulation = "<View><NetcdfEmulation primaryVarID=\"1\"><Dimension index=\"1\" varID=\"1\" "
                              "isLeadDim=\"1\"/></NetcdfEmulation></View>";

TEST(RImporterNetCdf, FindsOrDefinesTheEmulation)
{
    // GivenFile passes the path of a view to the call. LastView remembers a view and writes it,
    // DeletedLastView remembers one without writing it, and Nothing does neither.
    enum Given { Nothing, GivenFile, LastView, DeletedLastView };
    // The first fields set the scene, and the last three are the expected outcome. In the refused
    // case the given a.xview fails, the same view chosen in the dialog fails again, and so does
    // the accepted wizard, which gives the two names in asked and a result of false.
    struct Case
    {
        const char* name;
        Given given;
        QStringList savedViews;
        QString chosenView;
        QStringList accepted;
        bool analyzable;
        bool setupAccepted;
        bool result;
        bool wizardUsed;
        QStringList asked;
    } cases[] = {
        {"a file the reader cannot analyse",
         GivenFile,
         {"a.xview"},
         "",
         {"DlgNcEmulation"},
         false,
         true,
         false,
         false,
         {}},
        {"the given view", GivenFile, {"a.xview"}, "", {}, true, true, true, false, {}},
        {"the remembered view", LastView, {"a.xview"}, "", {}, true, true, true, false, {}},
        {"a deleted remembered view leads to the saved views",
         DeletedLastView,
         {"b.xview"},
         "b.xview",
         {"DlgSelectNcEmulation"},
         true,
         true,
         true,
         false,
         {"DlgSelectNcEmulation"}},
        {"a deleted remembered view without saved views leads to the wizard",
         DeletedLastView,
         {},
         "",
         {"DlgNcEmulation"},
         true,
         true,
         true,
         true,
         {"DlgNcEmulation"}},
        {"define a new view",
         Nothing,
         {"b.xview", "c.cfg"},
         "",
         {"DlgSelectNcEmulation", "DlgNcEmulation"},
         true,
         true,
         true,
         true,
         {"DlgSelectNcEmulation", "DlgNcEmulation"}},
        {"a chosen view that is gone",
         Nothing,
         {"b.xview"},
         "gone.xview",
         {"DlgSelectNcEmulation"},
         true,
         true,
         false,
         false,
         {"DlgSelectNcEmulation", "DlgNcEmulation"}},
        {"the wizard cancelled", Nothing, {}, "", {}, true, true, false, false, {"DlgNcEmulation"}},
        {"an emulation the reader refuses",
         GivenFile,
         {"a.xview"},
         "a.xview",
         {"DlgSelectNcEmulation", "DlgNcEmulation"},
         true,
         false,
         false,
         false,
         {"DlgSelectNcEmulation", "DlgNcEmulation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmulationWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        window.acceptedDialogs = c.accepted;
        window.chosenView = c.chosenView;
        const QString ncPath = window.dir.filePath("profiles.nc");
        // The content starts like a classic netCDF file. The fake reader needs no valid data, and
        // the bytes are kept to show that the file was not written to.
        const QByteArray ncBytes = QByteArray("CDF") + char(1) + QByteArray(" not touched");
        ASSERT_TRUE(writeFile(ncPath, ncBytes));

        auto collection = std::make_unique<RCollection>(ncPath);
        collection->open(QEL::ReadOnly);
        for (const QString& view : c.savedViews)
            ASSERT_TRUE(writeFile(collection->viewsDir() + view, emulation));
        // The path is formed for every case but used for GivenFile only, where a.xview is among
        // the saved views.
        const QString given = collection->viewsDir() + "a.xview";
        QString emulationFile;
        if (c.given == GivenFile)
            emulationFile = given;
        if (c.given == LastView || c.given == DeletedLastView)
            ASSERT_TRUE(collection->rememberViewFile(collection->viewsDir() + "last.xview"));
        if (c.given == LastView)
            ASSERT_TRUE(writeFile(collection->viewsDir() + "last.xview", emulation));

        // The importer makes the reader itself, so the case's settings go in as a function that is
        // applied to the new reader.
        auto importer = std::make_unique<FakeNetCdfImporter>(&window, [&c](FakeNetCdfReader& r) {
            r.analyzable = c.analyzable;
            r.emulationAccepted = c.setupAccepted;
        });
        // Starts as the opposite of the expected value, so a call that never sets it fails the
        // check.
        bool wizardUsed = !c.wizardUsed;
        const bool result = importer->openNetCdfFile(ncPath, collection.get(), emulationFile,
                                                     c.given == LastView || c.given == DeletedLastView, wizardUsed);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(wizardUsed, c.wizardUsed);
        EXPECT_EQ(window.asked, c.asked);
        ASSERT_NE(importer->made, nullptr);
        // One analysis serves the whole call, even when several emulations are tried.
        EXPECT_EQ(importer->made->analyzeCalls, 1);
        if (!c.analyzable)
            EXPECT_EQ(importer->made->loadCalls, 0);
        if (c.asked.contains("DlgSelectNcEmulation")) {
            // The order in the list is not part of the check; the expected names are written in
            // sorted order.
            QStringList offered = window.offered;
            offered.sort();
            EXPECT_EQ(offered, c.savedViews);
        }
        // The collection may stay open after a success only, even though the test itself opened it
        // before the call.
        EXPECT_EQ(collection->isOpen(), c.result);
        if (c.result) {
            // Collection and importer refer to each other now: the collection reads through the
            // importer's reader.
            EXPECT_EQ(collection->ncFileReader(), static_cast<RNetCdfFileReader*>(importer->made));
            EXPECT_EQ(importer->collection(), collection.get());
            EXPECT_EQ(importer->currentSourceCollectionInfo()->metaVarCount(), collection->metaVarCount());
            if (!c.wizardUsed)
                EXPECT_EQ(importer->made->primaryLevels, 10) << "the emulation was read";
            if (c.given == LastView)
                EXPECT_EQ(emulationFile, collection->viewsDir() + "last.xview");
            // The importer goes first: the collection's storage owns the reader.
            importer.reset();
            collection.reset();
        } else {
            EXPECT_EQ(importer->collection(), nullptr);
            // The caller drops the collection, then the importer with its reader.
            collection.reset();
            importer.reset();
        }
        EXPECT_EQ(fileBytes(ncPath), ncBytes) << "the netCDF file is only read";
        EXPECT_TRUE(QFileInfo(window.dir.filePath("profiles.Data/views")).isDir()) << "the companion folder stays";
    }
}

// The plain importer has no netCDF reader to offer, so the call must fail before it asks for a
// view or starts the wizard.
TEST(RImporterNetCdf, WithoutNetCdfReaderNothingOpens)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    RImporter importer(&window, 137, QString());
    RCollection collection(window.dir.filePath("x.nc"));
    QString emulationFile;
    // Set to true so that the check below shows the call resetting it.
    bool wizardUsed = true;
    EXPECT_FALSE(importer.openNetCdfFile(window.dir.filePath("x.nc"), &collection, emulationFile, true, wizardUsed));
    EXPECT_FALSE(wizardUsed);
    EXPECT_TRUE(window.asked.isEmpty());
    EXPECT_FALSE(collection.setImporter(nullptr));
    // An importer without a netCDF reader is refused just as a null pointer is.
    EXPECT_FALSE(collection.setImporter(&importer));
}

} // namespace
