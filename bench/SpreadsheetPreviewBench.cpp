#include "HeadlessApplication.h"
#include "PythonPeer.h"
#include "dialogs/import/DlgSpreadSheetProperties.h"
#include "import/RSpreadSheetFileReader.h"
#include "util/RMessageList.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

// The spreadsheet file properties dialog built offscreen on a file of 100 lines of 200 kB each
// (a labels line of 20,000 columns and 99 data lines), then "More" and the split of the labels
// line into the column-label list. Alternated run by run with Debian's python3 reading the same
// 100 lines and splitting the labels line with its csv module (bench/SpreadsheetPreviewPeer.py).
namespace {

constexpr int lineCount = 100;
constexpr int columnCount = 20000;

struct PreviewFixture
{
    PreviewFixture()
    {
        path = dir.path() + "/wide.txt";
        QByteArray bytes;
        for (int line = 0; line < lineCount; ++line) {
            QByteArray text;
            for (int c = 0; c < columnCount; ++c) {
                if (c > 0)
                    text += '\t';
                // Ten characters per field: 200 kB per line.
                text += line == 0 ? QByteArray("Var") + QByteArray::number(c).rightJustified(6, '0')
                                  : QByteArray::number(line * 0.5 + c, 'f', 2).rightJustified(9, ' ');
            }
            bytes += text + '\n';
        }
        QFile f(path);
        ready = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        f.close();
        reader = std::make_unique<RSpreadSheetFileReader>(nullptr, path, QString());
        RMessageList messages;
        bool confirmed = false;
        ready = ready && reader->analyzeImportFile(&messages, true, false, true, confirmed);
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<RSpreadSheetFileReader> reader;
    bool ready = false;
};

int labelCount = 0;

void previewVsPython(benchmark::State& state)
{
    headlessApplicationOf<QApplication>();
    benchpeer::stayOnOneCore();
    PreviewFixture f;
    if (!f.ready) {
        state.SkipWithError("the file cannot be made");
        return;
    }
    benchpeer::PythonPeer peer("SpreadsheetPreviewPeer.py", QByteArray(), {f.path});
    if (!peer.isReady()) {
        state.SkipWithError("the python peer does not start");
        return;
    }
    RMessageList messages;
    if (!benchpeer::alternate(state, peer, "python", [&] {
            DlgSpreadSheetProperties dialog(nullptr, f.reader.get(), &messages);
            // "More" at the file's end reads nothing; its check is part of the run.
            QMetaObject::invokeMethod(&dialog, "readMoreLines", Q_ARG(int, 100));
            dialog.updateLabelList();
            labelCount = dialog.findChild<QListWidget*>("labelList")->count();
            dialog.reject();
        }))
        return;
    state.counters["labels"] = labelCount;
    state.counters["python_labels"] = peer.result().toInt();
}

} // namespace

BENCHMARK(previewVsPython)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
