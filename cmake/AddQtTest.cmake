# Qt's test library gives every test the absolute paths of its source and
# build folders (QT_TESTCASE_*, for QFINDTESTDATA), which would make each
# test's objects differ between clones and miss the compiler cache. No test
# looks for its data that way but the manual's message test, which is given
# them itself.
get_target_property(qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${qt_test_definitions}")

# add_qt_test(NAME <name> LABEL <unit|db|gui> SOURCES <files...> LIBS <targets...>)
# One Qt Test executable, registered with CTest under its label and the label
# qt (every test of the program's own C++), run offscreen.
function(add_qt_test)
    cmake_parse_arguments(ARG "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
    set(target test_${ARG_NAME})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE Qt6::Test ${ARG_LIBS})
    add_test(NAME ${ARG_LABEL}_${ARG_NAME} COMMAND ${target})
    set_tests_properties(${ARG_LABEL}_${ARG_NAME} PROPERTIES
        LABELS "${ARG_LABEL};qt"
        TIMEOUT 600
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;VEKS_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
endfunction()

# share_processors([WAITING <test>...]): gives each test of this folder its
# share of ./test's processors, one of the "cpus" its resource file counts;
# the WAITING ones, and every test labelled failover, spend their time on
# timeouts of their own servers (or pg_cron's minute) and take one of a few
# "waits" instead, so that they run beside the others rather than in their
# place. Called at the end of each folder of tests.
function(share_processors)
    cmake_parse_arguments(ARG "" "" "WAITING" ${ARGN})
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test ${tests})
        get_test_property(${test} LABELS labels)
        if(test IN_LIST ARG_WAITING OR "failover" IN_LIST labels)
            set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS "waits:1")
        else()
            set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS "cpus:1")
        endif()
    endforeach()
endfunction()
