# The float 2902746's trajectory as a collection, its map as a picture and its stations as a
# spreadsheet file. Paths are relative to the repository root; run from there with
#     scripts/run -q -x scripts/examples/argo-float.cmd
set_var OUT = build/release
create_collection %OUT%/Float2902746.qel, ARGOTRAJECTORIES
open_collection %OUT%/Float2902746.qel
import_data ../shared/data/samples/argo/2902746_BRtraj.nc, ARGOTRAJECTORIES
load_view $FullScreenMap$
export_graphics -1, %OUT%/Float2902746.png, 96
export_data %OUT%/Float2902746.txt
quit
