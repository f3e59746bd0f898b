# Run by CPack after it made the packages: mends the package of debug symbols
# that CPack makes, whose md5sums name the build folder's paths and which
# has no copyright file, and whose debug files are executable as the
# programs they come from are. Its documentation becomes that of the package it
# belongs to (a link, as Debian's own debug-symbol packages have), and its
# md5sums are computed anew over the files it holds.
foreach(package ${CPACK_PACKAGE_FILES})
    get_filename_component(folder ${package} DIRECTORY)
    file(GLOB debug_packages ${folder}/*-dbgsym_*.ddeb)
    foreach(ddeb ${debug_packages})
        set(tree ${folder}/dbgsym-tree)
        file(REMOVE_RECURSE ${tree})
        execute_process(COMMAND dpkg-deb -R ${ddeb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
        file(MAKE_DIRECTORY ${tree}/usr/share/doc)
        file(CREATE_LINK ${CPACK_PACKAGE_NAME} ${tree}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym SYMBOLIC)
        file(GLOB_RECURSE files RELATIVE ${tree} ${tree}/usr/*)
        set(md5sums "")
        foreach(file ${files})
            if(NOT IS_SYMLINK ${tree}/${file} AND NOT IS_DIRECTORY ${tree}/${file})
                file(CHMOD ${tree}/${file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
                file(MD5 ${tree}/${file} sum)
                string(APPEND md5sums "${sum}  ${file}\n")
            endif()
        endforeach()
        file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")
        # dpkg-deb dates the files no later than SOURCE_DATE_EPOCH, set by
        # CPACK_PROJECT_CONFIG_FILE.
        execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build ${tree} ${ddeb}
            OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
        file(REMOVE_RECURSE ${tree})
    endforeach()
endforeach()
