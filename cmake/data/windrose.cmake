# The compass rose between the domain edits of the station filter and the map properties, the
# program's own picture in resources/ (drawn by tools/artwork/drawwindrose.cpp), lies in the
# installation's binary directory.
set(windrose_source "${CMAKE_SOURCE_DIR}/resources/windrose.png")
set(windrose_target "${QUELARA_INSTALL_DIR}/bin/windrose.png")
add_custom_command(
    OUTPUT "${windrose_target}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${windrose_source}" "${windrose_target}"
    DEPENDS "${windrose_source}"
    COMMENT "Copying windrose.png"
    VERBATIM)
add_custom_target(program_windrose DEPENDS "${windrose_target}")
add_dependencies(reference_data program_windrose)
# The program that drew it, run by hand; built so that it keeps compiling.
add_executable(drawwindrose "${CMAKE_SOURCE_DIR}/tools/artwork/drawwindrose.cpp")
target_link_libraries(drawwindrose PRIVATE Qt5::Gui)
