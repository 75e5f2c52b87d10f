// View documents, loaded into a view as the view menu does, and its data windows drawn.
#include "ViewTarget.h"

#include "views/RViewDoc.h"

QUELARA_FUZZ_TARGET(view_document)
{
    FuzzView v;
    if (RViewDoc::loadXviewFile(v.view.get(), v.write(QStringLiteral("In.xview"), input)))
        v.render();
}
