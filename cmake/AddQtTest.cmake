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
