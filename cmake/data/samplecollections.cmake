# The sample collections of the installation's data/ folder, which the program copies into the
# user's folder on its first start: imported at build time from real sample files by
# tools/samplecollections, with the program's importer in batch mode.
add_executable(samplecollections "${CMAKE_SOURCE_DIR}/tools/samplecollections/samplecollections.cpp")
target_link_libraries(samplecollections PRIVATE quelara)

set(sample_collection_targets "")
# name, import action, files below the shared samples folder
set(sample_collections
    "MapView|126|cora/CO_DMQCGL01_19511210_PR_SH.nc"
    "SAVE|121|argo/D2900313_001.nc,argo/D4902337_219.nc")
foreach(entry IN LISTS sample_collections)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 action)
    list(GET parts 2 files)
    string(REPLACE "," ";" files "${files}")
    list(TRANSFORM files PREPEND "${QUELARA_SHARED_DATA}/samples/")
    set(target "${QUELARA_INSTALL_DIR}/data/${name}/${name}.qel")
    add_custom_command(
        OUTPUT "${target}"
        COMMAND samplecollections "${target}" ${action} ${files}
        DEPENDS samplecollections ${files}
        COMMENT "Importing the sample collection ${name}"
        VERBATIM)
    list(APPEND sample_collection_targets "${target}")
endforeach()
add_custom_target(sample_collections DEPENDS ${sample_collection_targets})
add_dependencies(reference_data sample_collections)
