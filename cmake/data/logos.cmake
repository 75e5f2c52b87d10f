# The start-screen and about-box logos, the program's own pictures in resources/ (drawn by
# tools/artwork/), lie in the installation's binary directory.
set(logo_targets "")
foreach(name IN ITEMS qel_logo.png qel_about-logo.png)
    set(target "${QUELARA_INSTALL_DIR}/bin/${name}")
    add_custom_command(
        OUTPUT "${target}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/resources/${name}" "${target}"
        DEPENDS "${CMAKE_SOURCE_DIR}/resources/${name}"
        COMMENT "Copying ${name}"
        VERBATIM)
    list(APPEND logo_targets "${target}")
endforeach()
add_custom_target(program_logos DEPENDS ${logo_targets})
add_dependencies(reference_data program_logos)
# The program that drew them (and the view-button icons), run by hand; built so that it keeps compiling.
add_executable(drawartwork "${CMAKE_SOURCE_DIR}/tools/artwork/drawartwork.cpp")
target_link_libraries(drawartwork PRIVATE Qt5::Gui)
