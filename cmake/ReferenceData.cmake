# Rules that bring published reference data from the shared data folder, and the
# program's own run-time files, into the build tree's installation folder: one file
# per data set in cmake/data/, each adding its outputs as dependencies of the
# reference_data target.
add_custom_target(reference_data ALL)
file(GLOB reference_data_rules CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/data/*.cmake")
foreach(rule IN LISTS reference_data_rules)
    include("${rule}")
endforeach()
