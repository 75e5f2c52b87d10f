// Sea-Bird ".cnv" files, without and with bin averaging and cast splitting.
#include "FuzzTarget.h"
#include "ReaderNote.h"

#include "import/readers/RSeabirdFileReader.h"

namespace {
class FolderlessReader : public RSeabirdFileReader
{
public:
    FolderlessReader(const QString& path, double binSize, bool split)
        : RSeabirdFileReader(nullptr, path, QString(), binSize, split)
    {
    }
    QString commentsDirPath() const override { return QString(); }
};
} // namespace

QUELARA_FUZZ_TARGET(seabird)
{
    fuzz::Scratch scratch;
    const QString path = scratch.write(QStringLiteral("in.cnv"), input);
    // The last byte chooses the options, so that every input tries one of them.
    const int options = input.isEmpty() ? 0 : static_cast<unsigned char>(input.back()) % 4;
    FolderlessReader reader(path, options & 1 ? 1.0 : 0.0, options & 2);
    fuzz::note(runReader(reader));
}
