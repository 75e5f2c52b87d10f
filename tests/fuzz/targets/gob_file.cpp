// Graphics-object files, imported into the view's canvas window, map window and first data window.
#include "ViewTarget.h"

QUELARA_FUZZ_TARGET(gob_file)
{
    FuzzView v;
    const QString path = v.write(QStringLiteral("in.gob"), input);
    for (int windowID : {-1, 0, 1})
        v.view->importGObjectsFromGobFile(path, windowID);
}
