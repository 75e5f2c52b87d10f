# The first look that scripts/run opens without arguments: a copy of the sample collection MapView
# beside the installation, with a view of its own (station map, temperature profiles and the
# temperature at 10 m gridded in the "Thermal" palette), written by tools/firstlook.
set(first_look_dir "${CMAKE_BINARY_DIR}/first-look")
set(first_look_source "${CMAKE_SOURCE_DIR}/resources/first-look/FirstLook.xview")
set(first_look_view "${first_look_dir}/MapView.Data/views/FirstLook.xview")
add_custom_command(
    OUTPUT "${first_look_view}"
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${QUELARA_INSTALL_DIR}/data/MapView" "-DTARGET=${first_look_dir}"
            "-DVIEW=${first_look_source}" -P "${CMAKE_SOURCE_DIR}/tools/firstlook/firstlook.cmake"
    DEPENDS "${QUELARA_INSTALL_DIR}/data/MapView/MapView.qel" "${first_look_source}"
            "${CMAKE_SOURCE_DIR}/tools/firstlook/firstlook.cmake"
    COMMENT "Writing the first look"
    VERBATIM)
add_custom_target(first_look DEPENDS "${first_look_view}")
add_dependencies(first_look sample_collections)
add_dependencies(reference_data first_look)
