# `format` formats every tracked C++ file with the committed .clang-format; scripts/check-tree.sh
# fails the test command when a file drifts.
find_program(OLM_CLANG_FORMAT clang-format)
find_package(Git QUIET)
if(OLM_CLANG_FORMAT AND GIT_FOUND)
    add_custom_target(format
        COMMAND ${GIT_EXECUTABLE} ls-files -z -- "*.cpp" "*.h"
                | xargs -0 -n 50 -P 3 ${OLM_CLANG_FORMAT} -i
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        COMMENT "Formatting the tracked C++ files"
        VERBATIM)
else()
    message(STATUS "clang-format or git not found: no format target")
endif()
