# Shared settings for every target of our own code.

function(olm_target_defaults target)
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_FOREACH QT_USE_QSTRINGBUILDER
                                                       QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    # In a batch, a test's fixture in an unnamed namespace looks to GCC like a header's type.
    if(OLM_UNITY)
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    if(OLM_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# olm_add_gtest(NAME name LABEL unit|gui SOURCES ... LIBS ... [ENV VAR=value ...] [TIMEOUT seconds]
#               [LAUNCHER command ...])
# LAUNCHER runs the test through another program (for example a virtual X server). The time limit
# of a whole test program only ends a hang: the slowest programs take a few minutes on a loaded
# machine of two cores, and a machine several times slower must still pass.
function(olm_add_gtest)
    cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV;LAUNCHER" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    olm_target_defaults(${T_NAME})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${T_NAME} PRIVATE OLM_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
    add_test(NAME ${T_NAME} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${T_NAME}>)
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 1800)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${T_ENV}")
endfunction()
