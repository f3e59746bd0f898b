# veks_include_root(<target>): the include root of the library of the calling
# folder of src/. It is a folder of the build tree that holds only a link to
# that one folder, so that `#include "db/query.h"` resolves for the library
# itself and for the targets that link it, and a header of a library that a
# target does not link (a layer above it) is not found.
function(veks_include_root target)
    get_filename_component(layer ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${PROJECT_BINARY_DIR}/include/${layer})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${layer} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()
