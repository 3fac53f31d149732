# lumo_add_qtest(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <seconds>]
#                [VARIANTS <variant...>])
# Builds one Qt Test executable, linked with the test kit (tests/support),
# and registers it with CTest. Every test runs
# on a private Xvfb display with its own home and XDG folders and its own
# session bus, so tests that move the pointer, own the clipboard or write
# settings can run in parallel.
#
# Each VARIANTS entry registers the same executable once more, as the test
# <name>_<variant>, run with LUMO_TEST_VARIANT=<variant> in its environment
# (read with TestVariant.h from tests/support): "openbox" for a run under
# that window manager, for instance. The test <name> itself runs without
# LUMO_TEST_VARIANT. Properties set on one of these tests later (an
# ENVIRONMENT entry, say) apply to that test alone.
function(lumo_add_qtest name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;VARIANTS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test lumo_test_kit ${T_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_compile_definitions(${name} PRIVATE
        LUMO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        LUMO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(environment
        "LUMO_BINARY_DIR=${PROJECT_BINARY_DIR}"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
    foreach(variant "" ${T_VARIANTS})
        if(variant STREQUAL "")
            set(test ${name})
            set(variant_environment ${environment})
        else()
            set(test ${name}_${variant})
            set(variant_environment ${environment} "LUMO_TEST_VARIANT=${variant}")
        endif()
        add_test(NAME ${test}
                 COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh $<TARGET_FILE:${name}>)
        set_tests_properties(${test} PROPERTIES TIMEOUT ${T_TIMEOUT}
            ENVIRONMENT "${variant_environment};LUMO_TEST_NAME=${test}")
    endforeach()
endfunction()
