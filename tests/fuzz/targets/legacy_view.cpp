// Legacy view configuration files, loaded into a view as the view menu does, and its data windows drawn.
#include "ViewTarget.h"

#include "views/RViewDoc.h"

QUELARA_FUZZ_TARGET(legacy_view)
{
    FuzzView v;
    if (RViewDoc::loadCfgFile(v.view.get(), v.write(QStringLiteral("Old.cfg"), input)))
        v.render();
}
