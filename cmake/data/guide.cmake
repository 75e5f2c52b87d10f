# The user guide's start page, the program's own, in the installation's doc/ folder.
set(guide_source "${CMAKE_SOURCE_DIR}/resources/doc/qelGuide.htm")
set(guide_target "${QUELARA_INSTALL_DIR}/doc/qelGuide.htm")
add_custom_command(
    OUTPUT "${guide_target}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${guide_source}" "${guide_target}"
    DEPENDS "${guide_source}"
    COMMENT "Copying the user guide's start page"
    VERBATIM)
add_custom_target(user_guide DEPENDS "${guide_target}")
add_dependencies(reference_data user_guide)
