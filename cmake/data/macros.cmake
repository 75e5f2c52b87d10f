# The example macro, the program's own file in resources/macros/, in include/macros/, which the
# program copies into the user's folder on its first start.
set(macro_targets "")
foreach(name IN ITEMS DepthFromPressure.mac)
    set(target "${QUELARA_INSTALL_DIR}/include/macros/${name}")
    add_custom_command(
        OUTPUT "${target}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/resources/macros/${name}" "${target}"
        DEPENDS "${CMAKE_SOURCE_DIR}/resources/macros/${name}"
        COMMENT "Copying the example macro ${name}"
        VERBATIM)
    list(APPEND macro_targets "${target}")
endforeach()
add_custom_target(example_macros DEPENDS ${macro_targets})
add_dependencies(reference_data example_macros)
