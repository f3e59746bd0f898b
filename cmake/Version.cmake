# The version of a build, from the repository, so that every later commit is
# a version apt takes as newer:
#   VEKS_VERSION      X.Y.Z+N, where X.Y.Z is the release of project() and N
#                     the number of commits since the commit that set it (the
#                     commit a release tag vX.Y.Z marks); X.Y.Z alone at that
#                     commit
#   VEKS_COMMIT_TIME  the commit's time (seconds since 1970), the date of the
#                     changelog and of every file of the package
# Both are taken anew when a commit changes HEAD. Outside a repository (a
# source archive) give them as -DVEKS_VERSION=... -DVEKS_COMMIT_TIME=...;
# SOURCE_DATE_EPOCH, when set, is the time.

set(veks_release ${PROJECT_VERSION})
find_package(Git QUIET)
set(veks_git_dir "")
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE veks_git_dir
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE veks_git_status)
    if(NOT veks_git_status EQUAL 0)
        set(veks_git_dir "")
    endif()
endif()

if(veks_git_dir AND NOT DEFINED CACHE{VEKS_VERSION})
    function(veks_git out)
        execute_process(COMMAND ${GIT_EXECUTABLE} ${ARGN} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
            OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        set(${out} "${answer}" PARENT_SCOPE)
    endfunction()
    veks_git(shallow rev-parse --is-shallow-repository)
    if(shallow STREQUAL "true")
        message(FATAL_ERROR "The clone is shallow, so the commits since the release ${veks_release} cannot be "
            "counted: fetch the whole history (git fetch --unshallow) or give -DVEKS_VERSION=...")
    endif()
    # The commit that brought the release's number into project().
    veks_git(release_commit log -1 --format=%H "-Sproject(veks VERSION ${veks_release} " -- CMakeLists.txt)
    if(release_commit STREQUAL "")
        message(FATAL_ERROR "No commit sets the release ${veks_release} in CMakeLists.txt")
    endif()
    veks_git(since rev-list --count ${release_commit}..HEAD)
    if(since EQUAL 0)
        set(VEKS_VERSION ${veks_release})
    else()
        set(VEKS_VERSION ${veks_release}+${since})
    endif()
    veks_git(VEKS_COMMIT_TIME log -1 --format=%ct HEAD)
    veks_git(VEKS_COMMIT rev-parse --short=12 HEAD)
    # A new commit or checkout moves HEAD (and its log): configure again.
    foreach(file HEAD logs/HEAD)
        if(EXISTS ${veks_git_dir}/${file})
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${veks_git_dir}/${file})
        endif()
    endforeach()
elseif(NOT DEFINED CACHE{VEKS_VERSION})
    set(VEKS_VERSION ${veks_release})
endif()
if(NOT VEKS_COMMIT)
    set(VEKS_COMMIT "(no repository)")
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(VEKS_COMMIT_TIME $ENV{SOURCE_DATE_EPOCH})
elseif(NOT DEFINED VEKS_COMMIT_TIME)
    message(FATAL_ERROR "Outside a repository give the time of the sources: -DVEKS_COMMIT_TIME=... or SOURCE_DATE_EPOCH")
endif()
# CMake's and CPack's time stamps (string(TIMESTAMP), the package's files)
# are then the commit's.
set(ENV{SOURCE_DATE_EPOCH} ${VEKS_COMMIT_TIME})
message(STATUS "veks ${VEKS_VERSION}, sources of ${VEKS_COMMIT_TIME}")
